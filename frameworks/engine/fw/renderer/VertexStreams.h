// Vertices that nodes stream to the GL themselves, past the renderer's
// batches: attribute pointers into client memory or a buffer object, the
// draws, and the buffer objects. The arrays of vertex array 0 are switched on
// and off through the state cache (GL::enableVertexAttribs), and vertex-array
// objects are made and bound through it too (GL::genVAO, GL::bindVAO); this
// only points arrays, except recordArrays, which switches on the arrays of a
// vertex-array object being built: those belong to that object, not to the
// cache's record. Nothing here allocates, so a node may stream every frame.
#pragma once

#include <GLES2/gl2.h>

#include <array>
#include <cstddef>

#include "renderer/GLProgram.h"

namespace fw {

// One attribute array as glVertexAttribPointer takes it: `pointer` is an
// address in client memory, or an offset into the bound array buffer.
struct VertexAttribute {
    GLuint index = 0;
    GLint size = 0;
    GLenum type = GL_FLOAT;
    GLboolean normalized = GL_FALSE;
    GLsizei stride = 0;
    const void* pointer = nullptr;
};

namespace VertexStreams {

// The position, colour (normalised bytes) and texture coordinate of an
// interleaved vertex type (V2F_C4B_T2F, V3F_C4B_T2F) at `base`, or at offsets
// into the bound buffer when `base` is null. positionSize floats of the
// position are read.
// `offset` bytes past `base`, or, when `base` is null, the offset itself as
// GL takes an offset into the bound buffer (adding to a null pointer is
// undefined).
inline const void* byteAt(const void* base, size_t offset)
{
    if (base == nullptr) {
        return reinterpret_cast<const void*>(offset);
    }
    return static_cast<const char*>(base) + offset;
}

template <class Vertex>
std::array<VertexAttribute, 3> interleaved(const Vertex* base, GLint positionSize)
{
    constexpr auto stride = static_cast<GLsizei>(sizeof(Vertex));
    return {{
        {GLProgram::VERTEX_ATTRIB_POSITION, positionSize, GL_FLOAT, GL_FALSE, stride,
         byteAt(base, offsetof(Vertex, vertices))},
        {GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, byteAt(base, offsetof(Vertex, colors))},
        {GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride, byteAt(base, offsetof(Vertex, texCoords))},
    }};
}

// Points the attributes; their pointers are offsets into the bound array
// buffer.
void pointAttributes(const VertexAttribute* attributes, size_t count);
// Unbinds the array buffer, then points the attributes at client memory.
void pointAtClientMemory(const VertexAttribute* attributes, size_t count);
// For a vertex-array object being built (bound with GL::bindVAO): switches on
// each attribute's array in it and points it into the bound array buffer.
void recordArrays(const VertexAttribute* attributes, size_t count);

template <size_t N>
void pointAttributes(const std::array<VertexAttribute, N>& attributes)
{
    pointAttributes(attributes.data(), N);
}
template <size_t N>
void pointAtClientMemory(const std::array<VertexAttribute, N>& attributes)
{
    pointAtClientMemory(attributes.data(), N);
}
template <size_t N>
void recordArrays(const std::array<VertexAttribute, N>& attributes)
{
    recordArrays(attributes.data(), N);
}

void drawArrays(GLenum mode, GLint first, GLsizei count);
// Indices from the bound element buffer (`indices` an offset into it), or
// from client memory when none is bound.
void drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);
// Unbinds the element buffer, then draws indices from client memory.
void drawClientElements(GLenum mode, GLsizei count, GLenum type, const void* indices);

// The width of the lines drawn next.
void setLineWidth(GLfloat width);

// A new buffer object's name; 0 when the GL gave none.
GLuint createBuffer();
// Deletes the buffer and sets the name to 0; nothing for 0.
void deleteBuffer(GLuint& buffer);
// 0 unbinds.
void bindArrayBuffer(GLuint buffer);
void bindElementBuffer(GLuint buffer);
// Binds the buffer and gives it `bytes` of storage filled from `data` (left
// undefined for a null `data`); the buffer stays bound.
void uploadArrayBuffer(GLuint buffer, const void* data, size_t bytes, GLenum usage);
void uploadElementBuffer(GLuint buffer, const void* data, size_t bytes, GLenum usage);

} // namespace VertexStreams
} // namespace fw
