// The gl table's registration, its common rule (numbers in, one GL call,
// nothing or one value out) and the functions that name, bind and draw.
#include "scripting/lua-bindings/manual/fw/lua_fw_gl_manual.hpp"

#include <GLES2/gl2.h>

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "renderer/GLStateCache.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_checked_call.hpp"

namespace fw::luagl {

using luamanual::raiseFailure;

// ---- Scratch room for arrays ---------------------------------------------------

namespace {
// The most room, 1048576 bytes, that one thread's scratch vector may still hold after
// finishScratch; anything larger is given back.
constexpr size_t kKeptScratchBytes = size_t{1} << 20;
// One buffer per thread, shared by all calls to scratch on that thread. It grows to the largest
// request so far, so later small arrays need no new allocation.
thread_local std::vector<unsigned char> t_scratch;
} // namespace

// Hands out the thread's one buffer, so a pointer from an earlier call must not be used after the
// next one: growing may move the storage, and the start is zeroed again in any case. The caller
// doesn't own the memory and must not free it. A null result means that the request was over
// kMaxArrayBytes or that the allocation failed, so callers have to test for it.
void* scratch(size_t bytes)
{
    if (bytes > kMaxArrayBytes) {
        return nullptr;
    }
    // One byte at least, so an empty array is still a pointer GL may hold.
    const size_t size = bytes == 0 ? 1 : bytes;
    try {
        // The vector is grown but not shrunk here, so its size is the largest request yet and can
        // exceed what this caller asked for.
        if (t_scratch.size() < size) {
            t_scratch.resize(size);
        }
    } catch (const std::bad_alloc&) {
        // Turned into a null result here, so that running out of memory doesn't leave as a C++
        // exception through the Lua C function that asked for the room.
        return nullptr;
    }
    // Wipes what the previous user left, but only in the part asked for: after a 4096 byte
    // request, one of 100 bytes clears the first 100 and leaves the rest as it was. Nothing past
    // the requested size may be taken as zero.
    std::memset(t_scratch.data(), 0, size);
    return t_scratch.data();
}

// To be called once the caller is done with the pointer from scratch, since the memory behind it
// may be gone afterwards. A buffer of up to 1 MiB stays for the next call.
void finishScratch()
{
    if (t_scratch.capacity() > kKeptScratchBytes) {
        // Swapping with an empty temporary releases the memory when the temporary dies; clear()
        // would only set the size to 0 and keep the capacity.
        std::vector<unsigned char>().swap(t_scratch);
    }
}

namespace {

// Whether the enabled array at `location` has no buffer object behind it.
bool clientArrayAt(GLint location)
{
    // Starts at 0, so a query that GL rejects, for instance because the location is out of range,
    // counts as not enabled. A disabled array feeds the shader a constant value and reads no
    // memory, which settles the answer early.
    GLint enabled = 0;
    glGetVertexAttribiv(static_cast<GLuint>(location), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    if (!enabled) {
        return false;
    }
    // This is the buffer recorded for the attribute when its pointer was last set, not the one
    // bound to GL_ARRAY_BUFFER now. The two can differ.
    GLint buffer = 0;
    glGetVertexAttribiv(static_cast<GLuint>(location), GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
    return buffer == 0;
}

} // namespace

// Only the arrays the program in use reads are fetched: the engine leaves
// arrays of its own drawing enabled over client memory, and a program that
// does not read them draws safely beside them.
bool drawReadsClientMemory(int* attribute)
{
    // With no program in use there are no attributes to look through, so the answer is false, and
    // as with every false result `attribute` is left unwritten.
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    if (program == 0) {
        return false;
    }
    const auto name = static_cast<GLuint>(program);
    GLint count = 0;
    GLint maxLength = 0;
    glGetProgramiv(name, GL_ACTIVE_ATTRIBUTES, &count);
    // The length that GL reports includes the terminating zero, so a buffer of exactly maxLength
    // chars holds any active attribute's name. The fixed array serves up to 128 and the vector
    // takes over from 129.
    glGetProgramiv(name, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &maxLength);
    // Attribute names are short; a longer one gets room of its own.
    char fixed[128];
    std::vector<char> grown;
    char* text = fixed;
    GLsizei room = sizeof(fixed);
    if (maxLength > room) {
        grown.resize(static_cast<size_t>(maxLength));
        text = grown.data();
        room = maxLength;
    }
    for (GLint i = 0; i < count; ++i) {
        GLsizei written = 0;
        GLint size = 0;
        GLenum type = 0;
        // The buffer is reused for each attribute. Emptying it first keeps a failed query from
        // leaving the previous attribute's name to be looked up a second time.
        text[0] = 0;
        glGetActiveAttrib(name, static_cast<GLuint>(i), room, &written, &size, &type, text);
        // Guarantees a terminator inside the buffer, whatever the query wrote, before the text is
        // passed on as a C string.
        text[room - 1] = 0;
        // The loop index numbers the active attributes and is not their location, so the location
        // has to be asked for by name. Built-in attributes have none and give -1; no array can be
        // behind them, so they are skipped.
        const GLint location = glGetAttribLocation(name, text);
        if (location < 0) {
            continue;
        }
        // A matrix takes one location per column.
        const GLint columns = type == GL_FLOAT_MAT4 ? 4 : type == GL_FLOAT_MAT3 ? 3 : type == GL_FLOAT_MAT2 ? 2 : 1;
        // Walks each location the attribute occupies. A GL_FLOAT_MAT4 of size 1 at location 2
        // checks 2, 3, 4 and 5, and the first one found over client memory is reported. A size of
        // 0, as left by a failed query, still checks one element.
        for (GLint column = 0; column < columns * (size > 0 ? size : 1); ++column) {
            if (clientArrayAt(location + column)) {
                *attribute = location + column;
                return true;
            }
        }
    }
    return false;
}

namespace {

// ---- The common rule -------------------------------------------------------------
// Each parameter's number is narrowed by the parameter's GL type: GLenum,
// GLbitfield and GLuint unsigned, GLint and GLsizei signed, GLboolean the low
// byte, GLfloat and GLclampf a float.

template <class P>
P narrow(double value);
// GLenum, GLbitfield and GLuint are names for the same C++ type, so this one specialization serves
// all three; likewise the GLint one also serves GLsizei, and the GLfloat one GLclampf. A parameter
// type without a specialization fails at link time, because the primary template has no body.
template <>
GLuint narrow<GLuint>(double value)
{
    return toUnsigned(value);
}
template <>
GLint narrow<GLint>(double value)
{
    return toSigned(value);
}
template <>
GLboolean narrow<GLboolean>(double value)
{
    return luamanual::toBooleanByte(value);
}
template <>
GLfloat narrow<GLfloat>(double value)
{
    return static_cast<GLfloat>(value);
}

// GL's two boolean values become a real Lua boolean. That matters to scripts because the number 0
// counts as true in Lua, so a pushed 0 would make isBuffer and its like look successful in an
// `if`.
void pushResult(lua_State* L, GLboolean value)
{
    lua_pushboolean(L, value != GL_FALSE);
}
// Takes GLenum and GLuint results, such as those of getError and createShader. A GL function
// returning GLint would match neither overload better than the other and would not compile under
// the common rule, which is one reason getAttribLocation is written out by hand.
void pushResult(lua_State* L, GLuint value)
{
    lua_pushnumber(L, value);
}

template <class R, class... A, size_t... I>
int callWith(lua_State* L, R (*fn)(A...), std::index_sequence<I...>)
{
    // Has to be decided at compile time: for a void function the other branch would pass a void
    // expression to pushResult and not compile. The returned 0 or 1 tells Lua how many results lie
    // on the stack.
    if constexpr (std::is_void<R>::value) {
        fn(narrow<A>(lua_tonumber(L, static_cast<int>(I) + 1))...);
        return 0;
    } else {
        pushResult(L, fn(narrow<A>(lua_tonumber(L, static_cast<int>(I) + 1))...));
        return 1;
    }
}

// Both the number of arguments and their types are deduced from the GL function's own signature,
// so a binding can't drift from the call it makes. All arguments are checked before the first is
// read, and GL isn't reached if one is wrong.
template <class R, class... A>
int callNumbers(lua_State* L, R (*fn)(A...), const char* failure)
{
    tolua_Error err;
    int lo = 1;
    for (; lo <= static_cast<int>(sizeof...(A)); ++lo) {
        // The 0 says that the argument has no default, so a missing one fails like a wrong one.
        // Lua's own number test applies here, which also accepts a string that converts to a
        // number, such as "12".
        if (!tolua_isnumber(L, lo, 0, &err)) {
            return raiseFailure(L, failure, &err);
        }
    }
    // After the loop `lo` is one past the last parameter, and nothing may be there: blendFunc
    // takes two numbers, so a third argument at index 3 is refused. For a function without
    // parameters, such as finish, the loop doesn't run and index 1 must be empty.
    if (!tolua_isnoobj(L, lo, &err)) {
        return raiseFailure(L, failure, &err);
    }
    return callWith(L, fn, std::index_sequence_for<A...>{});
}

// Defines a whole Lua function from one GL entry point. The GL name is also pasted into the
// failure text, so FW_GL_COMMON(clear, glClear) reports "#ferror in function 'glClear'.".
#define FW_GL_COMMON(luaName, glName)                                                                                  \
    int luaName(lua_State* L)                                                                                          \
    {                                                                                                                  \
        return callNumbers(L, &glName, "#ferror in function '" #glName "'.");                                          \
    }

// The state the engine's GL state cache keeps a record of (program, textures,
// blending, attribute arrays): a script's call changes it behind the cache's
// back, so the cache forgets its record and the engine's next request of that
// kind reaches the GL again instead of being skipped as already in place.
void useProgramRaw(GLuint program)
{
    glUseProgram(program);
    GL::forgetState();
}
// GL is free to hand a deleted program's number out again. A record kept past the deletion could
// then match a new program and make the engine skip a glUseProgram that it needs.
void deleteProgramRaw(GLuint program)
{
    glDeleteProgram(program);
    GL::forgetState();
}
// Texture bindings belong to the active unit, so changing the unit also changes where the engine's
// next bind would land.
void activeTextureRaw(GLenum unit)
{
    glActiveTexture(unit);
    GL::forgetState();
}
void bindTextureRaw(GLenum target, GLuint texture)
{
    glBindTexture(target, texture);
    GL::forgetState();
}
void blendFuncRaw(GLenum sfactor, GLenum dfactor)
{
    glBlendFunc(sfactor, dfactor);
    GL::forgetState();
}
void blendFuncSeparateRaw(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha)
{
    glBlendFuncSeparate(srcRGB, dstRGB, srcAlpha, dstAlpha);
    GL::forgetState();
}
void enableRaw(GLenum cap)
{
    glEnable(cap);
    // Of the capabilities a script can switch, only blending is among the kinds of state listed
    // above, so the others, such as GL_DEPTH_TEST, leave the cache's record in place. disableRaw
    // has to keep the same condition.
    if (cap == GL_BLEND) {
        GL::forgetState();
    }
}
void disableRaw(GLenum cap)
{
    glDisable(cap);
    if (cap == GL_BLEND) {
        GL::forgetState();
    }
}
void enableVertexAttribArrayRaw(GLuint index)
{
    glEnableVertexAttribArray(index);
    GL::forgetState();
}
void disableVertexAttribArrayRaw(GLuint index)
{
    glDisableVertexAttribArray(index);
    GL::forgetState();
}

// A function of the common rule whose GL call goes through one of the above.
#define FW_GL_COMMON_AS(luaName, function, glName)                                                                     \
    int luaName(lua_State* L)                                                                                          \
    {                                                                                                                  \
        return callNumbers(L, &function, "#ferror in function '" #glName "'.");                                        \
    }

// Each line below defines one function, and its arguments and result follow from the GL signature.
// A function that changes state the cache records must use the _AS form with a wrapper, or the
// engine may skip a call it needs. A new function also needs an entry in kFunctions, and the count
// asserted after that table has to be raised.
FW_GL_COMMON_AS(activeTexture, activeTextureRaw, glActiveTexture)
FW_GL_COMMON(attachShader, glAttachShader)
FW_GL_COMMON(bindBuffer, glBindBuffer)
FW_GL_COMMON(bindFramebuffer, glBindFramebuffer)
FW_GL_COMMON(bindRenderbuffer, glBindRenderbuffer)
FW_GL_COMMON_AS(bindTexture, bindTextureRaw, glBindTexture)
FW_GL_COMMON(blendColor, glBlendColor)
FW_GL_COMMON(blendEquation, glBlendEquation)
FW_GL_COMMON(blendEquationSeparate, glBlendEquationSeparate)
FW_GL_COMMON_AS(blendFunc, blendFuncRaw, glBlendFunc)
FW_GL_COMMON_AS(blendFuncSeparate, blendFuncSeparateRaw, glBlendFuncSeparate)
FW_GL_COMMON(checkFramebufferStatus, glCheckFramebufferStatus)
FW_GL_COMMON(clear, glClear)
FW_GL_COMMON(clearColor, glClearColor)
FW_GL_COMMON(clearDepthf, glClearDepthf)
FW_GL_COMMON(colorMask, glColorMask)
FW_GL_COMMON(compileShader, glCompileShader)
FW_GL_COMMON(copyTexImage2D, glCopyTexImage2D)
FW_GL_COMMON(copyTexSubImage2D, glCopyTexSubImage2D)
FW_GL_COMMON(createProgram, glCreateProgram)
FW_GL_COMMON(createShader, glCreateShader)
FW_GL_COMMON(cullFace, glCullFace)
FW_GL_COMMON_AS(deleteProgram, deleteProgramRaw, glDeleteProgram)
FW_GL_COMMON(deleteShader, glDeleteShader)
FW_GL_COMMON(depthFunc, glDepthFunc)
FW_GL_COMMON(depthMask, glDepthMask)
FW_GL_COMMON(depthRangef, glDepthRangef)
FW_GL_COMMON(detachShader, glDetachShader)
FW_GL_COMMON_AS(disable, disableRaw, glDisable)
FW_GL_COMMON_AS(disableVertexAttribArray, disableVertexAttribArrayRaw, glDisableVertexAttribArray)
FW_GL_COMMON_AS(enable, enableRaw, glEnable)
FW_GL_COMMON_AS(enableVertexAttribArray, enableVertexAttribArrayRaw, glEnableVertexAttribArray)
FW_GL_COMMON(finish, glFinish)
FW_GL_COMMON(flush, glFlush)
FW_GL_COMMON(framebufferRenderbuffer, glFramebufferRenderbuffer)
FW_GL_COMMON(framebufferTexture2D, glFramebufferTexture2D)
FW_GL_COMMON(frontFace, glFrontFace)
FW_GL_COMMON(generateMipmap, glGenerateMipmap)
FW_GL_COMMON(getError, glGetError)
FW_GL_COMMON(hint, glHint)
FW_GL_COMMON(isBuffer, glIsBuffer)
FW_GL_COMMON(isEnabled, glIsEnabled)
FW_GL_COMMON(isFramebuffer, glIsFramebuffer)
FW_GL_COMMON(isProgram, glIsProgram)
FW_GL_COMMON(isRenderbuffer, glIsRenderbuffer)
FW_GL_COMMON(isShader, glIsShader)
FW_GL_COMMON(isTexture, glIsTexture)
FW_GL_COMMON(lineWidth, glLineWidth)
FW_GL_COMMON(linkProgram, glLinkProgram)
FW_GL_COMMON(polygonOffset, glPolygonOffset)
FW_GL_COMMON(releaseShaderCompiler, glReleaseShaderCompiler)
FW_GL_COMMON(renderbufferStorage, glRenderbufferStorage)
FW_GL_COMMON(sampleCoverage, glSampleCoverage)
FW_GL_COMMON(scissor, glScissor)
FW_GL_COMMON(stencilFunc, glStencilFunc)
FW_GL_COMMON(stencilFuncSeparate, glStencilFuncSeparate)
FW_GL_COMMON(stencilMask, glStencilMask)
FW_GL_COMMON(stencilMaskSeparate, glStencilMaskSeparate)
FW_GL_COMMON(stencilOp, glStencilOp)
FW_GL_COMMON(stencilOpSeparate, glStencilOpSeparate)
FW_GL_COMMON(texParameterf, glTexParameterf)
FW_GL_COMMON(texParameteri, glTexParameteri)
FW_GL_COMMON(uniform1f, glUniform1f)
FW_GL_COMMON(uniform1i, glUniform1i)
FW_GL_COMMON(uniform2f, glUniform2f)
FW_GL_COMMON(uniform2i, glUniform2i)
FW_GL_COMMON(uniform3f, glUniform3f)
FW_GL_COMMON(uniform3i, glUniform3i)
FW_GL_COMMON(uniform4f, glUniform4f)
FW_GL_COMMON(uniform4i, glUniform4i)
FW_GL_COMMON_AS(useProgram, useProgramRaw, glUseProgram)
FW_GL_COMMON(validateProgram, glValidateProgram)
FW_GL_COMMON(vertexAttrib1f, glVertexAttrib1f)
FW_GL_COMMON(vertexAttrib2f, glVertexAttrib2f)
FW_GL_COMMON(vertexAttrib3f, glVertexAttrib3f)
FW_GL_COMMON(vertexAttrib4f, glVertexAttrib4f)
FW_GL_COMMON(viewport, glViewport)

#undef FW_GL_COMMON
#undef FW_GL_COMMON_AS

// ---- Objects made and deleted one at a time ------------------------------------

void deleteTexturesRaw(GLsizei count, const GLuint* textures)
{
    // Has the signature of glDeleteTextures itself, so that deleteOne can take it as a
    // DeleteFunction in place of the GL call.
    glDeleteTextures(count, textures);
    GL::forgetState();
}

using GenFunction = void (*)(GLsizei, GLuint*);
using DeleteFunction = void (*)(GLsizei, const GLuint*);

// `kinds` are the arguments taken: none for buffers and textures, one unused
// number for frame and render buffers.
int generateOne(lua_State* L, GenFunction gen, const char* kinds, const char* failure)
{
    // The result isn't looked at, so the code after it counts on requireArguments not returning
    // when the arguments don't fit `kinds`. The same holds for each function below that starts
    // this way.
    requireArguments(L, 1, kinds, failure);
    // Stays 0 if GL can't make a name, so the script then gets 0, which is not a name GL
    // generates.
    GLuint name = 0;
    gen(1, &name);
    lua_pushnumber(L, name);
    return 1;
}

// Takes exactly one name. GL silently ignores 0 and names that are not in use, so deleting the
// same object twice raises no error here.
int deleteOne(lua_State* L, DeleteFunction del, const char* failure)
{
    requireArguments(L, 1, "n", failure);
    const GLuint name = toUnsigned(lua_tonumber(L, 1));
    del(1, &name);
    return 0;
}

} // namespace

int createBuffer(lua_State* L)
{
    return generateOne(L, &glGenBuffers, "", "#ferror in function 'glGenBuffers'.");
}
int createTexture(lua_State* L)
{
    return generateOne(L, &glGenTextures, "", "#ferror in function 'glGenTextures'.");
}
// The "n" makes the script pass one number that is checked but not read. Calling this without an
// argument fails, unlike createBuffer and createTexture.
int createFramebuffer(lua_State* L)
{
    return generateOne(L, &glGenFramebuffers, "n", "#ferror in function 'glGenFramebuffers'.");
}
int createRenderbuffer(lua_State* L)
{
    return generateOne(L, &glGenRenderbuffers, "n", "#ferror in function 'glGenRenderbuffers'.");
}
int deleteBuffer(lua_State* L)
{
    return deleteOne(L, &glDeleteBuffers, "#ferror in function 'glDeleteBuffers'.");
}
int deleteFramebuffer(lua_State* L)
{
    return deleteOne(L, &glDeleteFramebuffers, "#ferror in function 'glDeleteFramebuffers'.");
}
int deleteRenderbuffer(lua_State* L)
{
    return deleteOne(L, &glDeleteRenderbuffers, "#ferror in function 'glDeleteRenderbuffers'.");
}
int deleteTexture(lua_State* L)
{
    // A deleted texture that was bound reverts to 0 behind the state cache.
    return deleteOne(L, &deleteTexturesRaw, "#ferror in function 'glDeleteTextures'.");
}

// ---- Numbers with their own narrowing --------------------------------------------

// The value is taken as unsigned (a negative one gives 0).
int clearStencil(lua_State* L)
{
    requireArguments(L, 1, "n", "#ferror in function 'glClearStencil'.");
    // Narrowed by hand because glClearStencil takes a GLint, for which the common rule would have
    // let a negative number through as it is.
    glClearStencil(static_cast<GLint>(toUnsigned(lua_tonumber(L, 1))));
    return 0;
}

// Only the two alignments that an OpenGL ES 2.0 context knows: the sizes of
// the pixel arrays below are worked out from them, and a context that knows
// row lengths or skips would read or write past those arrays.
int pixelStorei(lua_State* L)
{
    requireArguments(L, 1, "nn", "#ferror in function 'glPixelStorei'.");
    const GLenum pname = toUnsigned(lua_tonumber(L, 1));
    // Tested before GL is called, so a refused name changes nothing. The alignment itself is left
    // to GL, which accepts 1, 2, 4 and 8 and otherwise records GL_INVALID_VALUE and keeps the old
    // setting.
    if (pname != GL_PACK_ALIGNMENT && pname != GL_UNPACK_ALIGNMENT) {
        return refuse(L, "glPixelStorei", "argument #1 is %#x; GL_PACK_ALIGNMENT or GL_UNPACK_ALIGNMENT expected",
                      pname);
    }
    glPixelStorei(pname, toSigned(lua_tonumber(L, 2)));
    return 0;
}

// First and count are taken as unsigned (a negative one gives 0).
int drawArrays(lua_State* L)
{
    requireArguments(L, 1, "nnn", "#ferror in function 'glDrawArrays'.");
    const GLenum mode = toUnsigned(lua_tonumber(L, 1));
    const GLuint first = toUnsigned(lua_tonumber(L, 2));
    const GLuint count = toUnsigned(lua_tonumber(L, 3));
    int attribute = 0;
    // The count is tested first because a draw of 0 vertices reads nothing, so it needs none of
    // the GL queries and isn't refused whatever arrays are enabled. Otherwise an enabled array
    // without a buffer would make GL read vertices through a pointer that the script never
    // supplied.
    if (count > 0 && drawReadsClientMemory(&attribute)) {
        return refuse(L, "glDrawArrays", "vertex attribute array %d is enabled with no buffer object bound to it",
                      attribute);
    }
    glDrawArrays(mode, static_cast<GLint>(first), static_cast<GLsizei>(count));
    return 0;
}

// The offset is a byte offset into the bound array buffer; with none bound GL
// would take it as an address.
int vertexAttribPointer(lua_State* L)
{
    requireArguments(L, 1, "nnnbnn", "#ferror in function 'glVertexAttribPointer'.");
    GLint bound = 0;
    // The binding matters at this moment only: glVertexAttribPointer stores the bound buffer with
    // the attribute, so a script may unbind it afterwards and still draw. This is also the binding
    // that clientArrayAt reads back before a draw.
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    if (bound == 0) {
        return refuse(L, "glVertexAttribPointer", "no buffer object is bound to GL_ARRAY_BUFFER");
    }
    const GLuint index = toUnsigned(lua_tonumber(L, 1));
    const GLint size = toSigned(lua_tonumber(L, 2));
    const GLenum type = toUnsigned(lua_tonumber(L, 3));
    const GLboolean normalized = lua_toboolean(L, 4) ? GL_TRUE : GL_FALSE;
    const GLsizei stride = toSigned(lua_tonumber(L, 5));
    // Widened to pointer size because GL's last parameter is declared as a pointer, though with a
    // buffer bound it is read as a byte count. An offset of 12, for example, starts 12 bytes into
    // the buffer.
    const uintptr_t offset = toUnsigned(lua_tonumber(L, 6));
    glVertexAttribPointer(index, size, type, normalized, stride, reinterpret_cast<const void*>(offset));
    return 0;
}

// Through the engine's state cache, the one gl function that is.
int enableVertexAttribs(lua_State* L)
{
    requireArguments(L, 1, "n", "#ferror in function 'glEnableVertexAttribs'.");
    // The number goes through signed and is then reinterpreted as 32 bits, so a script can pass -1
    // to mean all bits set, 0xFFFFFFFF. No forgetState is needed, as the change is made by the
    // cache itself.
    GL::enableVertexAttribs(static_cast<uint32_t>(toSigned(lua_tonumber(L, 1))));
    return 0;
}

// ---- Names given as text -----------------------------------------------------------

int bindAttribLocation(lua_State* L)
{
    requireArguments(L, 1, "nns", "#ferror in function 'glBindAttribLocation'.");
    // GL applies the binding at the program's next link; a program that is already linked keeps
    // its locations until then.
    glBindAttribLocation(toUnsigned(lua_tonumber(L, 1)), toUnsigned(lua_tonumber(L, 2)), lua_tostring(L, 3));
    return 0;
}

int getAttribLocation(lua_State* L)
{
    requireArguments(L, 1, "ns", "#ferror in function 'glGetAttribLocation'.");
    // The GLint is pushed with its sign, so a name that is not an active attribute reaches the
    // script as -1 and not as a large positive number. getUniformLocation does the same.
    lua_pushnumber(L, glGetAttribLocation(toUnsigned(lua_tonumber(L, 1)), lua_tostring(L, 2)));
    return 1;
}

int getUniformLocation(lua_State* L)
{
    requireArguments(L, 1, "ns", "#ferror in function 'glGetUniformLocation'.");
    lua_pushnumber(L, glGetUniformLocation(toUnsigned(lua_tonumber(L, 1)), lua_tostring(L, 2)));
    return 1;
}

// The shader's number is taken as signed.
int shaderSource(lua_State* L)
{
    requireArguments(L, 1, "ns", "#ferror in function 'glShaderSource'.");
    const GLuint shader = static_cast<GLuint>(toSigned(lua_tonumber(L, 1)));
    const GLchar* source = lua_tostring(L, 2);
    // One string with no length array, so GL reads up to the first zero byte, and a Lua string
    // with a zero inside is cut there. GL copies the text during the call, so the Lua string may
    // be collected afterwards.
    glShaderSource(shader, 1, &source, nullptr);
    return 0;
}

// ---- Registration --------------------------------------------------------------------

namespace {

// The text is the key a script uses in the table, and it need not equal the C++ name: many entries
// carry a leading underscore, and the last one keeps its gl prefix. Changing a text therefore
// breaks the scripts that call it, while a C++ function can be renamed freely.
const Function kFunctions[] = {
    {"getSupportedExtensions", getSupportedExtensions},
    {"activeTexture", activeTexture},
    {"_attachShader", attachShader},
    {"_bindAttribLocation", bindAttribLocation},
    {"_bindBuffer", bindBuffer},
    {"_bindFramebuffer", bindFramebuffer},
    {"_bindRenderbuffer", bindRenderbuffer},
    {"_bindTexture", bindTexture},
    {"blendColor", blendColor},
    {"blendEquation", blendEquation},
    {"blendEquationSeparate", blendEquationSeparate},
    {"blendFunc", blendFunc},
    {"blendFuncSeparate", blendFuncSeparate},
    {"bufferData", bufferData},
    {"bufferSubData", bufferSubData},
    {"checkFramebufferStatus", checkFramebufferStatus},
    {"clear", clear},
    {"clearColor", clearColor},
    {"clearDepthf", clearDepthf},
    {"clearStencil", clearStencil},
    {"colorMask", colorMask},
    {"_compileShader", compileShader},
    {"compressedTexImage2D", compressedTexImage2D},
    {"compressedTexSubImage2D", compressedTexSubImage2D},
    {"copyTexImage2D", copyTexImage2D},
    {"copyTexSubImage2D", copyTexSubImage2D},
    {"_createProgram", createProgram},
    {"_createShader", createShader},
    {"cullFace", cullFace},
    {"_deleteBuffer", deleteBuffer},
    {"_deleteFramebuffer", deleteFramebuffer},
    {"_deleteProgram", deleteProgram},
    {"_deleteRenderbuffer", deleteRenderbuffer},
    {"_deleteShader", deleteShader},
    {"_deleteTexture", deleteTexture},
    {"depthFunc", depthFunc},
    {"depthMask", depthMask},
    {"depthRangef", depthRangef},
    {"detachShader", detachShader},
    {"disable", disable},
    {"disableVertexAttribArray", disableVertexAttribArray},
    {"drawArrays", drawArrays},
    {"drawElements", drawElements},
    {"enable", enable},
    {"enableVertexAttribArray", enableVertexAttribArray},
    {"finish", finish},
    {"flush", flush},
    {"framebufferRenderbuffer", framebufferRenderbuffer},
    {"framebufferTexture2D", framebufferTexture2D},
    {"frontFace", frontFace},
    {"_createBuffer", createBuffer},
    {"_createFramebuffer", createFramebuffer},
    {"_createRenderbuffer", createRenderbuffer},
    {"_createTexture", createTexture},
    {"generateMipmap", generateMipmap},
    {"_getActiveAttrib", getActiveAttrib},
    {"_getActiveUniform", getActiveUniform},
    {"_getAttachedShaders", getAttachedShaders},
    {"_getAttribLocation", getAttribLocation},
    {"getError", getError},
    {"_getProgramInfoLog", getProgramInfoLog},
    {"_getProgramParameter", getProgramParameter},
    {"_getShaderInfoLog", getShaderInfoLog},
    {"_getShaderSource", getShaderSource},
    {"_getShaderParameter", getShaderParameter},
    {"getTexParameter", getTexParameter},
    {"_getUniformLocation", getUniformLocation},
    {"_getUniform", getUniform},
    {"hint", hint},
    {"isBuffer", isBuffer},
    {"isEnabled", isEnabled},
    {"isFramebuffer", isFramebuffer},
    {"isProgram", isProgram},
    {"isRenderbuffer", isRenderbuffer},
    {"isShader", isShader},
    {"isTexture", isTexture},
    {"lineWidth", lineWidth},
    {"_linkProgram", linkProgram},
    {"pixelStorei", pixelStorei},
    {"polygonOffset", polygonOffset},
    {"readPixels", readPixels},
    {"releaseShaderCompiler", releaseShaderCompiler},
    {"renderbufferStorage", renderbufferStorage},
    {"sampleCoverage", sampleCoverage},
    {"scissor", scissor},
    {"_shaderSource", shaderSource},
    {"stencilFunc", stencilFunc},
    {"stencilFuncSeparate", stencilFuncSeparate},
    {"stencilMask", stencilMask},
    {"stencilMaskSeparate", stencilMaskSeparate},
    {"stencilOp", stencilOp},
    {"stencilOpSeparate", stencilOpSeparate},
    {"_texImage2D", texImage2D},
    {"texParameterf", texParameterf},
    {"texParameteri", texParameteri},
    {"_texSubImage2D", texSubImage2D},
    {"uniform1f", uniform1f},
    {"uniform1fv", uniform1fv},
    {"uniform1i", uniform1i},
    {"uniform1iv", uniform1iv},
    {"uniform2f", uniform2f},
    {"uniform2fv", uniform2fv},
    {"uniform2i", uniform2i},
    {"uniform2iv", uniform2iv},
    {"uniform3f", uniform3f},
    {"uniform3fv", uniform3fv},
    {"uniform3i", uniform3i},
    {"uniform3iv", uniform3iv},
    {"uniform4f", uniform4f},
    {"uniform4fv", uniform4fv},
    {"uniform4i", uniform4i},
    {"uniform4iv", uniform4iv},
    {"uniformMatrix2fv", uniformMatrix2fv},
    {"uniformMatrix3fv", uniformMatrix3fv},
    {"uniformMatrix4fv", uniformMatrix4fv},
    {"_useProgram", useProgram},
    {"_validateProgram", validateProgram},
    {"vertexAttrib1f", vertexAttrib1f},
    {"vertexAttrib1fv", vertexAttrib1fv},
    {"vertexAttrib2f", vertexAttrib2f},
    {"vertexAttrib2fv", vertexAttrib2fv},
    {"vertexAttrib3f", vertexAttrib3f},
    {"vertexAttrib3fv", vertexAttrib3fv},
    {"vertexAttrib4f", vertexAttrib4f},
    {"vertexAttrib4fv", vertexAttrib4fv},
    {"vertexAttribPointer", vertexAttribPointer},
    {"viewport", viewport},
    {"glEnableVertexAttribs", enableVertexAttribs},
};

// Stops the build when an entry is added or dropped without changing the number here. It counts
// entries only and doesn't notice a name listed twice, where the later entry would replace the
// earlier one on registration.
static_assert(sizeof(kFunctions) / sizeof(kFunctions[0]) == 128, "the gl table holds 128 functions");

} // namespace

// Gives read access to the static table, which lives as long as the program. It has no end marker,
// so a caller must take its length from functionCount.
const Function* functions()
{
    return kFunctions;
}

size_t functionCount()
{
    return sizeof(kFunctions) / sizeof(kFunctions[0]);
}

// Expects the table to be filled on top of the Lua stack, which is where tolua_function stores
// each function under its name. The stack is as high afterwards as before, and running it again on
// the same table just sets the same keys anew.
void registerFunctions(lua_State* L)
{
    for (const Function& f : kFunctions) {
        tolua_function(L, f.name, f.function);
    }
}

} // namespace fw::luagl
