// Turning a polyline into the triangle strip of a band around it (the motion
// streak's ribbon), and the line crossing test the strip is untwisted with.
#pragma once

#include <cstdint>

#include "math/Vec2.h"

namespace fw {

// Writes vertices 2i and 2i + 1 for every point i in [offset, offset + count):
// the two edges of a band `stroke` wide centred on the polyline, in triangle
// strip order. Then untwists the strip from the pair before `offset` on, which
// may swap the two vertices of any pair from `offset` on. `points` holds at
// least offset + count points and `vertices` twice as many. Appending a point
// means rebuilding only its own pair (offset = its index, count 1).
void fwVertexLineToPolygon(const Vec2* points, float stroke, Vec2* vertices, uint32_t offset, uint32_t count);

// True when the line through C and D crosses the line through A and B; *T is
// then where along A→B (0 at A, 1 at B, unbounded). False, with *T untouched,
// when A equals B, C equals D or the lines are parallel.
bool fwVertexLineIntersect(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Dx, float Dy, float* T);

} // namespace fw
