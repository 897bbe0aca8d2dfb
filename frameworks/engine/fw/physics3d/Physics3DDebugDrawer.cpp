/*
 * Collects coloured line segments from Bullet in a CPU array and draws them as GL lines when the
 * renderer runs the drawer's custom command. drawLine appends two vertices and marks the array
 * dirty; draw only queues the command, and renderLines later uploads the array if dirty and issues
 * one draw call. The vertex count is read at that later moment, so the lines must stay in place
 * until the command has run. Construction, destruction and rendering all make GL calls and need
 * the context current.
 */
#include "physics3d/Physics3DDebugDrawer.h"

#include <cstddef>
#include <cstdlib>
#include <new>

#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"

namespace fw {

static_assert(sizeof(Physics3DDebugDrawer::Vertex) == 28, "the vertex is seven packed floats");

namespace {

// Describes the Vertex layout for whichever buffer is bound to GL_ARRAY_BUFFER at the call, so
// bind first. With a 28-byte stride the position starts at byte 0 and the colour at byte 12, after
// three floats.
void setVertexPointers()
{
    constexpr GLsizei stride = sizeof(Physics3DDebugDrawer::Vertex);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Physics3DDebugDrawer::Vertex, x)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Physics3DDebugDrawer::Vertex, r)));
}

} // namespace

Physics3DDebugDrawer::Physics3DDebugDrawer()
{
    // The command only ever runs this drawer's lines; binding `this` alone
    // keeps the function object free of allocation.
    _command.func = [this]() { renderLines(); };
    initBuffers();
}

Physics3DDebugDrawer::~Physics3DDebugDrawer()
{
    // The array comes from realloc, so it must go back through free, not delete.
    std::free(_vertices);
    if (_vertexArray != 0) {
        GL::deleteVAO(_vertexArray);
    }
    if (_vertexBuffer != 0) {
        glDeleteBuffers(1, &_vertexBuffer);
    }
}

void Physics3DDebugDrawer::initBuffers()
{
    _program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR);
    reserveVertices(INITIAL_CAPACITY);
    if (GL::vertexArrayObjectsAvailable()) {
        _vertexArray = GL::genVAO();
        GL::bindVAO(_vertexArray);
    }
    // The vertex-array object is bound by now if there is one, so the attribute setup that follows
    // is recorded in it.
    glGenBuffers(1, &_vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_capacity * sizeof(Vertex)), _vertices, GL_STREAM_DRAW);
    if (_vertexArray != 0) {
        // Inside the vertex-array object: its own arrays, not the cache's.
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    }
    setVertexPointers();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (_vertexArray != 0) {
        GL::bindVAO(0);
    }
}

// Makes room for count more vertices beyond those in use. Growth may move the array, so pointers
// from getVertices do not survive it.
void Physics3DDebugDrawer::reserveVertices(int count)
{
    if (_vertexCount + count <= _capacity) {
        return;
    }
    // At least doubles, or adds count if that is larger: 0 with a request for 512 gives 512, and a
    // full 512 with a request for 2 gives 1024.
    const int grown = _capacity + (_capacity > count ? _capacity : count);
    auto* vertices = static_cast<Vertex*>(std::realloc(_vertices, static_cast<size_t>(grown) * sizeof(Vertex)));
    // A failed realloc leaves the old block valid; throwing before the assignment keeps _vertices
    // and _capacity matching.
    if (!vertices) {
        throw std::bad_alloc();
    }
    _vertices = vertices;
    _capacity = grown;
}

void Physics3DDebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& color)
{
    reserveVertices(2);
    const float r = color.x();
    const float g = color.y();
    const float b = color.z();
    _vertices[_vertexCount++] = Vertex{from.x(), from.y(), from.z(), r, g, b, 1.0f};
    _vertices[_vertexCount++] = Vertex{to.x(), to.y(), to.z(), r, g, b, 1.0f};
    _dirty = true;
}

void Physics3DDebugDrawer::drawContactPoint(const btVector3& PointOnB, const btVector3& normalOnB, btScalar distance,
                                            int /*lifeTime*/, const btVector3& color)
{
    drawLine(PointOnB, PointOnB + normalOnB * distance, color);
}

void Physics3DDebugDrawer::reportErrorWarning(const char* /*warningString*/)
{
}

void Physics3DDebugDrawer::draw3dText(const btVector3& /*location*/, const char* /*textString*/)
{
}

void Physics3DDebugDrawer::draw(Renderer* renderer)
{
    if (!renderer) {
        return;
    }
    _renderer = renderer;
    // Identity, because the vertices are already in world coordinates.
    _command.init(0.0f, Mat4::IDENTITY, 0);
    renderer->addCommand(&_command);
}

void Physics3DDebugDrawer::renderLines()
{
    if (!_program) {
        return;
    }
    _program->use();
    _program->setUniformsForBuiltins(Mat4::IDENTITY);
    glEnable(GL_DEPTH_TEST);
    GL::blendFunc(_blendSrc, _blendDst);
    if (_dirty) {
        // The whole capacity, so that a grown array gets its new size.
        glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_capacity * sizeof(Vertex)), _vertices, GL_STREAM_DRAW);
        _dirty = false;
    }
    // The vertex-array object already holds the enabled attributes and pointers; without one they
    // are set again on each run, as other draws may have changed them.
    if (_vertexArray != 0) {
        GL::bindVAO(_vertexArray);
    } else {
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
        glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        setVertexPointers();
    }
    glDrawArrays(GL_LINES, 0, _vertexCount);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (_vertexArray != 0) {
        // Later commands that draw without one must not write into ours.
        GL::bindVAO(0);
    }
    if (_renderer) {
        _renderer->addDrawnBatches(1);
        _renderer->addDrawnVertices(static_cast<uint64_t>(_vertexCount));
    }
    glDisable(GL_DEPTH_TEST);
    // Keeps the default state block's record in step with the direct glDisable above.
    if (RenderState::StateBlock* block = RenderState::StateBlock::getDefault()) {
        block->setDepthTest(false);
    }
}

} // namespace fw
