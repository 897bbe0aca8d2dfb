// The hand-written methods of fw.GLProgram (auto/data/gl_program.txt): a
// program made from two shader files, its uniforms and attributes as tables,
// and uniform setters fed from Lua arrays.
#include <GLES2/gl2.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "base/NumberCast.h"
#include "renderer/GLProgram.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"

extern "C" {
#include "lauxlib.h"
}

namespace fw::luamanual {

namespace {

// More elements than any program's uniforms can hold: a count that asks for
// them is refused like an allocation that failed.
constexpr uint64_t kMaxUniformElements = uint64_t{1} << 20;

// Reads k x count numbers of the table at index 3 (a missing element is 0)
// and hands them to set; the texts are the uniform setters' own.
template <class Element, class Set>
int setUniformArray(lua_State* L, const char* method, const char* arrayName, unsigned int k, Set set)
{
    // Both texts are built here from the method's own name, so each setter passes that name once.
    // The longest, setUniformLocationWithMatrix4fv, makes 48 characters with its prefix and fits
    // the buffer; a longer name would be cut short by snprintf, not overrun it.
    char binding[96];
    std::snprintf(binding, sizeof binding, "lua_fw_GLProgram_%s", method);
    auto program = luabind::self<GLProgram>(L, "fw.GLProgram", binding);
    const int argc = lua_gettop(L) - 1;
    if (argc != 3) {
        char display[96];
        std::snprintf(display, sizeof display, "fw.GLProgram:%s", method);
        return luabind::wrongCount(L, display, argc, 3, luabind::kMemberEnd);
    }
    int location = 0;
    unsigned int count = 0;
    // Index 1 is the program, so the script's three arguments are the location at 2, the table at
    // 3 and the count at 4.
    if (!luaval_to_int32(L, 2, &location, binding) || !luaval_to_uint32(L, 4, &count, binding)) {
        return luaL_error(L, "Parse params error in the %s", binding);
    }
    // The table is checked before anything is allocated: a Lua error can leave by longjmp, which
    // runs no destructors, and the array would then leak.
    luaL_checktype(L, 3, LUA_TTABLE);
    // Widened before multiplying: 16 elements times a count of 268435456 is 2^32, which would wrap
    // to 0 in 32 bits and pass the limit below.
    const uint64_t size = uint64_t{k} * count;
    // A count of 0 still yields a non-null, empty array, so set is called with a count of 0
    // instead of the error being raised.
    Element* raw = size <= kMaxUniformElements ? new (std::nothrow) Element[size] : nullptr;
    if (!raw) {
        return luaL_error(L, "Allocate %s in the %s failed!", arrayName, binding);
    }
    const std::unique_ptr<Element[]> values(raw);
    for (uint64_t j = 0; j < size; ++j) {
        // Lua arrays start at 1, so element j sits at j + 1. The cast cannot overflow because size
        // is at most 2^20, and the raw read runs no metamethod that could raise while the array is
        // held.
        lua_rawgeti(L, 3, static_cast<int>(j + 1));
        // lua_isnumber also accepts a string that reads as a number, so "2.5" counts as 2.5; other
        // values become 0, like a missing element.
        const double number = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0.0;
        lua_pop(L, 1);
        if constexpr (std::is_integral<Element>::value) {
            // A plain cast of a double outside GLint's range is undefined in C++, so integers take
            // this conversion instead.
            values[j] = fw::saturatingCast<GLint>(number);
        } else {
            values[j] = static_cast<Element>(number);
        }
    }
    set(program.get(), location, values.get(), count);
    // Cutting the stack back to index 1 leaves the receiver as the result, so a script can chain
    // calls on the program.
    lua_settop(L, 1);
    return 1;
}

// k is the number of floats in one matrix, while the script's count is in matrices. The quoted
// name only appears in the text raised when the allocation is refused.
template <class Set>
int setUniformMatrices(lua_State* L, const char* method, unsigned int k, Set set)
{
    return setUniformArray<GLfloat>(L, method, "matrixArry", k, set);
}

// The same for integer vectors: k is the number of components in one vector, and the script's
// count is in vectors.
template <class Set>
int setUniformInts(lua_State* L, const char* method, unsigned int k, Set set)
{
    return setUniformArray<GLint>(L, method, "intArray", k, set);
}

// The name argument of the program's look-ups; false when it is no text.
bool nameAt(lua_State* L, std::string* name, const char* binding)
{
    return luaval_to_std_string(L, 2, name, binding);
}

int lua_fw_GLProgram_create(lua_State* L)
{
    fw::luabind::requireCountText(L, 2, "%s wrong number of arguments: %d, was expecting %d\n", "fw.GLProgram:create");
    GLProgram* program = nullptr;
    // Tells arguments that did not convert from an allocation that failed: only the first raises,
    // while the second goes on with a null program.
    bool converted = false;
    {
        // The strings live in a block of their own so that they are destroyed before the error
        // below is raised, since a longjmp would skip their destructors.
        std::string vertexFile;
        std::string fragmentFile;
        if (luaval_to_std_string(L, 2, &vertexFile, "lua_fw_GLProgram_create") &&
            luaval_to_std_string(L, 3, &fragmentFile, "lua_fw_GLProgram_create")) {
            converted = true;
            program = new (std::nothrow) GLProgram();
            if (program) {
                // Given to the autorelease pool before the shaders are loaded, so this function
                // has no reference of its own to release afterwards.
                program->autorelease();
                // Compiled and attached; linking is the script's next step.
                program->initWithFilenames(vertexFile, fragmentFile);
            }
        }
    }
    if (!converted) {
        return luabind::invalidArguments(L, "lua_fw_GLProgram_create");
    }
    object_to_luaval<GLProgram>(L, "fw.GLProgram", program);
    return 1;
}

int lua_fw_GLProgram_getProgram(lua_State* L)
{
    auto program = luabind::self<GLProgram>(L, "fw.GLProgram", "lua_fw_GLProgram_getProgram");
    luabind::requireCount(L, "fw.GLProgram:getProgram", 0, luabind::kLineEnd);
    tolua_pushnumber(L, static_cast<lua_Number>(program->getProgram()));
    return 1;
}

int lua_fw_GLProgram_setUniformLocationF32(lua_State* L)
{
    auto program = luabind::self<GLProgram>(L, "fw.GLProgram", "lua_fw_GLProgram_setUniformLocationF32");
    const int argc = lua_gettop(L) - 1;
    // The location plus one to four values. This range also keeps the loop below inside f, which
    // has four places.
    if (argc < 2 || argc > 5) {
        return luabind::wrongCount(L, " fw.GLProgram:setUniformLocationF32", argc, 2, luabind::kLineEnd);
    }
    int location = 0;
    // Unlike the array setters, a location that does not convert raises no error here: it is taken
    // as 0 and the call goes on.
    if (!luaval_to_int32(L, 2, &location)) {
        location = 0;
    }
    GLfloat f[4] = {0, 0, 0, 0};
    // With argc 4, i runs from 0 to 2 and reads indexes 3, 4 and 5 into f[0] to f[2]. A value that
    // is no number reads as 0.
    for (int i = 0; i < argc - 1; ++i) {
        f[i] = static_cast<GLfloat>(lua_tonumber(L, 3 + i));
    }
    // The number of values picks the overload, so a vec2 uniform needs exactly two values after
    // the location. The default case can only be argc 5.
    switch (argc) {
    case 2:
        program->setUniformLocationF32(location, f[0]);
        break;
    case 3:
        program->setUniformLocationF32(location, f[0], f[1]);
        break;
    case 4:
        program->setUniformLocationF32(location, f[0], f[1], f[2]);
        break;
    default:
        program->setUniformLocationF32(location, f[0], f[1], f[2], f[3]);
        break;
    }
    return 0;
}

// A name that does not convert gives the script no result at all, while a name the program does
// not know gives nil.
int lua_fw_GLProgram_getUniform(lua_State* L)
{
    auto program = luabind::self<GLProgram>(L, "fw.GLProgram", "lua_fw_GLProgram_getUniform");
    luabind::requireCount(L, "fw.GLProgram:getUniform:getUniform", 1, luabind::kMemberEnd);
    std::string name;
    if (!nameAt(L, &name, "lua_fw_GLProgram_getUniform")) {
        return 0;
    }
    if (const Uniform* uniform = program->getUniform(name)) {
        uniform_to_luaval(L, *uniform);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

// Answers as getUniform does: no result for a name that does not convert, nil for an unknown
// attribute.
int lua_fw_GLProgram_getVertexAttrib(lua_State* L)
{
    auto program = luabind::self<GLProgram>(L, "fw.GLProgram", "lua_fw_GLProgram_getVertexAttrib");
    luabind::requireCount(L, "fw.GLProgram:getVertexAttrib", 1, luabind::kMemberEnd);
    std::string name;
    if (!nameAt(L, &name, "lua_fw_GLProgram_getVertexAttrib")) {
        return 0;
    }
    if (const VertexAttrib* attribute = program->getVertexAttrib(name)) {
        attribute_to_luaval(L, *attribute);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

// Four floats for each 2x2 matrix: a count of 3 reads table elements 1 to 12.
int lua_fw_GLProgram_setUniformLocationWithMatrix2fv(lua_State* L)
{
    return setUniformMatrices(
        L, "setUniformLocationWithMatrix2fv", 4,
        [](GLProgram* p, GLint at, const GLfloat* v, unsigned int n) { p->setUniformLocationWithMatrix2fv(at, v, n); });
}

int lua_fw_GLProgram_setUniformLocationWithMatrix3fv(lua_State* L)
{
    return setUniformMatrices(
        L, "setUniformLocationWithMatrix3fv", 9,
        [](GLProgram* p, GLint at, const GLfloat* v, unsigned int n) { p->setUniformLocationWithMatrix3fv(at, v, n); });
}

// At sixteen floats a matrix, the element limit is reached at a count of 65536; one more is
// refused with the allocation error.
int lua_fw_GLProgram_setUniformLocationWithMatrix4fv(lua_State* L)
{
    return setUniformMatrices(
        L, "setUniformLocationWithMatrix4fv", 16,
        [](GLProgram* p, GLint at, const GLfloat* v, unsigned int n) { p->setUniformLocationWithMatrix4fv(at, v, n); });
}

// The table is flat, not a table of pairs: a count of 5 reads ten numbers in a row, two for each
// vector.
int lua_fw_GLProgram_setUniformLocationWith2iv(lua_State* L)
{
    return setUniformInts(
        L, "setUniformLocationWith2iv", 2,
        [](GLProgram* p, GLint at, const GLint* v, unsigned int n) { p->setUniformLocationWith2iv(at, v, n); });
}

int lua_fw_GLProgram_setUniformLocationWith3iv(lua_State* L)
{
    return setUniformInts(
        L, "setUniformLocationWith3iv", 3,
        [](GLProgram* p, GLint at, const GLint* v, unsigned int n) { p->setUniformLocationWith3iv(at, v, n); });
}

int lua_fw_GLProgram_setUniformLocationWith4iv(lua_State* L)
{
    return setUniformInts(
        L, "setUniformLocationWith4iv", 4,
        [](GLProgram* p, GLint at, const GLint* v, unsigned int n) { p->setUniformLocationWith4iv(at, v, n); });
}

} // namespace

TableRows glProgramRows()
{
    // Static, so the entries outlive the call and whatever the returned rows point to stays valid.
    // A setter's key here should stay the same as the method name it passes on, or its errors
    // would name another method.
    static const Entry kGLProgram[] = {
        {"create", lua_fw_GLProgram_create},
        {"getProgram", lua_fw_GLProgram_getProgram},
        {"setUniformLocationF32", lua_fw_GLProgram_setUniformLocationF32},
        {"getUniform", lua_fw_GLProgram_getUniform},
        {"setUniformLocationWithMatrix2fv", lua_fw_GLProgram_setUniformLocationWithMatrix2fv},
        {"setUniformLocationWithMatrix3fv", lua_fw_GLProgram_setUniformLocationWithMatrix3fv},
        {"setUniformLocationWithMatrix4fv", lua_fw_GLProgram_setUniformLocationWithMatrix4fv},
        {"setUniformLocationWith2iv", lua_fw_GLProgram_setUniformLocationWith2iv},
        {"setUniformLocationWith3iv", lua_fw_GLProgram_setUniformLocationWith3iv},
        {"setUniformLocationWith4iv", lua_fw_GLProgram_setUniformLocationWith4iv},
        {"getVertexAttrib", lua_fw_GLProgram_getVertexAttrib},
    };
    static const ClassRow kRows[] = {classRow("fw.GLProgram", kGLProgram)};
    return tableRows(kRows);
}

} // namespace fw::luamanual
