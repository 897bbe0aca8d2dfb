// The recorder's wrappers for the fixed-function state, buffer, draw and
// texture upload calls that render states, vertex buffers, the renderer, the
// textures and the glyph atlases make.
#include <GLES2/gl2.h>

#include <cstdint>
#include <utility>

#include "GLCallRecorder.h"

namespace {

void note(const char* name, std::vector<long long> ints, std::vector<unsigned char> bytes = {})
{
    fw::test::GLCallRecorder::add(fw::test::GLCall{name, std::move(ints), {}, {}, std::move(bytes)});
}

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

void __real_glDepthMask(GLboolean);
void __real_glDepthFunc(GLenum);
void __real_glCullFace(GLenum);
void __real_glFrontFace(GLenum);
void __real_glBindBuffer(GLenum, GLuint);
void __real_glBufferData(GLenum, GLsizeiptr, const void*, GLenum);
void __real_glBufferSubData(GLenum, GLintptr, GLsizeiptr, const void*);
void __real_glDrawElements(GLenum, GLsizei, GLenum, const void*);
void __real_glDrawArrays(GLenum, GLint, GLsizei);
void __real_glTexImage2D(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);
void __real_glTexSubImage2D(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*);
void __real_glPixelStorei(GLenum, GLint);

void __wrap_glDepthMask(GLboolean flag)
{
    note("glDepthMask", {flag});
    __real_glDepthMask(flag);
}

void __wrap_glDepthFunc(GLenum func)
{
    note("glDepthFunc", {func});
    __real_glDepthFunc(func);
}

void __wrap_glCullFace(GLenum mode)
{
    note("glCullFace", {mode});
    __real_glCullFace(mode);
}

void __wrap_glFrontFace(GLenum mode)
{
    note("glFrontFace", {mode});
    __real_glFrontFace(mode);
}

void __wrap_glBindBuffer(GLenum target, GLuint buffer)
{
    note("glBindBuffer", {target, buffer});
    __real_glBindBuffer(target, buffer);
}

// ints: target, size in bytes, whether data was given, usage.
void __wrap_glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    note("glBufferData", {target, static_cast<long long>(size), data != nullptr ? 1 : 0, usage});
    __real_glBufferData(target, size, data, usage);
}

// ints: target, byte offset, size in bytes.
void __wrap_glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
{
    note("glBufferSubData", {target, static_cast<long long>(offset), static_cast<long long>(size)});
    __real_glBufferSubData(target, offset, size, data);
}

// ints: mode, count, type, byte offset.
void __wrap_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    note("glDrawElements", {mode, count, type, address(indices)});
    __real_glDrawElements(mode, count, type, indices);
}

void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    note("glDrawArrays", {mode, first, count});
    __real_glDrawArrays(mode, first, count);
}

// ints: target, level, internal format, width, height, format, type.
void __wrap_glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                         GLenum format, GLenum type, const void* pixels)
{
    note("glTexImage2D", {target, level, internalFormat, width, height, format, type});
    __real_glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
}

// ints: target, level, x, y, width, height, format, type; the pixels are
// kept as bytes.
void __wrap_glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                            GLenum type, const void* pixels)
{
    std::vector<unsigned char> bytes;
    if (pixels && width > 0 && height > 0) {
        const auto* first = static_cast<const unsigned char*>(pixels);
        bytes.assign(first, first + static_cast<size_t>(width) * static_cast<size_t>(height) * pixelSize(format, type));
    }
    note("glTexSubImage2D", {target, level, x, y, width, height, format, type}, std::move(bytes));
    __real_glTexSubImage2D(target, level, x, y, width, height, format, type, pixels);
}

// Only recorded: the GL here has none of the compressed formats the engine
// ships. ints: target, level, internal format, width, height, size in bytes.
void __wrap_glCompressedTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLsizei width, GLsizei height,
                                   GLint /*border*/, GLsizei imageSize, const void* /*data*/)
{
    note("glCompressedTexImage2D", {target, level, internalFormat, width, height, imageSize});
}

void __wrap_glPixelStorei(GLenum name, GLint value)
{
    note("glPixelStorei", {name, value});
    __real_glPixelStorei(name, value);
}

} // extern "C"
