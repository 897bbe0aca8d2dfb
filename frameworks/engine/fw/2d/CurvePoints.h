// Control-point lists, and the points of the curves that the draw node and
// the immediate drawing helpers draw as polylines: circle rims, quadratic and
// cubic Bezier curves and cardinal splines through a point list. Each curve
// function fills `out` from the front (resizing it) and returns the number of
// points written.
#pragma once

#include <cstddef>
#include <vector>

#include "base/Clonable.h"
#include "base/Ref.h"
#include "math/Vec2.h"

namespace fw {

// A reference-counted list of 2D control points.
class PointArray : public Ref, public Clonable {
public:
    static PointArray* create(ptrdiff_t capacity);
    // Reserves room for a positive capacity; always true.
    bool initWithCapacity(ptrdiff_t capacity);

    void addControlPoint(const Vec2& controlPoint);
    // Inserts before the index (0 is the front); an index past the end is
    // refused with a log.
    void insertControlPoint(const Vec2& controlPoint, ptrdiff_t index);
    // An index outside the list is refused with a log.
    void replaceControlPoint(const Vec2& controlPoint, ptrdiff_t index);
    void removeControlPointAtIndex(ptrdiff_t index);
    // The point at the index clamped into the list, so the ends repeat; the
    // zero point for an empty list.
    Vec2 getControlPointAtIndex(ptrdiff_t index) const;
    ptrdiff_t count() const { return static_cast<ptrdiff_t>(_controlPoints.size()); }

    // New autoreleased arrays; this one is left as it is.
    PointArray* reverse() const;
    PointArray* clone() const override;

    const std::vector<Vec2>& getControlPoints() const { return _controlPoints; }
    void setControlPoints(std::vector<Vec2> controlPoints) { _controlPoints = std::move(controlPoints); }

    // Public so that scripts can make one with "new".
    PointArray() = default;

private:
    std::vector<Vec2> _controlPoints;
};

// The point at local progress t (0 gives p1, 1 gives p2) of the cardinal
// spline segment from p1 to p2 with neighbours p0 and p3. Tension 0 is the
// Catmull-Rom curve, 1 straight segments.
Vec2 fwCardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension, float t);

// Rim points i = 0 .. count - 1 of an ellipse of `segments` steps (angle in
// radians); point `segments` repeats point 0.
size_t circlePoints(std::vector<Vec2>& out, const Vec2& center, float radius, float angle, unsigned int segments,
                    float scaleX, float scaleY, size_t count);

// segments + 1 points, t stepping by 1 / segments, the destination last.
size_t quadBezierPoints(std::vector<Vec2>& out, const Vec2& origin, const Vec2& control, const Vec2& destination,
                        unsigned int segments);
size_t cubicBezierPoints(std::vector<Vec2>& out, const Vec2& origin, const Vec2& control1, const Vec2& control2,
                         const Vec2& destination, unsigned int segments);

// segments + 1 points of the cardinal spline through the list; none for an
// empty or missing list or 0 segments.
size_t cardinalSplinePoints(std::vector<Vec2>& out, const PointArray* config, float tension, unsigned int segments);

} // namespace fw
