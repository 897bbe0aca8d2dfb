// The gl functions that hand GL arrays from tables or read arrays back:
// buffer data, pixels, uniform and attribute vectors, element indices. Each
// works out what GL will read or write from its other arguments and the
// pixel-store state, and raises rather than let GL run past the array it
// was given.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdint>

#include "scripting/lua-bindings/manual/fw/lua_fw_checked_call.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_gl_manual.hpp"

namespace fw::luagl {

using luamanual::lowBits;
using luamanual::raiseFailure;

namespace {

// Formats and types an OpenGL ES 3 context accepts besides those of 2.0, so
// that pixel arrays are sized right whatever context the driver gave.
constexpr GLenum kRed = 0x1903;
constexpr GLenum kRg = 0x8227;
constexpr GLenum kRedInteger = 0x8D94;
constexpr GLenum kRgInteger = 0x8228;
constexpr GLenum kRgbInteger = 0x8D98;
constexpr GLenum kRgbaInteger = 0x8D99;
constexpr GLenum kStencilIndex = 0x1901;
constexpr GLenum kDepthStencil = 0x84F9;
constexpr GLenum kHalfFloat = 0x140B;
constexpr GLenum kUnsignedInt2101010Rev = 0x8368;
constexpr GLenum kUnsignedInt10f11f11fRev = 0x8C3B;
constexpr GLenum kUnsignedInt5999Rev = 0x8C3E;
constexpr GLenum kUnsignedInt248 = 0x84FA;
constexpr GLenum kFloat32UnsignedInt248Rev = 0x8DAD;

// Bytes per pixel; 0 for a pair this table does not know.
uint64_t bytesPerPixel(GLenum format, GLenum type)
{
    switch (type) {
    case GL_UNSIGNED_SHORT_5_6_5:
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_5_5_5_1:
        return 2;
    case kUnsignedInt2101010Rev:
    case kUnsignedInt10f11f11fRev:
    case kUnsignedInt5999Rev:
    case kUnsignedInt248:
        return 4;
    case kFloat32UnsignedInt248Rev:
        return 8;
    default:
        break;
    }
    uint64_t component = 0;
    switch (type) {
    case GL_UNSIGNED_BYTE:
    case GL_BYTE:
        component = 1;
        break;
    case GL_UNSIGNED_SHORT:
    case GL_SHORT:
    case kHalfFloat:
    case GL_HALF_FLOAT_OES:
        component = 2;
        break;
    case GL_UNSIGNED_INT:
    case GL_INT:
    case GL_FLOAT:
        component = 4;
        break;
    default:
        return 0;
    }
    switch (format) {
    case GL_ALPHA:
    case GL_LUMINANCE:
    case GL_DEPTH_COMPONENT:
    case kRed:
    case kRedInteger:
    case kStencilIndex:
        return component;
    case GL_LUMINANCE_ALPHA:
    case kRg:
    case kRgInteger:
    case kDepthStencil:
        return component * 2;
    case GL_RGB:
    case kRgbInteger:
        return component * 3;
    case GL_RGBA:
    case kRgbaInteger:
    case GL_BGRA_EXT:
        return component * 4;
    default:
        return 0;
    }
}

// The bytes GL reads or writes for a width x height image, every row padded
// to the alignment that `alignmentName` holds (the last one too, so a copy
// of whole rows stays inside). False for a pair bytesPerPixel does not know.
bool imageBytes(GLint width, GLint height, GLenum format, GLenum type, GLenum alignmentName, uint64_t* bytes)
{
    *bytes = 0;
    if (width <= 0 || height <= 0) {
        return true;
    }
    const uint64_t pixel = bytesPerPixel(format, type);
    if (pixel == 0) {
        return false;
    }
    GLint alignment = 4;
    glGetIntegerv(alignmentName, &alignment);
    const uint64_t step = alignment > 0 ? static_cast<uint64_t>(alignment) : 1;
    const uint64_t row = static_cast<uint64_t>(width) * pixel;
    *bytes = (row + step - 1) / step * step * static_cast<uint64_t>(height);
    return true;
}

// Refuses a count of elements of `size` bytes each past what one call copies.
bool tooMany(uint64_t count, uint64_t size)
{
    return count > kMaxArrayBytes / size;
}

int refuseTooMany(lua_State* L, const char* name, int argument, uint64_t count)
{
    return refuse(L, name, "argument #%d asks for %llu values; one call copies at most %zu bytes", argument,
                  static_cast<unsigned long long>(count), kMaxArrayBytes);
}

int refuseShort(lua_State* L, const char* name, int argument, uint64_t given, uint64_t needed)
{
    return refuse(L, name, "argument #%d gives %llu values; GL uses %llu", argument,
                  static_cast<unsigned long long>(given), static_cast<unsigned long long>(needed));
}

float asFloat(double value)
{
    return static_cast<float>(value);
}

GLint asInt(double value)
{
    return static_cast<GLint>(lowBits(value));
}

unsigned char asByte(double value)
{
    return static_cast<unsigned char>(lowBits(value));
}

// Elements 1..count of the table at lo, converted; null when the room cannot
// be had. The count is checked against the limit before.
template <class T>
T* readArray(lua_State* L, int lo, uint64_t count, T (*convert)(double))
{
    auto* out = static_cast<T*>(scratch(static_cast<size_t>(count) * sizeof(T)));
    if (out) {
        readTable(L, lo, static_cast<size_t>(count),
                  [out, convert](size_t i, double value) { out[i] = convert(value); });
    }
    return out;
}

// The first `given` values of the table after argument countArg (which holds
// given), converted; null when the call is over: raised because the table
// gives fewer than `needed` values or more than one call copies, or out of
// memory.
template <class T>
const T* readCounted(lua_State* L, const char* name, int countArg, uint64_t given, uint64_t needed,
                     T (*convert)(double))
{
    if (given < needed) {
        refuseShort(L, name, countArg, given, needed);
        return nullptr;
    }
    if (tooMany(given, sizeof(T))) {
        refuseTooMany(L, name, countArg, given);
        return nullptr;
    }
    return readArray<T>(L, countArg + 1, given, convert);
}

// readCounted's values handed to `use`, and the room they took given back;
// 0, the binding's result.
template <class T, class Use>
int passCounted(lua_State* L, const char* name, int countArg, uint64_t given, uint64_t needed, T (*convert)(double),
                Use use)
{
    if (const T* values = readCounted<T>(L, name, countArg, given, needed, convert)) {
        use(values);
        finishScratch();
    }
    return 0;
}

// The count at countArg of floats from the table after it, handed to
// `upload` with its size in bytes; a negative count reaches GL (which refuses
// it) with no data.
template <class Upload>
int uploadFloats(lua_State* L, const char* name, int countArg, Upload upload)
{
    const GLint count = toSigned(lua_tonumber(L, countArg));
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(count) * 4;
    if (count < 0) {
        upload(bytes, nullptr);
        return 0;
    }
    return passCounted<float>(L, name, countArg, static_cast<uint64_t>(count), 0, asFloat,
                              [&](const float* values) { upload(bytes, values); });
}

} // namespace

// ---- Buffer objects --------------------------------------------------------------

// Sizes count in floats.
int bufferData(lua_State* L)
{
    requireArguments(L, 1, "nntn", "#ferror in function 'glBufferData'.");
    const GLenum target = toUnsigned(lua_tonumber(L, 1));
    const GLenum usage = toUnsigned(lua_tonumber(L, 4));
    return uploadFloats(L, "glBufferData", 2, [target, usage](GLsizeiptr bytes, const float* values) {
        glBufferData(target, bytes, values, usage);
    });
}

// The offset counts floats too: an offset of 2 writes from byte 8.
int bufferSubData(lua_State* L)
{
    requireArguments(L, 1, "nnnt", "#ferror in function 'glBufferSubData'.");
    const GLenum target = toUnsigned(lua_tonumber(L, 1));
    const GLintptr offset = static_cast<GLintptr>(toSigned(lua_tonumber(L, 2))) * 4;
    return uploadFloats(L, "glBufferSubData", 3, [target, offset](GLsizeiptr bytes, const float* values) {
        glBufferSubData(target, offset, bytes, values);
    });
}

// ---- Textures -------------------------------------------------------------------------

namespace {

// The pixels of texImage2D and texSubImage2D, handed to `upload`: `size`
// bytes from the table at argument 10, which must cover the image.
template <class Upload>
int passPixels(lua_State* L, const char* name, GLsizei width, GLsizei height, Upload upload)
{
    const GLenum format = toUnsigned(lua_tonumber(L, 7));
    const GLenum type = toUnsigned(lua_tonumber(L, 8));
    const uint64_t size = toUnsigned(lua_tonumber(L, 9));
    uint64_t needed = 0;
    if (!imageBytes(width, height, format, type, GL_UNPACK_ALIGNMENT, &needed)) {
        return refuse(L, name, "format %#x with type %#x: the size of its pixels is not known", format, type);
    }
    return passCounted<unsigned char>(L, name, 9, size, needed, asByte, upload);
}

} // namespace

// A size of 0 hands GL no pixels at all: the texture gets room whose content
// is undefined, the way to make one to render into.
int texImage2D(lua_State* L)
{
    requireArguments(L, 1, "nnnnnnnnnt", "#ferror in function 'glTexImage2D'.");
    const GLsizei width = toSigned(lua_tonumber(L, 4));
    const GLsizei height = toSigned(lua_tonumber(L, 5));
    auto upload = [L, width, height](const unsigned char* pixels) {
        glTexImage2D(toUnsigned(lua_tonumber(L, 1)), toSigned(lua_tonumber(L, 2)), toSigned(lua_tonumber(L, 3)), width,
                     height, toSigned(lua_tonumber(L, 6)), toUnsigned(lua_tonumber(L, 7)),
                     toUnsigned(lua_tonumber(L, 8)), pixels);
    };
    if (toUnsigned(lua_tonumber(L, 9)) == 0) {
        upload(nullptr);
        finishScratch();
        return 0;
    }
    return passPixels(L, "glTexImage2D", width, height, upload);
}

int texSubImage2D(lua_State* L)
{
    requireArguments(L, 1, "nnnnnnnnnt", "#ferror in function 'glTexSubImage2D'.");
    const GLsizei width = toSigned(lua_tonumber(L, 5));
    const GLsizei height = toSigned(lua_tonumber(L, 6));
    return passPixels(L, "glTexSubImage2D", width, height, [L, width, height](const unsigned char* pixels) {
        glTexSubImage2D(toUnsigned(lua_tonumber(L, 1)), toSigned(lua_tonumber(L, 2)), toSigned(lua_tonumber(L, 3)),
                        toSigned(lua_tonumber(L, 4)), width, height, toUnsigned(lua_tonumber(L, 7)),
                        toUnsigned(lua_tonumber(L, 8)), pixels);
    });
}

namespace {

// compressedTexImage2D and compressedTexSubImage2D: GL reads imageSize bytes
// (argument imageAt); the data, handed to `upload`, are the first `count`
// values of the next but one argument's table.
template <class Upload>
int passCompressed(lua_State* L, const char* name, int imageAt, Upload upload)
{
    const GLsizei imageSize = toSigned(lua_tonumber(L, imageAt));
    const uint64_t count = toUnsigned(lua_tonumber(L, imageAt + 1));
    const uint64_t needed = imageSize > 0 ? static_cast<uint64_t>(imageSize) : 0;
    return passCounted<unsigned char>(L, name, imageAt + 1, count, needed, asByte, upload);
}

} // namespace

int compressedTexImage2D(lua_State* L)
{
    requireArguments(L, 1, "nnnnnnnnt", "#ferror in function 'glCompressedTexImage2D'.");
    return passCompressed(L, "glCompressedTexImage2D", 7, [L](const unsigned char* data) {
        glCompressedTexImage2D(toUnsigned(lua_tonumber(L, 1)), toSigned(lua_tonumber(L, 2)),
                               toUnsigned(lua_tonumber(L, 3)), toSigned(lua_tonumber(L, 4)),
                               toSigned(lua_tonumber(L, 5)), toSigned(lua_tonumber(L, 6)), toSigned(lua_tonumber(L, 7)),
                               data);
    });
}

int compressedTexSubImage2D(lua_State* L)
{
    requireArguments(L, 1, "nnnnnnnnnt", "#ferror in function 'glCompressedTexSubImage2D'.");
    return passCompressed(L, "glCompressedTexSubImage2D", 8, [L](const unsigned char* data) {
        glCompressedTexSubImage2D(toUnsigned(lua_tonumber(L, 1)), toSigned(lua_tonumber(L, 2)),
                                  toSigned(lua_tonumber(L, 3)), toSigned(lua_tonumber(L, 4)),
                                  toSigned(lua_tonumber(L, 5)), toSigned(lua_tonumber(L, 6)),
                                  toUnsigned(lua_tonumber(L, 7)), toSigned(lua_tonumber(L, 8)), data);
    });
}

// The bytes GL writes must fit in `size`; the result is a table of size
// numbers, 0 to 255.
int readPixels(lua_State* L)
{
    requireArguments(L, 1, "nnnnnnn", "#ferror in function 'glReadPixels'.");
    const GLsizei width = toSigned(lua_tonumber(L, 3));
    const GLsizei height = toSigned(lua_tonumber(L, 4));
    const GLenum format = toUnsigned(lua_tonumber(L, 5));
    const GLenum type = toUnsigned(lua_tonumber(L, 6));
    const uint64_t size = toUnsigned(lua_tonumber(L, 7));
    uint64_t needed = 0;
    if (!imageBytes(width, height, format, type, GL_PACK_ALIGNMENT, &needed)) {
        return refuse(L, "glReadPixels", "format %#x with type %#x: the size of its pixels is not known", format, type);
    }
    if (size < needed) {
        return refuseShort(L, "glReadPixels", 7, size, needed);
    }
    if (tooMany(size, 1)) {
        return refuseTooMany(L, "glReadPixels", 7, size);
    }
    auto* pixels = static_cast<unsigned char*>(scratch(static_cast<size_t>(size)));
    if (!pixels) {
        return 0;
    }
    glReadPixels(toSigned(lua_tonumber(L, 1)), toSigned(lua_tonumber(L, 2)), width, height, format, type, pixels);
    lua_createtable(L, static_cast<int>(size), 0);
    for (uint64_t i = 0; i < size; ++i) {
        lua_pushnumber(L, pixels[i]);
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    finishScratch();
    return 1;
}

// ---- Uniforms and attributes -------------------------------------------------------------

namespace {

using UniformFloats = void (*)(GLint, GLsizei, const GLfloat*);
using UniformInts = void (*)(GLint, GLsizei, const GLint*);

// uniformNfv and uniformNiv (location, count, n, values): GL reads count
// vectors of `width` values from the first n of the table.
template <class T, class Call>
int uniformVector(lua_State* L, const char* name, const char* failure, Call call, int width, T (*convert)(double))
{
    requireArguments(L, 1, "nnnt", failure);
    const GLint location = toSigned(lua_tonumber(L, 1));
    const GLsizei count = toSigned(lua_tonumber(L, 2));
    const uint64_t given = toUnsigned(lua_tonumber(L, 3));
    const uint64_t needed = count > 0 ? static_cast<uint64_t>(count) * static_cast<uint64_t>(width) : 0;
    return passCounted<T>(L, name, 3, given, needed, convert, [&](const T* values) { call(location, count, values); });
}

// uniformMatrixNfv (location, transpose, n, values): always one matrix of
// width x width values. The 4 x 4 form takes its transpose as a boolean, the
// others as a number.
int uniformMatrix(lua_State* L, const char* name, const char* failure,
                  void (*call)(GLint, GLsizei, GLboolean, const GLfloat*), int width, const char* kinds)
{
    requireArguments(L, 1, kinds, failure);
    const GLint location = toSigned(lua_tonumber(L, 1));
    const GLboolean transpose =
        lua_isboolean(L, 2) ? (lua_toboolean(L, 2) ? GL_TRUE : GL_FALSE) : luamanual::toBooleanByte(lua_tonumber(L, 2));
    const uint64_t given = toUnsigned(lua_tonumber(L, 3));
    const uint64_t needed = static_cast<uint64_t>(width) * static_cast<uint64_t>(width);
    return passCounted<float>(L, name, 3, given, needed, asFloat,
                              [&](const float* values) { call(location, 1, transpose, values); });
}

// vertexAttribNfv (index, n, values): GL reads `width` values.
int vertexAttribVector(lua_State* L, const char* name, const char* failure, void (*call)(GLuint, const GLfloat*),
                       int width)
{
    requireArguments(L, 1, "nnt", failure);
    const auto index = static_cast<GLuint>(toSigned(lua_tonumber(L, 1)));
    const uint64_t given = toUnsigned(lua_tonumber(L, 2));
    return passCounted<float>(L, name, 2, given, static_cast<uint64_t>(width), asFloat,
                              [&](const float* values) { call(index, values); });
}

} // namespace

// One binding of the sized rules above: the routine gets the GL function's
// name, its failure text and the function, then the rest of the arguments.
#define FW_GL_SIZED(luaName, glName, routine, ...)                                                                     \
    int luaName(lua_State* L)                                                                                          \
    {                                                                                                                  \
        return routine(L, #glName, "#ferror in function '" #glName "'.", &glName, __VA_ARGS__);                        \
    }

FW_GL_SIZED(uniform1fv, glUniform1fv, uniformVector<float>, 1, asFloat)
FW_GL_SIZED(uniform2fv, glUniform2fv, uniformVector<float>, 2, asFloat)
FW_GL_SIZED(uniform3fv, glUniform3fv, uniformVector<float>, 3, asFloat)
FW_GL_SIZED(uniform4fv, glUniform4fv, uniformVector<float>, 4, asFloat)
FW_GL_SIZED(uniform1iv, glUniform1iv, uniformVector<GLint>, 1, asInt)
FW_GL_SIZED(uniform2iv, glUniform2iv, uniformVector<GLint>, 2, asInt)
FW_GL_SIZED(uniform3iv, glUniform3iv, uniformVector<GLint>, 3, asInt)
FW_GL_SIZED(uniform4iv, glUniform4iv, uniformVector<GLint>, 4, asInt)
FW_GL_SIZED(uniformMatrix2fv, glUniformMatrix2fv, uniformMatrix, 2, "nnnt")
FW_GL_SIZED(uniformMatrix3fv, glUniformMatrix3fv, uniformMatrix, 3, "nnnt")
FW_GL_SIZED(uniformMatrix4fv, glUniformMatrix4fv, uniformMatrix, 4, "nbnt")
FW_GL_SIZED(vertexAttrib1fv, glVertexAttrib1fv, vertexAttribVector, 1)
FW_GL_SIZED(vertexAttrib2fv, glVertexAttrib2fv, vertexAttribVector, 2)
FW_GL_SIZED(vertexAttrib3fv, glVertexAttrib3fv, vertexAttribVector, 3)
FW_GL_SIZED(vertexAttrib4fv, glVertexAttrib4fv, vertexAttribVector, 4)

#undef FW_GL_SIZED

// ---- Indexed drawing ----------------------------------------------------------------------

// drawElements(mode, count, type, size, indices): a size of 0 draws from the
// bound element array buffer, which must be there and hold count indices; a
// size above 0 hands GL `size` indices from the table, which must cover the
// count (an element array buffer bound meanwhile is set aside for the call, as
// GL would otherwise take the indices' address as an offset into it). An
// index type GL does not know draws nothing.
int drawElements(lua_State* L)
{
    requireArguments(L, 1, "nnnnT", "#ferror in function 'glDrawElements'.");
    const GLenum mode = toUnsigned(lua_tonumber(L, 1));
    const GLsizei count = toSigned(lua_tonumber(L, 2));
    const GLenum type = toUnsigned(lua_tonumber(L, 3));
    const uint64_t size = toUnsigned(lua_tonumber(L, 4));
    uint64_t width = 0;
    switch (type) {
    case GL_UNSIGNED_BYTE:
        width = 1;
        break;
    case GL_UNSIGNED_SHORT:
        width = 2;
        break;
    case GL_UNSIGNED_INT:
        width = 4;
        break;
    default:
        return 0;
    }
    const uint64_t needed = count > 0 ? static_cast<uint64_t>(count) : 0;
    int attribute = 0;
    GLint elementBuffer = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);

    if (size == 0) {
        if (elementBuffer == 0) {
            return refuse(L, "glDrawElements", "no buffer object is bound to GL_ELEMENT_ARRAY_BUFFER");
        }
        GLint bytes = 0;
        glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
        if (needed * width > static_cast<uint64_t>(bytes > 0 ? bytes : 0)) {
            return refuse(L, "glDrawElements", "the element array buffer holds %d bytes; %llu indices need %llu", bytes,
                          static_cast<unsigned long long>(needed), static_cast<unsigned long long>(needed * width));
        }
        if (needed > 0 && drawReadsClientMemory(&attribute)) {
            return refuse(L, "glDrawElements", "vertex attribute array %d is enabled with no buffer object bound to it",
                          attribute);
        }
        glDrawElements(mode, count, type, nullptr);
        return 0;
    }

    if (!lua_istable(L, 5)) {
        tolua_Error err;
        err.index = 5;
        err.array = 0;
        err.type = "table";
        return raiseFailure(L, "#ferror in function 'glDrawElements'.", &err);
    }
    if (size < needed) {
        return refuseShort(L, "glDrawElements", 4, size, needed);
    }
    if (tooMany(size, width)) {
        return refuseTooMany(L, "glDrawElements", 4, size);
    }
    if (needed > 0 && drawReadsClientMemory(&attribute)) {
        return refuse(L, "glDrawElements", "vertex attribute array %d is enabled with no buffer object bound to it",
                      attribute);
    }
    auto* indices = static_cast<unsigned char*>(scratch(static_cast<size_t>(size * width)));
    if (!indices) {
        return 0;
    }
    readTable(L, 5, static_cast<size_t>(size), [indices, width](size_t i, double value) {
        const uint32_t index = lowBits(value);
        if (width == 1) {
            indices[i] = static_cast<uint8_t>(index);
        } else if (width == 2) {
            reinterpret_cast<uint16_t*>(indices)[i] = static_cast<uint16_t>(index);
        } else {
            reinterpret_cast<uint32_t*>(indices)[i] = index;
        }
    });
    if (elementBuffer != 0) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    glDrawElements(mode, count, type, indices);
    if (elementBuffer != 0) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(elementBuffer));
    }
    finishScratch();
    return 0;
}

} // namespace fw::luagl
