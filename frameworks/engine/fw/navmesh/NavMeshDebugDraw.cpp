/*
 * Debug geometry is recorded first and played back later. Calls between begin and end append
 * coloured vertices to one shared array, and end files the index range they occupy as a primitive.
 * A draw call then queues a custom command whose callback uploads the array when it has changed
 * and issues one GL draw per line or triangle range. Recording touches no vertex buffer, which is
 * made during playback, so vertices can be gathered before then. The recording stays until reset,
 * so it can be played back repeatedly without being rebuilt.
 */
#include "navmesh/NavMeshDebugDraw.h"

#include <cstddef>

#include "math/BlendFunc.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace fw {
namespace {

// Uploaded as they are: position then colour, 28 bytes.
static_assert(sizeof(NavMeshDebugDraw::Vertex) == 28, "vertex layout");

// Red sits in the lowest byte and alpha in the highest, each scaled from 0..255 to 0..1. For
// example, 0xff0000ff becomes red 1, green 0, blue 0, alpha 1.
Color4F unpack(unsigned int color)
{
    constexpr float k = 1.0f / 255.0f;
    return Color4F((color & 0xff) * k, ((color >> 8) & 0xff) * k, ((color >> 16) & 0xff) * k,
                   ((color >> 24) & 0xff) * k);
}

} // namespace

NavMeshDebugDraw::NavMeshDebugDraw()
{
    _command.setTransparent(true);
    _command.set3D(true);
    _stateBlock = RenderState::StateBlock::create();
    // Holds a reference for as long as this object lives; the destructor's release pairs with it.
    _stateBlock->retain();
    _stateBlock->setCullFace(true);
    _stateBlock->setCullFaceSide(GL_BACK);
    _stateBlock->setDepthTest(true);
    _stateBlock->setBlend(true);
    _stateBlock->setBlendFunc(BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
}

NavMeshDebugDraw::~NavMeshDebugDraw()
{
    _stateBlock->release();
    // Zero means nothing was ever played back, so no GL call is made.
    if (_vbo != 0) {
        glDeleteBuffers(1, &_vbo);
    }
}

void NavMeshDebugDraw::depthMask(bool state)
{
    // Only noted here; begin copies it into the primitive, so a change made while one is open
    // applies from the next one on.
    _currentDepthMask = state;
}

void NavMeshDebugDraw::texture(bool /*state*/)
{
}

void NavMeshDebugDraw::begin(duDebugDrawPrimitives prim, float size)
{
    if (_open) {
        return;
    }
    _current = Primitive();
    switch (prim) {
    case DU_DRAW_LINES:
        _current.type = GL_LINES;
        break;
    case DU_DRAW_TRIS:
        _current.type = GL_TRIANGLES;
        break;
    // Whatever is neither lines nor triangles is filed as points, which playback passes over.
    default:
        _current.type = GL_POINTS;
        break;
    }
    _current.depthMask = _currentDepthMask;
    _current.start = static_cast<uint32_t>(_vertices.size());
    _current.size = size;
    _open = true;
}

void NavMeshDebugDraw::vertex(const float* pos, unsigned int color)
{
    vertex(pos[0], pos[1], pos[2], color);
}

void NavMeshDebugDraw::vertex(float x, float y, float z, unsigned int color)
{
    // A vertex outside begin and end would belong to no range, so it is dropped.
    if (!_open) {
        return;
    }
    _vertices.push_back(Vertex{Vec3(x, y, z), unpack(color)});
    _dirtyBuffer = true;
}

void NavMeshDebugDraw::vertex(const float* pos, unsigned int color, const float* uv)
{
    vertex(pos[0], pos[1], pos[2], color, uv[0], uv[1]);
}

void NavMeshDebugDraw::vertex(float, float, float, unsigned int, float, float)
{
}

void NavMeshDebugDraw::end()
{
    if (!_open) {
        return;
    }
    // One past the last vertex. With 6 vertices already stored, a triangle gets start 6 and end 9,
    // and playback draws 9 - 6 = 3.
    _current.end = static_cast<uint32_t>(_vertices.size());
    _primitives.push_back(_current);
    _open = false;
}

void NavMeshDebugDraw::reset()
{
    _vertices.clear();
    _primitives.clear();
}

void NavMeshDebugDraw::draw(Renderer* renderer)
{
    _renderer = renderer;
    _command.init(0.0f, Mat4::IDENTITY, RenderCommand::FLAGS_RENDER_AS_3D);
    // The queue gets a pointer to a member and the callback captures this object, so it must stay
    // alive until the command has run.
    _command.func = [this]() { onDraw(Mat4::IDENTITY, 0); };
    renderer->addCommand(&_command);
}

void NavMeshDebugDraw::onDraw(const Mat4& transform, uint32_t /*flags*/)
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR);
    if (!program) {
        return;
    }
    program->use();
    program->setUniformsForBuiltins(transform);
    if (_vbo == 0) {
        glGenBuffers(1, &_vbo);
        // A new buffer has no storage, so the upload below must happen even if no vertex was added
        // since.
        _dirtyBuffer = true;
    }
    // Must come before the attribute pointers: GL ties each one to the buffer bound at that moment
    // and reads its last argument as an offset into it.
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    if (_dirtyBuffer) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(Vertex) * _vertices.size()), _vertices.data(),
                     GL_STATIC_DRAW);
        _dirtyBuffer = false;
    }
    for (const Primitive& primitive : _primitives) {
        if (primitive.type == GL_POINTS || primitive.end <= primitive.start) {
            continue;
        }
        // Set before bind, so that the state bound for this draw carries the primitive's own depth
        // mask.
        _stateBlock->setDepthWrite(primitive.depthMask);
        if (primitive.type == GL_LINES && primitive.size > 0.0f) {
            glLineWidth(primitive.size);
        }
        _stateBlock->bind();
        const GLsizei count = static_cast<GLsizei>(primitive.end - primitive.start);
        glDrawArrays(primitive.type, static_cast<GLint>(primitive.start), count);
        if (_renderer) {
            _renderer->addDrawnBatches(1);
            _renderer->addDrawnVertices(static_cast<uint64_t>(count));
        }
    }
    // With a buffer left bound, later code passing client-memory vertex pointers would have them
    // read as offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace fw
