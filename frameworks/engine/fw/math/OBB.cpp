/*
 * Builds oriented boxes, moves them by matrices and tests them against points and each other.
 * Fitting takes the eigenvectors of the points' covariance as axes, then measures the points along
 * them. The point test works on the centre, unit axes and half sizes, while the corners, and
 * through them the box-to-box test, come from the cached scaled axes. That cache must be rebuilt
 * after each change to an axis or extent.
 */
#include "math/OBB.h"

#include <cfloat>
#include <cmath>

#include "math/Mat4.h"

namespace fw {

namespace {

// Eigenvectors of the symmetric 3 x 3 matrix `a` (destroyed) by cyclic
// Jacobi rotations; they end up as the columns of `v`, in the order the
// rotations leave them.
void jacobiEigenvectors(double a[3][3], double v[3][3])
{
    // d holds the working diagonal, b its value at the start of the sweep and z the changes made
    // during the sweep.
    double d[3];
    double b[3];
    double z[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            v[i][j] = i == j ? 1.0 : 0.0;
        }
        b[i] = d[i] = a[i][i];
    }

    // Turns one pair of elements: with tau = s / (1 + c), the two lines equal c·g - s·h and s·g +
    // c·h, written as small corrections to the old values to limit rounding.
    auto rotate = [](double m[3][3], int i, int j, int k, int l, double s, double tau) {
        const double g = m[i][j];
        const double h = m[k][l];
        m[i][j] = g - s * (h + g * tau);
        m[k][l] = h + s * (g - h * tau);
    };

    for (int sweep = 0; sweep < 50; ++sweep) {
        // Only the elements above the diagonal are read and updated; when their absolute sum is
        // close to zero, the matrix counts as diagonal and v is finished.
        const double sum = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
        if (sum < FLT_EPSILON) {
            break;
        }
        // The first three sweeps handle only the larger elements: with a sum of 0.9 the threshold
        // is 0.02.
        const double threshold = sweep < 3 ? 0.2 * sum / 9.0 : 0.0;
        for (int p = 0; p < 2; ++p) {
            for (int q = p + 1; q < 3; ++q) {
                const double g = 100.0 * std::fabs(a[p][q]);
                // Late sweeps drop an element too small to move either
                // diagonal value.
                if (sweep > 3 && std::fabs(d[p]) + g == std::fabs(d[p]) && std::fabs(d[q]) + g == std::fabs(d[q])) {
                    a[p][q] = 0.0;
                    continue;
                }
                // With a threshold of 0 this still skips an exact zero, which would otherwise
                // become the divisor of theta.
                if (std::fabs(a[p][q]) <= threshold) {
                    continue;
                }
                double h = d[q] - d[p];
                double t;
                if (std::fabs(h) + g == std::fabs(h)) {
                    // The diagonal gap dwarfs the element, so the tangent is taken as its limit 1
                    // / (2·theta), without squaring a huge theta.
                    t = a[p][q] / h;
                } else {
                    const double theta = 0.5 * h / a[p][q];
                    // The smaller root for the tangent keeps the turn within 45 degrees. For
                    // diagonal values 2 and 2 with 1 between them, theta is 0 and t is 1, and the
                    // diagonal becomes 1 and 3.
                    t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
                    if (theta < 0.0) {
                        t = -t;
                    }
                }
                const double c = 1.0 / std::sqrt(1.0 + t * t);
                const double s = t * c;
                const double tau = s / (1.0 + c);
                h = t * a[p][q];
                z[p] -= h;
                z[q] += h;
                d[p] -= h;
                d[q] += h;
                a[p][q] = 0.0;
                // The three loops cover the index that is neither p nor q, each addressing it
                // above the diagonal. In a 3 x 3 matrix just one of them runs, once: for p = 0 and
                // q = 2 it is the middle one, with j = 1.
                for (int j = 0; j < p; ++j) {
                    rotate(a, j, p, j, q, s, tau);
                }
                for (int j = p + 1; j < q; ++j) {
                    rotate(a, p, j, j, q, s, tau);
                }
                for (int j = q + 1; j < 3; ++j) {
                    rotate(a, p, j, q, j, s, tau);
                }
                for (int j = 0; j < 3; ++j) {
                    rotate(v, j, p, j, q, s, tau);
                }
            }
        }
        for (int i = 0; i < 3; ++i) {
            // Adding the sweep's total to the saved diagonal, rather than keeping the step-by-step
            // sums, limits the build-up of rounding errors.
            b[i] += z[i];
            d[i] = b[i];
            z[i] = 0.0;
        }
    }
}

} // namespace

OBB::OBB(const AABB& box)
{
    _center = (box._min + box._max) * 0.5f;
    _xAxis.set(1.0f, 0.0f, 0.0f);
    _yAxis.set(0.0f, 1.0f, 0.0f);
    _zAxis.set(0.0f, 0.0f, 1.0f);
    // A box from (0, 0, 0) to (4, 2, 2) gets centre (2, 1, 1) and half sizes (2, 1, 1).
    _extents = (box._max - box._min) * 0.5f;
    computeExtAxis();
}

OBB::OBB(const Vec3* points, int count)
{
    if (!points || count <= 0) {
        return;
    }

    // Population covariance, summed in double precision.
    double sum[3] = {0.0, 0.0, 0.0};
    double sumProducts[3][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
    for (int i = 0; i < count; ++i) {
        const double c[3] = {points[i].x, points[i].y, points[i].z};
        for (int a = 0; a < 3; ++a) {
            sum[a] += c[a];
            for (int b = a; b < 3; ++b) {
                sumProducts[a][b] += c[a] * c[b];
            }
        }
    }
    const double n = count;
    double cov[3][3];
    for (int a = 0; a < 3; ++a) {
        for (int b = a; b < 3; ++b) {
            // For x values 1 and 3 the sums are 4 and 10, giving (10 - 16 / 2) / 2 = 1. The lower
            // half is mirrored from the upper, the only part summed.
            cov[a][b] = cov[b][a] = (sumProducts[a][b] - sum[a] * sum[b] / n) / n;
        }
    }

    double v[3][3];
    jacobiEigenvectors(cov, v);
    Vec3 axes[3];
    for (int k = 0; k < 3; ++k) {
        axes[k].set(static_cast<float>(v[0][k]), static_cast<float>(v[1][k]), static_cast<float>(v[2][k]));
        axes[k].normalize();
    }

    float lo[3];
    float hi[3];
    for (int k = 0; k < 3; ++k) {
        // Starting from the first point, not from 0, keeps the range tight for clouds far from the
        // origin.
        lo[k] = hi[k] = points[0].dot(axes[k]);
    }
    for (int i = 1; i < count; ++i) {
        for (int k = 0; k < 3; ++k) {
            const float along = points[i].dot(axes[k]);
            lo[k] = std::fmin(lo[k], along);
            hi[k] = std::fmax(hi[k], along);
        }
    }

    _xAxis = axes[0];
    _yAxis = axes[1];
    _zAxis = axes[2];
    // The ranges were measured from the world origin, so adding up the axes times their midpoints
    // gives the centre in world space. A range of 1 to 5 contributes 3 along its axis and a half
    // size of 2.
    _center =
        axes[0] * ((lo[0] + hi[0]) * 0.5f) + axes[1] * ((lo[1] + hi[1]) * 0.5f) + axes[2] * ((lo[2] + hi[2]) * 0.5f);
    _extents.set((hi[0] - lo[0]) * 0.5f, (hi[1] - lo[1]) * 0.5f, (hi[2] - lo[2]) * 0.5f);
    computeExtAxis();
}

// The axes are stored as given; they must be unit length and perpendicular for the other methods
// to hold.
void OBB::set(const Vec3& center, const Vec3& xAxis, const Vec3& yAxis, const Vec3& zAxis, const Vec3& extents)
{
    _center = center;
    _xAxis = xAxis;
    _yAxis = yAxis;
    _zAxis = zAxis;
    _extents = extents;
    computeExtAxis();
}

void OBB::reset()
{
    *this = OBB();
}

// The fields are public, so code that writes an axis or extent directly leaves these products
// stale, and getCorners with them.
void OBB::computeExtAxis()
{
    _extentX = _xAxis * _extents.x;
    _extentY = _yAxis * _extents.y;
    _extentZ = _zAxis * _extents.z;
}

bool OBB::containPoint(const Vec3& point) const
{
    // With unit axes, each dot product is the point's distance from the centre along that axis.
    const Vec3 v = point - _center;
    return std::fabs(v.dot(_xAxis)) <= _extents.x && std::fabs(v.dot(_yAxis)) <= _extents.y &&
           std::fabs(v.dot(_zAxis)) <= _extents.z;
}

// dst needs room for eight corners. edgeDirections and faceDirections rely on this order.
void OBB::getCorners(Vec3* dst) const
{
    dst[0] = _center - _extentX + _extentY + _extentZ;
    dst[1] = _center - _extentX - _extentY + _extentZ;
    dst[2] = _center + _extentX - _extentY + _extentZ;
    dst[3] = _center + _extentX + _extentY + _extentZ;
    dst[4] = _center + _extentX + _extentY - _extentZ;
    dst[5] = _center + _extentX - _extentY - _extentZ;
    dst[6] = _center - _extentX - _extentY - _extentZ;
    dst[7] = _center - _extentX + _extentY - _extentZ;
}

namespace {

void project(const Vec3* corners, const Vec3& axis, float* lo, float* hi)
{
    // The factor is the same for both boxes on a given axis, so it does not change which range
    // lies first.
    const float length = axis.length();
    *lo = *hi = corners[0].dot(axis) * length;
    for (int i = 1; i < 8; ++i) {
        const float along = corners[i].dot(axis) * length;
        *lo = std::fmin(*lo, along);
        *hi = std::fmax(*hi, along);
    }
}

Vec3 normalized(const Vec3& v)
{
    Vec3 r = v;
    r.normalize();
    return r;
}

Vec3 crossed(const Vec3& a, const Vec3& b)
{
    Vec3 r;
    Vec3::cross(a, b, &r);
    return r;
}

void edgeDirections(const Vec3* c, Vec3* dst)
{
    // Corner 6 is the minimum on all three axes; 5, 7 and 1 are its neighbours along x, y and z.
    dst[0] = normalized(c[5] - c[6]);
    dst[1] = normalized(c[7] - c[6]);
    dst[2] = normalized(c[1] - c[6]);
}

void faceDirections(const Vec3* c, Vec3* dst)
{
    // Normals along the box's z, x and y axes in turn; their sign is irrelevant, as a range test
    // gives the same answer on a reversed axis.
    dst[0] = normalized(crossed(c[2] - c[1], c[0] - c[1]));
    dst[1] = normalized(crossed(c[5] - c[2], c[3] - c[2]));
    dst[2] = normalized(crossed(c[1] - c[2], c[5] - c[2]));
}

} // namespace

bool OBB::intersects(const OBB& other) const
{
    Vec3 mine[8];
    Vec3 theirs[8];
    getCorners(mine);
    other.getCorners(theirs);

    // Three face normals from each box plus the nine cross products of their edges; one axis with
    // disjoint ranges proves the boxes apart.
    Vec3 axes[15];
    faceDirections(mine, axes);
    faceDirections(theirs, axes + 3);
    Vec3 edgesMine[3];
    Vec3 edgesTheirs[3];
    edgeDirections(mine, edgesMine);
    edgeDirections(theirs, edgesTheirs);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Parallel edges give a zero vector, on which both boxes project to 0, so it never
            // reports a gap.
            axes[6 + i * 3 + j] = crossed(edgesMine[i], edgesTheirs[j]);
        }
    }

    for (const Vec3& axis : axes) {
        float lo1;
        float hi1;
        float lo2;
        float hi2;
        project(mine, axis, &lo1, &hi1);
        project(theirs, axis, &lo2, &hi2);
        // Strict comparison: ranges 0 to 2 and 2 to 3 still count as overlapping.
        if (hi1 < lo2 || hi2 < lo1) {
            return false;
        }
    }
    return true;
}

void OBB::transform(const Mat4& m)
{
    m.transformPoint(&_center);
    m.transformVector(&_xAxis);
    m.transformVector(&_yAxis);
    m.transformVector(&_zAxis);
    // containPoint and computeExtAxis need unit axes, so the length gained from the matrix is
    // removed here.
    _xAxis.normalize();
    _yAxis.normalize();
    _zAxis.normalize();

    Vec3 scale;
    m.decompose(&scale, nullptr, nullptr);
    // A mirroring matrix reports a negative scale; the mirrored direction is
    // already in the transformed axes, and a negative half size would make
    // the box hold nothing.
    _extents.set(_extents.x * std::fabs(scale.x), _extents.y * std::fabs(scale.y), _extents.z * std::fabs(scale.z));
    computeExtAxis();
}

} // namespace fw
