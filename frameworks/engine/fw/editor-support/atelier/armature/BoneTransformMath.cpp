/*
 * Converts between records of position, skew and scale and the matrices they describe. Both matrix
 * forms share one forward path through affineOf and one backward path through recordFromAxes, so
 * they follow the same sign and angle conventions. Angles are in radians. Going backward is not a
 * perfect inverse, since different records can describe the same matrix.
 */
#include "editor-support/atelier/armature/BoneTransformMath.h"

#include <cmath>

#include "editor-support/atelier/armature/BaseData.h"

namespace atelier {

namespace {

constexpr float kHalfPi = 1.5707964f;

fw::AffineTransform affineOf(const BaseData& record)
{
    const double sx = record.scaleX;
    const double sy = record.scaleY;
    double sinY = 0.0;
    double cosY = 0.0;
    double sinX = 0.0;
    double cosX = 0.0;
    // The test is exact, so skews that differ slightly in size take the general branch, which
    // gives nearly the same terms at the cost of two more calls.
    if (record.skewX == -record.skewY) {
        // A plain rotation: one sine and cosine serve all four terms.
        sinX = std::sin(static_cast<double>(record.skewX));
        cosX = std::cos(static_cast<double>(record.skewX));
        sinY = -sinX;
        cosY = cosX;
    } else {
        sinX = std::sin(static_cast<double>(record.skewX));
        cosX = std::cos(static_cast<double>(record.skewX));
        sinY = std::sin(static_cast<double>(record.skewY));
        cosY = std::cos(static_cast<double>(record.skewY));
    }
    fw::AffineTransform t;
    t.a = static_cast<float>(sx * cosY);
    t.b = static_cast<float>(sx * sinY);
    t.c = static_cast<float>(sy * sinX);
    t.d = static_cast<float>(sy * cosX);
    t.tx = record.x;
    t.ty = record.y;
    return t;
}

// p1 is the image of the y axis, p2 that of the x axis.
void recordFromAxes(const fw::Vec2& p1, const fw::Vec2& p2, float tx, float ty, BaseData* out)
{
    // The y axis maps to scaleY times (sin skewX, cos skewX), whose angle is a quarter turn minus
    // skewX. An unskewed axis (0, 1) therefore gives 0, and an image of (1, 0) gives a quarter
    // turn.
    out->skewX = -(std::atan2(p1.y, p1.x) - kHalfPi);
    out->skewY = std::atan2(p2.y, p2.x);
    // Lengths are never negative, so a mirrored record comes back in another form: scaleX -1 with
    // no skew returns as scaleX 1 with skewY at half a turn.
    out->scaleX = std::sqrt(p2.x * p2.x + p2.y * p2.y);
    out->scaleY = std::sqrt(p1.x * p1.x + p1.y * p1.y);
    out->x = tx;
    out->y = ty;
}

} // namespace

void BoneTransformMath::recordToMatrix(const BaseData& record, fw::AffineTransform* out)
{
    *out = affineOf(record);
}

void BoneTransformMath::recordToMatrix(const BaseData& record, fw::Mat4* out)
{
    const fw::AffineTransform t = affineOf(record);
    *out = fw::Mat4::IDENTITY;
    // The matrix is stored by columns: the x axis starts at 0, the y axis at 4 and the translation
    // at 12.
    out->m[0] = t.a;
    out->m[1] = t.b;
    out->m[4] = t.c;
    out->m[5] = t.d;
    out->m[12] = t.tx;
    out->m[13] = t.ty;
}

void BoneTransformMath::matrixToRecord(const fw::AffineTransform& matrix, BaseData* out)
{
    // Taking the translation off leaves the direction and length of the transformed axis alone.
    const fw::Vec2 p1 = fw::PointApplyAffineTransform(fw::Vec2(0, 1), matrix) - fw::Vec2(matrix.tx, matrix.ty);
    const fw::Vec2 p2 = fw::PointApplyAffineTransform(fw::Vec2(1, 0), matrix) - fw::Vec2(matrix.tx, matrix.ty);
    recordFromAxes(p1, p2, matrix.tx, matrix.ty, out);
}

void BoneTransformMath::matrixToRecord(const fw::Mat4& matrix, BaseData* out)
{
    fw::Vec3 yAxis(0, 1, 0);
    fw::Vec3 xAxis(1, 0, 0);
    matrix.transformPoint(&yAxis);
    matrix.transformPoint(&xAxis);
    const float tx = matrix.m[12];
    const float ty = matrix.m[13];
    recordFromAxes(fw::Vec2(yAxis.x - tx, yAxis.y - ty), fw::Vec2(xAxis.x - tx, xAxis.y - ty), tx, ty, out);
}

void BoneTransformMath::relativeToParent(BaseData* record, const BaseData& parent)
{
    const fw::AffineTransform m = affineOf(*record);
    const fw::AffineTransform p = affineOf(parent);
    // Divides by the parent's determinant, so the parent must have nonzero scales and axes that
    // are not parallel.
    const float g = 1.0f / (p.a * p.d - p.b * p.c);
    const fw::AffineTransform n{
        p.d * g, -p.b * g, -p.c * g, p.a * g, g * (p.c * p.ty - p.d * p.tx), g * (p.b * p.tx - p.a * p.ty)};
    fw::AffineTransform r;
    // Applies the record first and the parent's inverse second. For a parent at (10, 0) with scale
    // 2 and a record at (30, 0) with scale 1, the inverse has a = 0.5 and tx = -5, which gives x =
    // 10 and scale 0.5.
    r.a = m.a * n.a + m.b * n.c;
    r.b = m.a * n.b + m.b * n.d;
    r.c = m.c * n.a + m.d * n.c;
    r.d = m.c * n.b + m.d * n.d;
    r.tx = m.tx * n.a + m.ty * n.c + n.tx;
    r.ty = m.tx * n.b + m.ty * n.d + n.ty;
    matrixToRecord(r, record);
}

// Scales are summed, not multiplied, so a caller adding two scales that both rest at 1 has to take
// 1 off afterwards, as Bone does.
void BoneTransformMath::addTransform(BaseData* target, const BaseData& source)
{
    target->x += source.x;
    target->y += source.y;
    target->skewX += source.skewX;
    target->skewY += source.skewY;
    target->scaleX += source.scaleX;
    target->scaleY += source.scaleY;
}

void BoneTransformMath::subtractTransform(BaseData* target, const BaseData& source)
{
    target->x -= source.x;
    target->y -= source.y;
    target->skewX -= source.skewX;
    target->skewY -= source.skewY;
    target->scaleX -= source.scaleX;
    target->scaleY -= source.scaleY;
}

} // namespace atelier
