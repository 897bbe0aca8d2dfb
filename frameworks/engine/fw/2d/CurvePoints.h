// The points of the curves that the draw node and the immediate drawing
// helpers draw as polylines: circle rims, quadratic and cubic Bezier curves
// and cardinal splines through a point list. Each fills `out` from the front
// (resizing it) and returns the number of points written.
#pragma once

#include <cstddef>
#include <vector>

#include "math/Vec2.h"

namespace fw {

class PointArray;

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
