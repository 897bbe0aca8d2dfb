// A node that keeps vector shapes (dots, segments, polygons, circles, curves,
// GL lines and points) in three growing vertex buffers and draws them every
// frame, in node space, until clear. Each non-empty buffer is one draw call.
#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <vector>

#include "2d/Node.h"
#include "2d/fwProtocols.h"
#include "math/BlendFunc.h"
#include "math/Color.h"
#include "renderer/CustomCommand.h"
#include "renderer/VertexTypes.h"

namespace fw {

class PointArray;

class DrawNode : public Node, public BlendProtocol {
public:
    static constexpr float DEFAULT_LINE_WIDTH = 2.0f;

    // The width of GL lines, kept as the default that clear goes back to.
    static DrawNode* create(float defaultLineWidth = DEFAULT_LINE_WIDTH);

    // GL lines and points.
    void drawPoint(const Vec2& position, float pointSize, const Color4F& color);
    void drawPoints(const Vec2* position, unsigned int numberOfPoints, const Color4F& color);
    void drawPoints(const Vec2* position, unsigned int numberOfPoints, float pointSize, const Color4F& color);
    void drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawRect(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4, const Color4F& color);
    // Lines between consecutive points, and back to the first when closed.
    void drawPoly(const Vec2* poli, unsigned int numberOfPoints, bool closePolygon, const Color4F& color);
    // Angle in radians; the rim is closed, with a last line to the centre on request.
    void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                    float scaleX, float scaleY, const Color4F& color);
    void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                    const Color4F& color);
    void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments,
                        const Color4F& color);
    void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                         unsigned int segments, const Color4F& color);
    void drawCardinalSpline(PointArray* config, float tension, unsigned int segments, const Color4F& color);
    void drawCatmullRom(PointArray* points, unsigned int segments, const Color4F& color);

    // Filled shapes.
    void drawDot(const Vec2& pos, float radius, const Color4F& color);
    // A thick line with round caps.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color);
    // A fan fill with an outline of borderWidth when the border colour is not
    // transparent. Fewer than three points draw nothing.
    void drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidPoly(const Vec2* poli, unsigned int numberOfPoints, const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                         float scaleY, const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, const Color4F& color);

    // Empties the three buffers (their capacity stays) and restores the
    // default line width.
    void clear();

    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    void setLineWidth(float lineWidth) { _lineWidth = lineWidth; }
    float getLineWidth() const { return _lineWidth; }

    // The three render callbacks: filled triangles, GL points, GL lines.
    virtual void onDraw(const Mat4& transform, uint32_t flags);
    virtual void onDrawGLLine(const Mat4& transform, uint32_t flags);
    virtual void onDrawGLPoint(const Mat4& transform, uint32_t flags);

    // Queues one command per non-empty buffer.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    bool init() override;

    // Public so that scripts can make one with "new"; init makes the GL buffers.
    explicit DrawNode(float lineWidth = DEFAULT_LINE_WIDTH);

protected:
    ~DrawNode() override;

    // One of the three vertex buffers with its GL objects: `capacity`
    // vertices allocated, the first `count` in use.
    struct Buffer {
        V2F_C4B_T2F* vertices = nullptr;
        size_t capacity = 0;
        size_t count = 0;
        bool dirty = true;
        GLuint vbo = 0;
        GLuint vao = 0;

        Buffer() = default;
        Buffer(const Buffer&) = delete;
        Buffer& operator=(const Buffer&) = delete;
        ~Buffer();
        // Reallocates to the capacity (never below the count); false, with
        // nothing changed, when memory runs out.
        bool reserve(size_t newCapacity);
        // Room for n more vertices, growing at least geometrically; the
        // place to write them, or null when memory runs out. The caller
        // raises the count.
        V2F_C4B_T2F* grow(size_t n);
    };

    // Appends n vertices to the buffer and marks it dirty; the place to write
    // them, or null (nothing appended) when memory runs out.
    V2F_C4B_T2F* append(Buffer& buffer, size_t n);
    void setupBuffer(Buffer& buffer, size_t capacity);
    // Uploads a dirty buffer and points the attributes at it.
    void bindBuffer(Buffer& buffer);
    void drawBuffer(Buffer& buffer, GLenum mode);

    Buffer _triangles;
    Buffer _points;
    Buffer _lines;
    bool _usesVAO = false;

    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    CustomCommand _customCommand;
    CustomCommand _customCommandGLPoint;
    CustomCommand _customCommandGLLine;
    // What the three commands draw with, set by draw.
    Mat4 _drawTransform;
    uint32_t _drawFlags = 0;

    float _lineWidth;
    float _defaultLineWidth;

    // Working space of the curve and polygon operations, kept so that
    // drawing every frame allocates nothing once it has grown.
    std::vector<Vec2> _scratch;
    std::vector<Vec2> _scratchOffsets;
    std::vector<Vec2> _scratchNormals;
};

} // namespace fw
