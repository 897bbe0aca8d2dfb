// The global table `gl`: OpenGL ES 2.0 for scripts, one function per entry
// point, used from a GL node's draw handler. GL objects are plain numbers;
// arrays cross as tables read up to a count the script gives. Whatever the
// numbers say, GL never reads or writes past what a call hands it: counts
// too short for what GL would read, and draws that would read client memory,
// raise a Lua error instead.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "scripting/lua-bindings/manual/fw/lua_fw_checked_call.hpp"

extern "C" {
#include "lua.h"
}

namespace fw::luagl {

// The functions in their registration order.
struct Function {
    const char* name;
    lua_CFunction function;
};
const Function* functions();
size_t functionCount();

// Stores every function, in order, into the tolua++ module that is open.
void registerFunctions(lua_State* L);

// The names of an extension text: separated by a space or a comma, the
// character after a separator never taken as one; a text that ends in a
// separator gives no empty last name, an empty text one empty name.
std::vector<std::string> splitExtensionNames(const char* text);

// ---- Shared by the gl sources -------------------------------------------------

// The checked-call helpers every gl source states its rules with.
using luamanual::refuse;
using luamanual::requireArguments;
using luamanual::toSigned;
using luamanual::toUnsigned;

// The largest array one call copies (256 MiB): a bigger count raises rather
// than trying to allocate it.
constexpr size_t kMaxArrayBytes = size_t{256} << 20;

// Zero-filled room for one call's array, reused between calls so that a
// script drawing every frame allocates nothing once it has grown; room past
// 1 MiB is let go again by finish(). Null when the bytes cannot be had.
void* scratch(size_t bytes);
void finishScratch();

// Reads elements 1..count of the table at lo (t[k], so a missing element or
// one that is not a number gives 0, a numeric string its number) into out,
// each converted by store(out, k - 1, number).
template <class Store>
void readTable(lua_State* L, int lo, size_t count, Store store)
{
    const bool plain = !lua_getmetatable(L, lo);
    if (!plain) {
        lua_pop(L, 1);
    }
    for (size_t k = 1; k <= count; ++k) {
        if (plain) {
            lua_rawgeti(L, lo, static_cast<int>(k));
        } else {
            lua_pushinteger(L, static_cast<lua_Integer>(k));
            lua_gettable(L, lo);
        }
        store(k - 1, lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
}

// Whether a draw now would make GL fetch vertices from client memory: an
// enabled attribute array that the program in use reads, with no buffer
// object behind it. Scripts cannot hand GL client arrays, so such an array
// holds a pointer someone else left behind (or none at all) and must not be
// drawn from. The attribute's location goes to *attribute.
bool drawReadsClientMemory(int* attribute);

// The functions that do not follow the common rule of numbers in, one GL
// call, nothing or one number out.
int getSupportedExtensions(lua_State* L);
int bindAttribLocation(lua_State* L);
int bufferData(lua_State* L);
int bufferSubData(lua_State* L);
int clearStencil(lua_State* L);
int compressedTexImage2D(lua_State* L);
int compressedTexSubImage2D(lua_State* L);
int deleteBuffer(lua_State* L);
int deleteFramebuffer(lua_State* L);
int deleteRenderbuffer(lua_State* L);
int deleteTexture(lua_State* L);
int drawArrays(lua_State* L);
int drawElements(lua_State* L);
int createBuffer(lua_State* L);
int createFramebuffer(lua_State* L);
int createRenderbuffer(lua_State* L);
int createTexture(lua_State* L);
int getActiveAttrib(lua_State* L);
int getActiveUniform(lua_State* L);
int getAttachedShaders(lua_State* L);
int getAttribLocation(lua_State* L);
int getProgramInfoLog(lua_State* L);
int getProgramParameter(lua_State* L);
int getShaderInfoLog(lua_State* L);
int getShaderSource(lua_State* L);
int getShaderParameter(lua_State* L);
int getTexParameter(lua_State* L);
int getUniformLocation(lua_State* L);
int getUniform(lua_State* L);
int pixelStorei(lua_State* L);
int readPixels(lua_State* L);
int shaderSource(lua_State* L);
int texImage2D(lua_State* L);
int texSubImage2D(lua_State* L);
int uniform1fv(lua_State* L);
int uniform1iv(lua_State* L);
int uniform2fv(lua_State* L);
int uniform2iv(lua_State* L);
int uniform3fv(lua_State* L);
int uniform3iv(lua_State* L);
int uniform4fv(lua_State* L);
int uniform4iv(lua_State* L);
int uniformMatrix2fv(lua_State* L);
int uniformMatrix3fv(lua_State* L);
int uniformMatrix4fv(lua_State* L);
int vertexAttrib1fv(lua_State* L);
int vertexAttrib2fv(lua_State* L);
int vertexAttrib3fv(lua_State* L);
int vertexAttrib4fv(lua_State* L);
int vertexAttribPointer(lua_State* L);
int enableVertexAttribs(lua_State* L);

} // namespace fw::luagl
