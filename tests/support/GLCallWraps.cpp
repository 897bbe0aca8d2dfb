// The recorder's wrappers for the fixed-function state, buffer, draw and
// texture upload calls that render states, vertex buffers, the renderer, the
// textures and the glyph atlases make.
#include <GLES2/gl2.h>

#include <cstdint>
#include <utility>

#include "GLCallRecorder.h"
#include "GLCallWrap.h"

namespace {

// Bytes per pixel of an upload's format and type; 1 for formats not listed.
size_t pixelSize(GLenum format, GLenum type)
{
    if (type == GL_UNSIGNED_SHORT_5_6_5 || type == GL_UNSIGNED_SHORT_4_4_4_4 || type == GL_UNSIGNED_SHORT_5_5_5_1) {
        return 2;
    }
    switch (format) {
    case GL_LUMINANCE_ALPHA:
        return 2;
    case GL_RGB:
        return 3;
    case GL_RGBA:
        return 4;
    default:
        return 1;
    }
}

long long address(const void* pointer)
{
    return static_cast<long long>(reinterpret_cast<intptr_t>(pointer));
}

} // namespace

extern "C" {

FW_GL_WRAP(glDepthMask, (GLboolean flag), (flag), {flag})

FW_GL_WRAP(glDepthFunc, (GLenum func), (func), {func})

FW_GL_WRAP(glCullFace, (GLenum mode), (mode), {mode})

FW_GL_WRAP(glFrontFace, (GLenum mode), (mode), {mode})

FW_GL_WRAP(glBindBuffer, (GLenum target, GLuint buffer), (target, buffer), {target, buffer})

// ints: target, size in bytes, whether data was given, usage.
FW_GL_WRAP(glBufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage), (target, size, data, usage),
           {target, static_cast<long long>(size), data != nullptr ? 1 : 0, usage})

// ints: target, byte offset, size in bytes.
FW_GL_WRAP(glBufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data),
           (target, offset, size, data), {target, static_cast<long long>(offset), static_cast<long long>(size)})

// ints: mode, count, type, byte offset.
FW_GL_WRAP(glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices), (mode, count, type, indices),
           {mode, count, type, address(indices)})

FW_GL_WRAP(glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count), {mode, first, count})

// ints: target, level, internal format, width, height, format, type.
FW_GL_WRAP(glTexImage2D,
           (GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
            GLenum format, GLenum type, const void* pixels),
           (target, level, internalFormat, width, height, border, format, type, pixels),
           {target, level, internalFormat, width, height, format, type})

// ints: target, level, x, y, width, height, format, type; the pixels are
// kept as bytes.
void glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                     GLenum type, const void* pixels)
{
    std::vector<unsigned char> bytes;
    if (pixels && width > 0 && height > 0) {
        const auto* first = static_cast<const unsigned char*>(pixels);
        bytes.assign(first, first + static_cast<size_t>(width) * static_cast<size_t>(height) * pixelSize(format, type));
    }
    fw::test::GLCallRecorder::add(fw::test::GLCall{
        "glTexSubImage2D", {target, level, x, y, width, height, format, type}, {}, {}, std::move(bytes)});
    FW_GL_REAL(glTexSubImage2D)(target, level, x, y, width, height, format, type, pixels);
}

// Only recorded: the GL here has none of the compressed formats the engine
// ships. ints: target, level, internal format, width, height, size in bytes.
void glCompressedTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLsizei width, GLsizei height,
                            GLint /*border*/, GLsizei imageSize, const void* /*data*/)
{
    fw::test::recordGLCall("glCompressedTexImage2D", {target, level, internalFormat, width, height, imageSize});
}

FW_GL_WRAP(glPixelStorei, (GLenum name, GLint value), (name, value), {name, value})

// ints: target, parameter name, value.
FW_GL_WRAP(glTexParameteri, (GLenum target, GLenum name, GLint value), (target, name, value), {target, name, value})

} // extern "C"
