/*
 * Defines the zero constants and the tolerance, hit and overlap tests of sizes and rectangles.
 */
#include "math/Geometry.h"

#include <cmath>

#include "math/MathBase.h"

namespace fw {

const Size Size::ZERO(0.0f, 0.0f);
const Rect Rect::ZERO(0.0f, 0.0f, 0.0f, 0.0f);

bool Size::equals(const Size& s) const
{
    return std::fabs(width - s.width) < MATH_FLOAT_EPSILON && std::fabs(height - s.height) < MATH_FLOAT_EPSILON;
}

bool Rect::containsPoint(const Vec2& point) const
{
    return point.x >= getMinX() && point.x <= getMaxX() && point.y >= getMinY() && point.y <= getMaxY();
}

bool Rect::intersectsRect(const Rect& r) const
{
    // Rectangles miss only if one ends before the other begins on some axis. Spans 0..10 and
    // 10..20 test 10 < 10, which is false, so touching counts.
    return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() || r.getMaxY() < getMinY());
}

} // namespace fw
