// Immediate drawing: outlines, fills, points and curves drawn at once with
// GL, outside the render queue. For use inside a custom command's function,
// or wherever a GL context is current and the director's matrices are set.
// One program, one draw colour and one point size are shared by all of them.
#pragma once

#include <cstdint>

#include "math/Color.h"
#include "math/Vec2.h"

namespace fw {

class PointArray;

namespace DrawPrimitives {

// In the draw colour; points at the point size.
void drawPoint(const Vec2& point);
void drawPoints(const Vec2* points, unsigned int numberOfPoints);
void drawLine(const Vec2& origin, const Vec2& destination);
void drawRect(const Vec2& origin, const Vec2& destination);
void drawPoly(const Vec2* vertices, unsigned int numberOfPoints, bool closePolygon);
// Angle in radians; the line to the centre is drawn only on request.
void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                float scaleX, float scaleY);
void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter);
void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX, float scaleY);
void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments);
void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments);
void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                     unsigned int segments);
void drawCardinalSpline(PointArray* config, float tension, unsigned int segments);
void drawCatmullRom(PointArray* points, unsigned int segments);

// In their own colour; the shared draw colour is left as it is.
void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
void drawSolidPoly(const Vec2* poli, unsigned int numberOfPoints, const Color4F& color);

void setDrawColor4F(float r, float g, float b, float a);
void setDrawColor4B(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// In points: stored times the director's content scale factor.
void setPointSize(float pointSize);
// Lets go of the program; the next drawing fetches it again.
void free();

} // namespace DrawPrimitives
} // namespace fw
