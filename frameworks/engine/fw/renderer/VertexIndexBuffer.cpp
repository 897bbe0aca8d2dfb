/*
 * Allocates GL buffers once, at a size fixed by init, and fills them afterwards in runs clipped to
 * that size. Vertex and index buffers share the same three helpers: init reserves storage with
 * undefined contents, the update methods write into it, and the destructors delete the name.
 * Elements that no update has reached stay undefined, so they must be written before a draw reads
 * them. The helpers that bind leave their target at 0, so a caller that relied on another buffer
 * there has to bind it again.
 */
#include "renderer/VertexIndexBuffer.h"

#include <cstdint>
#include <new>

#include "base/fwCreate.h"

namespace fw {

namespace {

// Uploads elements [begin, begin + count) clipped to [0, number) of the buffer
// bound to `target`. 64-bit arithmetic, so no sum or product can wrap.
bool uploadRun(GLenum target, GLuint vbo, const void* data, int count, int begin, int number, int elementSize)
{
    if (!data || count < 1) {
        return false;
    }
    const int64_t first = begin < 0 ? 0 : begin;
    int64_t run = count;
    // With number 10, begin 8 and count 5, the run shrinks to 2, taken from the start of `data`.
    // With begin 12 it becomes -2 and the check below ends the call.
    if (first + run > number) {
        run = number - first;
    }
    // Past the end: nothing to write, which is not a failure.
    if (run <= 0) {
        return true;
    }
    glBindBuffer(target, vbo);
    glBufferSubData(target, static_cast<GLintptr>(first * elementSize), static_cast<GLsizeiptr>(run * elementSize),
                    data);
    // The element-array binding belongs to the vertex-array object in use, so index updates should
    // run with none bound; otherwise that object is left with no index buffer.
    glBindBuffer(target, 0);
    return true;
}

// A new buffer of `bytes` bytes, contents undefined, left unbound.
GLuint newBufferObject(GLenum target, int64_t bytes, GLenum usage)
{
    GLuint vbo = 0;
    glGenBuffers(1, &vbo);
    glBindBuffer(target, vbo);
    // A null source only reserves the storage; uploadRun can then use glBufferSubData, which
    // cannot grow a buffer.
    glBufferData(target, static_cast<GLsizeiptr>(bytes), nullptr, usage);
    glBindBuffer(target, 0);
    return vbo;
}

void deleteBuffer(GLuint* vbo)
{
    if (*vbo != 0 && glIsBuffer(*vbo)) {
        glDeleteBuffers(1, vbo);
        *vbo = 0;
    }
}

} // namespace

VertexBuffer* VertexBuffer::create(int sizePerVertex, int vertexNumber, GLenum usage)
{
    return initAutoreleased(new (std::nothrow) VertexBuffer(),
                            [&](VertexBuffer* object) { return object->init(sizePerVertex, vertexNumber, usage); });
}

bool VertexBuffer::init(int sizePerVertex, int vertexNumber, GLenum usage)
{
    if (sizePerVertex <= 0 || vertexNumber <= 0) {
        return false;
    }
    _sizePerVertex = sizePerVertex;
    _vertexNumber = vertexNumber;
    _usage = usage;
    // One factor is widened before the multiplication, so 100000 vertices of 30000 bytes give
    // 3000000000 instead of overflowing an int.
    _vbo = newBufferObject(GL_ARRAY_BUFFER, int64_t{sizePerVertex} * vertexNumber, usage);
    return true;
}

VertexBuffer::~VertexBuffer()
{
    deleteBuffer(&_vbo);
}

bool VertexBuffer::updateVertices(const void* vertices, int count, int begin)
{
    return uploadRun(GL_ARRAY_BUFFER, _vbo, vertices, count, begin, _vertexNumber, _sizePerVertex);
}

IndexBuffer* IndexBuffer::create(int type, int number, GLenum usage)
{
    return initAutoreleased(new (std::nothrow) IndexBuffer(),
                            [&](IndexBuffer* object) { return object->init(type, number, usage); });
}

bool IndexBuffer::init(int type, int number, GLenum usage)
{
    if (number < 1) {
        return false;
    }
    _type = type;
    _indexNumber = number;
    _usage = usage;
    // getSizePerIndex reads _type, so _type has to be set before this line. Six indices take 12
    // bytes for type 0 and 24 for any other type.
    _vbo = newBufferObject(GL_ELEMENT_ARRAY_BUFFER, int64_t{getSizePerIndex()} * number, usage);
    return true;
}

IndexBuffer::~IndexBuffer()
{
    deleteBuffer(&_vbo);
}

bool IndexBuffer::updateIndices(const void* indices, int count, int begin)
{
    return uploadRun(GL_ELEMENT_ARRAY_BUFFER, _vbo, indices, count, begin, _indexNumber, getSizePerIndex());
}

} // namespace fw
