/*
 * Turns shape calls into coloured vertices kept in client memory, and hands them to the GL when
 * the renderer runs the node's commands. The shape functions go through append, which grows a
 * buffer and marks it dirty: outlines and curves end as point pairs in the line buffer, fills as
 * separate triangles. Calling draw only queues commands; their callbacks set program and blending,
 * upload a dirty buffer and issue the GL call. init has to come first, because a callback returns
 * at once while its buffer has no GL object. Curve and polygon functions share the node's scratch
 * vectors, so two such calls on one node must not overlap.
 */
#include "2d/DrawNode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>

#include "2d/CurvePoints.h"
#include "base/fwCreate.h"
#include "renderer/DirectorBridge.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/VertexStreams.h"

namespace fw {

namespace {

// Attributes 0, 1 and 2 in the flat vertex layout of the bound buffer.
std::array<VertexAttribute, 3> flatVertexLayout()
{
    // The null base makes the attribute pointers offsets from the start of the bound buffer rather
    // than addresses in client memory.
    return VertexStreams::interleaved<V2F_C4B_T2F>(nullptr, 2);
}

// (-y, x): the vector turned a quarter to the left.
Vec2 perp(const Vec2& v)
{
    // (3, 0) becomes (0, 3). Turning twice gives -v, which drawSegment uses to get from a line's
    // normal back to its direction.
    return Vec2(-v.y, v.x);
}

V2F_C4B_T2F vertex(const Vec2& position, const Color4B& color, const Tex2F& texCoord = Tex2F())
{
    return V2F_C4B_T2F{position, color, texCoord};
}

// Carries a direction in the texture coordinate. The filled shapes store their distance from the
// middle this way, with length 1 at the nominal edge.
Tex2F tex(const Vec2& v)
{
    return Tex2F(v.x, v.y);
}

// The cache's programs for lines and points. The keys are made once: a key
// built from the text at every lookup would allocate every frame.
GLProgram* lineProgram()
{
    static const std::string key = GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR;
    return GLProgramCache::getInstance()->getGLProgram(key);
}

GLProgram* pointProgram()
{
    static const std::string key = GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE;
    return GLProgramCache::getInstance()->getGLProgram(key);
}

} // namespace

// ---------------------------------------------------------------- buffers

DrawNode::Buffer::~Buffer()
{
    // The block comes from realloc, so it has to go back through free and not through delete. A
    // buffer that never got memory holds null, which free accepts.
    std::free(vertices);
}

bool DrawNode::Buffer::reserve(size_t newCapacity)
{
    // Shrinking below the count would cut off vertices in use and break count <= capacity, which
    // grow relies on for its subtraction.
    newCapacity = std::max(newCapacity, count);
    // The byte size below is a product that could wrap round to a small number, and the block
    // would then be far shorter than the capacity says.
    if (newCapacity > std::numeric_limits<size_t>::max() / sizeof(V2F_C4B_T2F)) {
        return false;
    }
    // Large blocks grow in place where the system can, without a copy.
    void* moved = std::realloc(vertices, newCapacity * sizeof(V2F_C4B_T2F));
    // A failed realloc leaves the old block alive, so the result is kept apart from vertices until
    // it is known to be good. A null for a size of 0 is no failure.
    if (!moved && newCapacity > 0) {
        return false;
    }
    vertices = static_cast<V2F_C4B_T2F*>(moved);
    capacity = newCapacity;
    return true;
}

// The pointer returned is good only until the buffer grows again, since the block may move.
V2F_C4B_T2F* DrawNode::Buffer::grow(size_t n)
{
    // Count never exceeds capacity, so the difference cannot wrap. With capacity 512 and count
    // 510, a request for 6 finds 2 free and reserves 512 + 512 = 1024; a request for 2000 reserves
    // 512 + 2000 = 2512.
    if (capacity - count < n) {
        // With both numbers at most half the size_t range, the sum passed to reserve cannot
        // overflow.
        if (n > std::numeric_limits<size_t>::max() / 2 || capacity > std::numeric_limits<size_t>::max() / 2 ||
            !reserve(capacity + std::max(capacity, n))) {
            return nullptr;
        }
    }
    return vertices + count;
}

V2F_C4B_T2F* DrawNode::append(Buffer& buffer, size_t n)
{
    V2F_C4B_T2F* at = buffer.grow(n);
    if (!at) {
        return nullptr;
    }
    // The count goes up before anything is written, so the caller must fill all n vertices;
    // otherwise uninitialised memory would be drawn.
    buffer.count += n;
    buffer.dirty = true;
    return at;
}

// Gives a buffer its memory and GL objects. An id of 0 stands for an object not made yet, so a
// second call reuses the existing ones.
void DrawNode::setupBuffer(Buffer& buffer, size_t capacity)
{
    if (buffer.capacity < capacity) {
        buffer.reserve(capacity);
    }
    // The vertex-array object is bound before the attributes are described, because it records
    // only what is set while it is bound.
    if (_usesVAO) {
        if (buffer.vao == 0) {
            buffer.vao = GL::genVAO();
        }
        GL::bindVAO(buffer.vao);
    }
    if (buffer.vbo == 0) {
        buffer.vbo = VertexStreams::createBuffer();
    }
    // The upload comes before recordArrays, as an attribute pointer takes the buffer that is bound
    // when the pointer is set.
    VertexStreams::uploadArrayBuffer(buffer.vbo, buffer.vertices, buffer.capacity * sizeof(V2F_C4B_T2F),
                                     GL_STREAM_DRAW);
    if (_usesVAO) {
        // Inside the vertex-array object: its own arrays, not the cache's.
        VertexStreams::recordArrays(flatVertexLayout());
    }
    buffer.dirty = true;
}

void DrawNode::bindBuffer(Buffer& buffer)
{
    // Shapes that did not change since the last frame skip the upload. append and clear set the
    // flag again.
    if (buffer.dirty) {
        // The whole capacity, so that a grown buffer gets its new size.
        VertexStreams::uploadArrayBuffer(buffer.vbo, buffer.vertices, buffer.capacity * sizeof(V2F_C4B_T2F),
                                         GL_STREAM_DRAW);
        buffer.dirty = false;
    }
    // The vertex-array object already holds the buffer and the layout. Without one the attributes
    // are shared GL state that other drawing may have changed, so they are set again before each
    // draw.
    if (_usesVAO) {
        GL::bindVAO(buffer.vao);
    } else {
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        VertexStreams::bindArrayBuffer(buffer.vbo);
        VertexStreams::pointAttributes(flatVertexLayout());
    }
}

void DrawNode::drawBuffer(Buffer& buffer, GLenum mode)
{
    // Only the vertices in use are drawn, though the upload covered the whole capacity.
    VertexStreams::drawArrays(mode, 0, static_cast<GLsizei>(buffer.count));
    // The bindings are undone so that later GL work neither reads this buffer by accident nor
    // changes this node's vertex-array object.
    VertexStreams::bindArrayBuffer(0);
    if (_usesVAO) {
        GL::bindVAO(0);
    }
    // The drawing itself is finished here; without a director or renderer only the statistics are
    // left out.
    if (DirectorBridge* director = DirectorBridge::get()) {
        if (Renderer* renderer = director->getRenderer()) {
            renderer->addDrawnBatches(1);
            renderer->addDrawnVertices(buffer.count);
        }
    }
}

// ---------------------------------------------------------------- life

DrawNode::DrawNode(float lineWidth) : _lineWidth(lineWidth), _defaultLineWidth(lineWidth)
{
    // The commands draw with what the latest draw handed them; binding only
    // `this` keeps the function objects free of allocation.
    _customCommand.func = [this]() { onDraw(_drawTransform, _drawFlags); };
    // The functions hold the node's own address. That stays right because a node cannot be copied:
    // its Buffer members forbid it.
    _customCommandGLPoint.func = [this]() { onDrawGLPoint(_drawTransform, _drawFlags); };
    _customCommandGLLine.func = [this]() { onDrawGLLine(_drawTransform, _drawFlags); };
}

DrawNode::~DrawNode()
{
    // Only the GL objects are released here; each Buffer frees its vertices in its own destructor
    // afterwards. The ids are still 0 when init never ran.
    for (Buffer* buffer : {&_triangles, &_points, &_lines}) {
        VertexStreams::deleteBuffer(buffer->vbo);
        GL::deleteVAO(buffer->vao);
    }
}

DrawNode* DrawNode::create(float defaultLineWidth)
{
    // The nothrow form gives null instead of an exception when memory runs out.
    return initAutoreleased(new (std::nothrow) DrawNode(defaultLineWidth), &DrawNode::init);
}

bool DrawNode::init()
{
    if (!Node::init()) {
        return false;
    }
    // A blend function set before init is overwritten here.
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    // This state serves the filled triangles only. Lines and points look up their programs in the
    // cache at each draw.
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR));

    // Has to be known before the first setupBuffer, which chooses its path by it.
    _usesVAO = GL::vertexArrayObjectsAvailable();
    // Starting sizes in vertices: 512 hold 170 triangles, 256 hold 128 lines and 64 hold 64
    // points. append enlarges them as needed.
    setupBuffer(_triangles, 512);
    setupBuffer(_lines, 256);
    setupBuffer(_points, 64);
    // setupBuffer leaves the last vertex-array object bound, and attribute calls made elsewhere
    // would be recorded into it.
    if (_usesVAO) {
        GL::bindVAO(0);
    }
    VertexStreams::bindArrayBuffer(0);
    return true;
}

void DrawNode::clear()
{
    for (Buffer* buffer : {&_triangles, &_points, &_lines}) {
        buffer->count = 0;
        buffer->dirty = true;
    }
    // A width from setLineWidth lasts only until here, so a caller that clears and redraws has to
    // set it again.
    _lineWidth = _defaultLineWidth;
}

// ---------------------------------------------------------------- drawing

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // Stored before the commands are queued, because the callbacks take the transform and flags
    // from these members when they run.
    _drawTransform = transform;
    _drawFlags = flags;
    if (_triangles.count > 0) {
        _customCommand.init(_globalZOrder, transform, flags);
        // The commands are members passed by address, so the node has to stay alive until the
        // renderer has run them. The callbacks also read the buffers only then, so shapes added
        // after draw but before that point are included.
        renderer->addCommand(&_customCommand);
    }
    if (_points.count > 0) {
        _customCommandGLPoint.init(_globalZOrder, transform, flags);
        renderer->addCommand(&_customCommandGLPoint);
    }
    if (_lines.count > 0) {
        _customCommandGLLine.init(_globalZOrder, transform, flags);
        renderer->addCommand(&_customCommandGLLine);
    }
}

void DrawNode::onDraw(const Mat4& transform, uint32_t /*flags*/)
{
    GLProgramState* state = getGLProgramState();
    // The callbacks are public and can be reached before init, when there is no buffer to draw
    // from.
    if (!state || _triangles.vbo == 0) {
        return;
    }
    state->apply(transform);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    bindBuffer(_triangles);
    drawBuffer(_triangles, GL_TRIANGLES);
}

void DrawNode::onDrawGLLine(const Mat4& transform, uint32_t /*flags*/)
{
    GLProgram* program = lineProgram();
    if (!program || _lines.vbo == 0) {
        return;
    }
    // Uniforms go to the program in use, so use comes before setting them.
    program->use();
    program->setUniformsForBuiltins(transform);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    bindBuffer(_lines);
    // A width the GL refuses (0, negative, not a number) would only raise an
    // error and keep the previous width.
    if (_lineWidth > 0.0f) {
        VertexStreams::setLineWidth(_lineWidth);
    }
    drawBuffer(_lines, GL_LINES);
}

void DrawNode::onDrawGLPoint(const Mat4& transform, uint32_t /*flags*/)
{
    GLProgram* program = pointProgram();
    if (!program || _points.vbo == 0) {
        return;
    }
    program->use();
    program->setUniformsForBuiltins(transform);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    bindBuffer(_points);
    drawBuffer(_points, GL_POINTS);
}

// ---------------------------------------------------------------- GL points and lines

void DrawNode::drawPoint(const Vec2& position, float pointSize, const Color4F& color)
{
    // The size travels in the first texture coordinate of each point, so points of different sizes
    // share one draw call.
    if (V2F_C4B_T2F* out = append(_points, 1)) {
        *out = vertex(position, Color4B(color), Tex2F(pointSize, 0.0f));
    }
}

void DrawNode::drawPoints(const Vec2* position, unsigned int numberOfPoints, const Color4F& color)
{
    drawPoints(position, numberOfPoints, 1.0f, color);
}

void DrawNode::drawPoints(const Vec2* position, unsigned int numberOfPoints, float pointSize, const Color4F& color)
{
    // Checked before append, so an empty call neither grows the buffer nor marks it dirty.
    if (!position || numberOfPoints == 0) {
        return;
    }
    const Color4B c(color);
    V2F_C4B_T2F* out = append(_points, numberOfPoints);
    if (!out) {
        return;
    }
    for (unsigned int i = 0; i < numberOfPoints; ++i) {
        out[i] = vertex(position[i], c, Tex2F(pointSize, 0.0f));
    }
}

void DrawNode::drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color)
{
    const Color4B c(color);
    V2F_C4B_T2F* out = append(_lines, 2);
    if (!out) {
        return;
    }
    out[0] = vertex(origin, c);
    out[1] = vertex(destination, c);
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color)
{
    drawLine(Vec2(origin.x, origin.y), Vec2(destination.x, origin.y), color);
    drawLine(Vec2(destination.x, origin.y), Vec2(destination.x, destination.y), color);
    drawLine(Vec2(destination.x, destination.y), Vec2(origin.x, destination.y), color);
    drawLine(Vec2(origin.x, destination.y), Vec2(origin.x, origin.y), color);
}

// The corners are taken in the order given, so they must run round the shape; a crosswise order
// draws a bow tie.
void DrawNode::drawRect(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4, const Color4F& color)
{
    drawLine(p1, p2, color);
    drawLine(p2, p3, color);
    drawLine(p3, p4, color);
    drawLine(p4, p1, color);
}

void DrawNode::drawPoly(const Vec2* poli, unsigned int numberOfPoints, bool closePolygon, const Color4F& color)
{
    if (!poli || numberOfPoints == 0) {
        return;
    }
    // Four points give 3 lines open and 4 closed, stored as 6 and 8 vertices. A single open point
    // gives no line. The zero test above keeps the subtraction from wrapping.
    const size_t lines = closePolygon ? numberOfPoints : numberOfPoints - 1;
    if (lines == 0) {
        return;
    }
    const Color4B c(color);
    V2F_C4B_T2F* out = append(_lines, lines * 2);
    if (!out) {
        return;
    }
    // Inner points are written twice, as the end of one line and the start of the next, because
    // GL_LINES takes separate pairs.
    for (unsigned int i = 0; i + 1 < numberOfPoints; ++i) {
        *out++ = vertex(poli[i], c);
        *out++ = vertex(poli[i + 1], c);
    }
    if (closePolygon) {
        *out++ = vertex(poli[numberOfPoints - 1], c);
        *out = vertex(poli[0], c);
    }
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                          float scaleX, float scaleY, const Color4F& color)
{
    // One point more than the segments, so the rim ends where it began: 4 segments give 5 points,
    // the last equal to the first.
    size_t count = circlePoints(_scratch, center, radius, angle, segments, scaleX, scaleY, size_t{segments} + 1);
    if (count == 0) {
        return;
    }
    // With the centre appended, the last rim point (equal to point 0) leads to the centre, and the
    // closing line of drawPoly leads back to point 0. For 4 segments that makes 6 points.
    if (drawLineToCenter) {
        _scratch.resize(count + 1);
        _scratch[count++] = center;
    }
    drawPoly(_scratch.data(), static_cast<unsigned int>(count), true, color);
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                          const Color4F& color)
{
    drawCircle(center, radius, angle, segments, drawLineToCenter, 1.0f, 1.0f, color);
}

void DrawNode::drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments,
                              const Color4F& color)
{
    const size_t count = quadBezierPoints(_scratch, origin, control, destination, segments);
    drawPoly(_scratch.data(), static_cast<unsigned int>(count), false, color);
}

void DrawNode::drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                               unsigned int segments, const Color4F& color)
{
    const size_t count = cubicBezierPoints(_scratch, origin, control1, control2, destination, segments);
    drawPoly(_scratch.data(), static_cast<unsigned int>(count), false, color);
}

void DrawNode::drawCardinalSpline(PointArray* config, float tension, unsigned int segments, const Color4F& color)
{
    // A missing or empty list gives a count of 0, which drawPoly turns away without touching the
    // buffer.
    const size_t count = cardinalSplinePoints(_scratch, config, tension, segments);
    drawPoly(_scratch.data(), static_cast<unsigned int>(count), false, color);
}

void DrawNode::drawCatmullRom(PointArray* points, unsigned int segments, const Color4F& color)
{
    drawCardinalSpline(points, 0.5f, segments, color);
}

// ---------------------------------------------------------------- filled shapes

void DrawNode::drawDot(const Vec2& pos, float radius, const Color4F& color)
{
    const Color4B c(color);
    // The texture coordinates run from -1 to 1 across the square, so their length is the distance
    // from the centre in radii. The corners lie at about 1.41 and are cut off, which leaves a
    // disc.
    const V2F_C4B_T2F a = vertex(Vec2(pos.x - radius, pos.y - radius), c, Tex2F(-1.0f, -1.0f));
    const V2F_C4B_T2F b = vertex(Vec2(pos.x - radius, pos.y + radius), c, Tex2F(-1.0f, 1.0f));
    const V2F_C4B_T2F d = vertex(Vec2(pos.x + radius, pos.y + radius), c, Tex2F(1.0f, 1.0f));
    const V2F_C4B_T2F e = vertex(Vec2(pos.x + radius, pos.y - radius), c, Tex2F(1.0f, -1.0f));
    V2F_C4B_T2F* out = append(_triangles, 6);
    if (!out) {
        return;
    }
    // Two triangles, a-b-d and a-d-e, share the diagonal from a to d.
    out[0] = a;
    out[1] = b;
    out[2] = d;
    out[3] = a;
    out[4] = d;
    out[5] = e;
}

// Builds three joined quads: a cap past `to`, the body, and a cap past `from`. Each cap reaches
// one radius beyond its end point.
void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color)
{
    const Color4B c(color);
    const Vec2 a = from;
    const Vec2 b = to;
    // For (0, 0) to (10, 0) with radius 1, n is (0, 1) and t is (-1, 0), pointing back towards the
    // start. Then v0 and v1 are (11, -1) and (11, 1), v2 to v5 are the body's corners at x = 10
    // and x = 0, and v6 and v7 are (-1, -1) and (-1, 1).
    const Vec2 n = perp(b - a).getNormalized();
    const Vec2 t = perp(n);
    const Vec2 nw = n * radius;
    const Vec2 tw = t * radius;
    const Vec2 v0 = b - (nw + tw);
    const Vec2 v1 = b + (nw - tw);
    const Vec2 v2 = b - nw;
    const Vec2 v3 = b + nw;
    const Vec2 v4 = a - nw;
    const Vec2 v5 = a + nw;
    const Vec2 v6 = a - (nw - tw);
    const Vec2 v7 = a + (nw + tw);

    // The caps' corners carry texture coordinates beyond length 1, which the
    // program cuts away into round ends.
    const V2F_C4B_T2F triangles[18] = {
        vertex(v0, c, tex(-(n + t))), vertex(v1, c, tex(n - t)), vertex(v2, c, tex(-n)), vertex(v3, c, tex(n)),
        vertex(v1, c, tex(n - t)),    vertex(v2, c, tex(-n)),    vertex(v3, c, tex(n)),  vertex(v4, c, tex(-n)),
        vertex(v2, c, tex(-n)),       vertex(v3, c, tex(n)),     vertex(v4, c, tex(-n)), vertex(v5, c, tex(n)),
        vertex(v6, c, tex(t - n)),    vertex(v4, c, tex(-n)),    vertex(v5, c, tex(n)),  vertex(v6, c, tex(t - n)),
        vertex(v7, c, tex(n + t)),    vertex(v5, c, tex(n)),
    };
    // The vertices are finished in a local array first, so a failed append leaves nothing half
    // written.
    if (V2F_C4B_T2F* out = append(_triangles, 18)) {
        std::copy(std::begin(triangles), std::end(triangles), out);
    }
}

void DrawNode::drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color)
{
    const Color4B c(color);
    V2F_C4B_T2F* out = append(_triangles, 3);
    if (!out) {
        return;
    }
    out[0] = vertex(p1, c);
    out[1] = vertex(p2, c);
    out[2] = vertex(p3, c);
}

// Fills the polygon as a fan from verts[0], which covers the shape properly when it is convex,
// then lays the outline over it as one quad per edge.
void DrawNode::drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor)
{
    // The fan needs three points; fewer would make the counts below negative.
    if (!verts || count < 3) {
        return;
    }
    const size_t n = static_cast<size_t>(count);
    const bool outline = borderColor.a > 0.0f && borderWidth > 0.0f;
    // The fill takes n - 2 triangles and the outline two per edge. A square with outline needs 2 +
    // 8 = 10 triangles, 30 vertices, and the loops below must write exactly that many.
    const size_t triangleCount = outline ? 3 * n - 2 : n - 2;
    V2F_C4B_T2F* out = append(_triangles, 3 * triangleCount);
    if (!out) {
        return;
    }

    const Color4B fill(fillColor);
    // Five points give the triangles 0-1-2, 0-2-3 and 0-3-4.
    for (size_t i = 0; i + 2 < n; ++i) {
        *out++ = vertex(verts[0], fill);
        *out++ = vertex(verts[i + 1], fill);
        *out++ = vertex(verts[i + 2], fill);
    }
    if (!outline) {
        return;
    }

    // Per corner: the mitred offset of its two edges' normals, and the normal
    // of the edge that leaves it.
    _scratchOffsets.resize(n);
    _scratchNormals.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // Adding n before subtracting keeps the unsigned index from wrapping: for i = 0 and n = 4
        // this is 3, the last corner.
        const Vec2 v0 = verts[(i + n - 1) % n];
        const Vec2 v1 = verts[i];
        const Vec2 v2 = verts[(i + 1) % n];
        const Vec2 n1 = perp(v1 - v0).getNormalized();
        const Vec2 n2 = perp(v2 - v1).getNormalized();
        // The divisor stretches the summed normals so that the offset reaches exactly 1 along both
        // of them, which keeps the border equally wide along both edges. At a right angle with
        // normals (0, 1) and (-1, 0) the dot product is 0 and the offset is (-1, 1).
        _scratchOffsets[i] = (n1 + n2) * (1.0f / (n1.dot(n2) + 1.0f));
        _scratchNormals[i] = n2;
    }
    const Color4B border(borderColor);
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const Vec2 e = _scratchNormals[i];
        // The strip lies astride the edge, borderWidth to each side. The offsets point left of the
        // direction of travel, so which side is inside depends on the winding; the covered area is
        // the same. Neighbouring quads share their corner offsets and meet without a gap.
        const Vec2 inner0 = verts[i] - _scratchOffsets[i] * borderWidth;
        const Vec2 inner1 = verts[j] - _scratchOffsets[j] * borderWidth;
        const Vec2 outer0 = verts[i] + _scratchOffsets[i] * borderWidth;
        const Vec2 outer1 = verts[j] + _scratchOffsets[j] * borderWidth;
        *out++ = vertex(inner0, border, tex(-e));
        *out++ = vertex(inner1, border, tex(-e));
        *out++ = vertex(outer1, border, tex(e));
        *out++ = vertex(inner0, border, tex(-e));
        *out++ = vertex(outer0, border, tex(e));
        *out++ = vertex(outer1, border, tex(e));
    }
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color)
{
    // The corners go round the rim, as the fan needs. No border is asked for, so the result is 2
    // triangles.
    const Vec2 vertices[] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawPolygon(vertices, 4, color, 0.0f, Color4F(0.0f, 0.0f, 0.0f, 0.0f));
}

void DrawNode::drawSolidPoly(const Vec2* poli, unsigned int numberOfPoints, const Color4F& color)
{
    // Counts beyond an int's range cannot be a real polygon.
    const int count = numberOfPoints > 0x7fffffffu ? 0 : static_cast<int>(numberOfPoints);
    drawPolygon(poli, count, color, 0.0f, Color4F(0.0f, 0.0f, 0.0f, 0.0f));
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                               float scaleY, const Color4F& color)
{
    // Keeps the cast of the count to int below in range.
    if (segments > 0x7fffffffu) {
        return;
    }
    // Here the rim does not repeat its first point, because the fan closes by itself: 8 segments
    // give 8 points and 6 triangles. Fewer than 3 segments draw nothing. drawPolygon reads
    // _scratch while it fills the two other scratch vectors, so these must stay separate.
    const size_t count = circlePoints(_scratch, center, radius, angle, segments, scaleX, scaleY, segments);
    drawPolygon(_scratch.data(), static_cast<int>(count), color, 0.0f, Color4F(0.0f, 0.0f, 0.0f, 0.0f));
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                               const Color4F& color)
{
    drawSolidCircle(center, radius, angle, segments, 1.0f, 1.0f, color);
}

} // namespace fw
