/*
 * Applies, combines and inverts 2D affine transforms and converts them to and from 16-float
 * matrices. Points and rectangles go through either an AffineTransform, computed in double and
 * narrowed at the end, or a Mat4 with z set to 0. Both rectangle paths share cornersBounds.
 */
#include "math/AffineTransform.h"

#include <algorithm>

namespace fw {

const AffineTransform AffineTransform::IDENTITY = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

AffineTransform AffineTransformMake(float a, float b, float c, float d, float tx, float ty)
{
    return AffineTransform{a, b, c, d, tx, ty};
}

namespace {

struct DPoint {
    double x;
    double y;
};

// Computes x' = a*x + c*y + tx and y' = b*x + d*y + ty.
DPoint applyDouble(double x, double y, const AffineTransform& t)
{
    return DPoint{static_cast<double>(t.a) * x + static_cast<double>(t.c) * y + t.tx,
                  static_cast<double>(t.b) * x + static_cast<double>(t.d) * y + t.ty};
}

// The upright rectangle round four transformed corners, worked out in the
// corners' own precision.
template <typename Point>
Rect cornersBounds(const Point (&corners)[4])
{
    auto lx = corners[0].x;
    auto hx = lx;
    auto ly = corners[0].y;
    auto hy = ly;
    for (const Point& p : corners) {
        lx = std::min(lx, p.x);
        hx = std::max(hx, p.x);
        ly = std::min(ly, p.y);
        hy = std::max(hy, p.y);
    }
    // Width and height are subtracted before narrowing, so doubles lose precision only once.
    return Rect(static_cast<float>(lx), static_cast<float>(ly), static_cast<float>(hx - lx),
                static_cast<float>(hy - ly));
}

} // namespace

Vec2 PointApplyAffineTransform(const Vec2& point, const AffineTransform& t)
{
    const DPoint p = applyDouble(point.x, point.y, t);
    return Vec2(static_cast<float>(p.x), static_cast<float>(p.y));
}

Vec2 PointApplyTransform(const Vec2& point, const Mat4& transform)
{
    Vec3 p(point.x, point.y, 0.0f);
    transform.transformPoint(&p);
    return Vec2(p.x, p.y);
}

Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t)
{
    const double minX = rect.getMinX();
    const double maxX = rect.getMaxX();
    const double minY = rect.getMinY();
    const double maxY = rect.getMaxY();
    // All four corners are needed, since a rotation can make any of them the extreme one. A
    // quarter turn (a 0, b 1, c -1, d 0) takes a 4 by 2 rectangle at the origin to x -2, y 0,
    // width 2, height 4.
    const DPoint corners[4] = {applyDouble(minX, minY, t), applyDouble(maxX, minY, t), applyDouble(minX, maxY, t),
                               applyDouble(maxX, maxY, t)};
    return cornersBounds(corners);
}

Rect RectApplyTransform(const Rect& rect, const Mat4& transform)
{
    const float minX = rect.getMinX();
    const float maxX = rect.getMaxX();
    const float minY = rect.getMinY();
    const float maxY = rect.getMaxY();
    Vec3 corners[4] = {Vec3(minX, minY, 0.0f), Vec3(maxX, minY, 0.0f), Vec3(minX, maxY, 0.0f), Vec3(maxX, maxY, 0.0f)};
    for (Vec3& c : corners) {
        transform.transformPoint(&c);
    }
    return cornersBounds(corners);
}

// The result applies t1 first and then t2. Moving by 10 and then scaling by 2 gives tx = 20, so x
// = 1 ends at 22.
AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2)
{
    return AffineTransform{t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
                           t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
                           t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

Mat4 TransformConcat(const Mat4& m1, const Mat4& m2)
{
    return m1 * m2;
}

AffineTransform AffineTransformInvert(const AffineTransform& t)
{
    // The determinant must not be zero. For a scale of 2 with tx = 10, k is 0.25, giving a scale
    // of 0.5 and tx = -5, which takes 12 back to 1.
    const float k = 1.0f / (t.a * t.d - t.b * t.c);
    return AffineTransform{
        k * t.d, -k * t.b, -k * t.c, k * t.a, k * (t.c * t.ty - t.d * t.tx), k * (t.b * t.tx - t.a * t.ty)};
}

void CGAffineToGL(const AffineTransform& t, float* m)
{
    // Fills the entries the 2D transform has no value for, leaving z unchanged; m must have room
    // for 16 floats.
    m[2] = m[3] = m[6] = m[7] = m[8] = m[9] = m[11] = m[14] = 0.0f;
    m[10] = m[15] = 1.0f;
    m[0] = t.a;
    m[4] = t.c;
    m[12] = t.tx;
    m[1] = t.b;
    m[5] = t.d;
    m[13] = t.ty;
}

void GLToCGAffine(const float* m, AffineTransform* t)
{
    // Reads just the six entries that CGAffineToGL takes from the transform; anything else in the
    // matrix is dropped.
    t->a = m[0];
    t->c = m[4];
    t->tx = m[12];
    t->b = m[1];
    t->d = m[5];
    t->ty = m[13];
}

} // namespace fw
