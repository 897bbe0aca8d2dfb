/*
 * Draws points, lines, curves and fans at once, straight from client memory, with no node and
 * nothing kept for the next frame. The functions prepare vertices, in a local array or the shared
 * s_vertices, and pass them to drawArrays, which fetches the program on first use, sets the
 * uniforms and issues the GL call. Colour and point size are module state that stays until set
 * again, so they have to be set before the drawing they are meant for. Calling free drops the
 * program, and the next drawing call fetches it again.
 */
#include "2d/DrawPrimitives.h"

#include <GLES2/gl2.h>

#include <vector>

#include "2d/CurvePoints.h"
#include "base/fwMacros.h"
#include "renderer/DirectorBridge.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/VertexStreams.h"

namespace fw::DrawPrimitives {

namespace {

// Module state: the one program with its two uniforms, the draw colour and
// the point size. Main thread only, like all GL work.
GLProgram* s_program = nullptr;
// True only while s_program is retained and both locations belong to it.
bool s_ready = false;
// -1 is the GL's value for a uniform that the program does not have.
GLint s_colorLocation = -1;
GLint s_pointSizeLocation = -1;
Color4F s_drawColor(1.0f, 1.0f, 1.0f, 1.0f);
// Already multiplied by the content scale factor; see setPointSize.
float s_pointSize = 1.0f;
// Vertices of the current call, kept so that drawing every frame allocates
// nothing once it has grown.
std::vector<Vec2> s_vertices;

// A failed lookup is not remembered, so the next drawing call tries again.
bool prepareProgram()
{
    if (s_ready) {
        return true;
    }
    s_program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    if (!s_program) {
        return false;
    }
    // The module's own reference keeps the program alive between calls; free gives it back.
    s_program->retain();
    s_colorLocation = s_program->getUniformLocation("u_color");
    s_pointSizeLocation = s_program->getUniformLocation("u_pointSize");
    s_ready = true;
    return true;
}

// The common body of every drawing function.
void drawArrays(GLenum mode, const Vec2* vertices, size_t count, const Color4F& color, bool setPointSize)
{
    // The vertices are tested first, so an empty call does not even fetch the program. This also
    // covers the curve functions, which may pass a count of 0.
    if (!vertices || count == 0 || !prepareProgram()) {
        return;
    }
    s_program->use();
    s_program->setUniformsForBuiltins();
    // Four floats are read starting at r, so the colour's components must lie one after another in
    // memory.
    s_program->setUniformLocationWith4fv(s_colorLocation, &color.r, 1);
    if (setPointSize) {
        s_program->setUniformLocationWith1fv(s_pointSizeLocation, &s_pointSize, 1);
    }
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    // A stride of 0 means tightly packed, so Vec2 must consist of exactly two floats.
    const VertexAttribute position{GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices};
    VertexStreams::pointAtClientMemory(&position, 1);
    // Client memory is read during this call, so the vertices need to live only until it returns.
    // That is why local arrays and a vector reused by the next call will do.
    VertexStreams::drawArrays(mode, 0, static_cast<GLsizei>(count));

    if (DirectorBridge* director = DirectorBridge::get()) {
        if (Renderer* renderer = director->getRenderer()) {
            renderer->addDrawnBatches(1);
            renderer->addDrawnVertices(count);
        }
    }
}

} // namespace

void drawPoint(const Vec2& point)
{
    drawArrays(GL_POINTS, &point, 1, s_drawColor, true);
}

void drawPoints(const Vec2* points, unsigned int numberOfPoints)
{
    drawArrays(GL_POINTS, points, numberOfPoints, s_drawColor, true);
}

void drawLine(const Vec2& origin, const Vec2& destination)
{
    const Vec2 vertices[] = {origin, destination};
    drawArrays(GL_LINES, vertices, 2, s_drawColor, false);
}

// Makes four separate draw calls, one per side.
void drawRect(const Vec2& origin, const Vec2& destination)
{
    drawLine(Vec2(origin.x, origin.y), Vec2(destination.x, origin.y));
    drawLine(Vec2(destination.x, origin.y), Vec2(destination.x, destination.y));
    drawLine(Vec2(destination.x, destination.y), Vec2(origin.x, destination.y));
    drawLine(Vec2(origin.x, destination.y), Vec2(origin.x, origin.y));
}

void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color)
{
    // Opposite corners are given; the other two are put between them, so that the fan goes round
    // the rim.
    const Vec2 vertices[] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawSolidPoly(vertices, 4, color);
}

void drawPoly(const Vec2* vertices, unsigned int numberOfPoints, bool closePolygon)
{
    // The loop mode adds the line back to the first point itself: four points give 4 lines closed
    // and 3 open.
    drawArrays(closePolygon ? GL_LINE_LOOP : GL_LINE_STRIP, vertices, numberOfPoints, s_drawColor, false);
}

void drawSolidPoly(const Vec2* poli, unsigned int numberOfPoints, const Color4F& color)
{
    // Uses the colour passed in and leaves s_drawColor as it is. The fan starts at the first
    // point, so it suits convex shapes.
    drawArrays(GL_TRIANGLE_FAN, poli, numberOfPoints, color, false);
}

void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                float scaleX, float scaleY)
{
    // The rim closes on itself (point `segments` is point 0); the centre
    // comes last and is drawn only when asked for.
    const size_t rim = circlePoints(s_vertices, center, radius, angle, segments, scaleX, scaleY, size_t{segments} + 1);
    // Without a rim the resize below would leave the centre as a point on its own.
    if (rim == 0) {
        return;
    }
    // For 4 segments the rim has 5 points and the vector 6. The strip takes all 6 with the centre
    // line and 5 without it.
    s_vertices.resize(rim + 1);
    s_vertices[rim] = center;
    drawArrays(GL_LINE_STRIP, s_vertices.data(), drawLineToCenter ? rim + 1 : rim, s_drawColor, false);
}

void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter)
{
    drawCircle(center, radius, angle, segments, drawLineToCenter, 1.0f, 1.0f);
}

void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX, float scaleY)
{
    // The fan starts at the first rim point, not at the centre, and needs no extra vertex for it.
    const size_t rim = circlePoints(s_vertices, center, radius, angle, segments, scaleX, scaleY, size_t{segments} + 1);
    drawArrays(GL_TRIANGLE_FAN, s_vertices.data(), rim, s_drawColor, false);
}

void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments)
{
    drawSolidCircle(center, radius, angle, segments, 1.0f, 1.0f);
}

void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments)
{
    const size_t count = quadBezierPoints(s_vertices, origin, control, destination, segments);
    drawArrays(GL_LINE_STRIP, s_vertices.data(), count, s_drawColor, false);
}

void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                     unsigned int segments)
{
    const size_t count = cubicBezierPoints(s_vertices, origin, control1, control2, destination, segments);
    drawArrays(GL_LINE_STRIP, s_vertices.data(), count, s_drawColor, false);
}

void drawCardinalSpline(PointArray* config, float tension, unsigned int segments)
{
    // A missing or empty list gives 0 points, and drawArrays then does nothing.
    const size_t count = cardinalSplinePoints(s_vertices, config, tension, segments);
    drawArrays(GL_LINE_STRIP, s_vertices.data(), count, s_drawColor, false);
}

void drawCatmullRom(PointArray* points, unsigned int segments)
{
    drawCardinalSpline(points, 0.5f, segments);
}

void setDrawColor4F(float r, float g, float b, float a)
{
    s_drawColor = Color4F(r, g, b, a);
}

void setDrawColor4B(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    // Maps 0..255 to 0..1, so 51 becomes 0.2 and 255 becomes 1.
    s_drawColor = Color4F(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

void setPointSize(float pointSize)
{
    DirectorBridge* director = DirectorBridge::get();
    // The scale is applied when the size is set: 4 at a factor of 2 is stored as 8. A later change
    // of the factor takes effect only with the next call. Without a director the size is kept
    // unscaled.
    s_pointSize = pointSize * (director ? director->getContentScaleFactor() : 1.0f);
}

void free()
{
    FW_SAFE_RELEASE_NULL(s_program);
    // Makes the next drawing call fetch the program and read both uniform locations anew; the old
    // locations would not be valid for another program.
    s_ready = false;
}

} // namespace fw::DrawPrimitives
