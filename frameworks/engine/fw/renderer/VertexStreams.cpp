/*
 * Passes attribute arrays, draws and buffer uploads straight to GL, keeping no state of its own.
 * What a call does therefore depends on the current bindings: bind or upload the buffer first,
 * then point the attributes, then draw. The client-memory variants clear the relevant binding
 * themselves, and no function here restores an earlier one.
 */
#include "renderer/VertexStreams.h"

namespace fw::VertexStreams {

void pointAttributes(const VertexAttribute* attributes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const VertexAttribute& a = attributes[i];
        glVertexAttribPointer(a.index, a.size, a.type, a.normalized, a.stride, a.pointer);
    }
}

void pointAtClientMemory(const VertexAttribute* attributes, size_t count)
{
    // While an array buffer is bound, GL reads each pointer as an offset into it, so client
    // addresses need binding 0.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    pointAttributes(attributes, count);
}

void recordArrays(const VertexAttribute* attributes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const VertexAttribute& a = attributes[i];
        glEnableVertexAttribArray(a.index);
        // The vertex-array object stores the array buffer bound now along with the pointer, so the
        // buffer must be bound before recording; binding another one later does not change the
        // recorded arrays.
        glVertexAttribPointer(a.index, a.size, a.type, a.normalized, a.stride, a.pointer);
    }
}

void drawArrays(GLenum mode, GLint first, GLsizei count)
{
    glDrawArrays(mode, first, count);
}

void drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    glDrawElements(mode, count, type, indices);
}

void drawClientElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    // This binding is part of the current vertex-array object, so calling this with one bound
    // removes the index buffer recorded in it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDrawElements(mode, count, type, indices);
}

void setLineWidth(GLfloat width)
{
    glLineWidth(width);
}

GLuint createBuffer()
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    return buffer;
}

void deleteBuffer(GLuint& buffer)
{
    if (buffer != 0) {
        // The name is taken by reference and zeroed after deletion, so a second call does nothing.
        glDeleteBuffers(1, &buffer);
        buffer = 0;
    }
}

void bindArrayBuffer(GLuint buffer)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
}

void bindElementBuffer(GLuint buffer)
{
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
}

void uploadArrayBuffer(GLuint buffer, const void* data, size_t bytes, GLenum usage)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // This replaces the buffer's whole storage, so the size may differ from one upload to the
    // next, and nothing of the former contents survives.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, usage);
}

void uploadElementBuffer(GLuint buffer, const void* data, size_t bytes, GLenum usage)
{
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, usage);
}

} // namespace fw::VertexStreams
