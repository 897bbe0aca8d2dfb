// The shape of the hand-written functions of the gl table, the draw
// primitives, the GL node and the older global classes: the arguments' Lua
// types are checked in order with tolua++'s tests (the last test being that
// nothing follows), a failed test raises tolua++'s error with the function's
// "#ferror in function 'NAME'." text, and only then are the values read.
#pragma once

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "base/NumberCast.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace fw::luamanual {

// One argument test, by the letter that stands for it: n number, s string,
// t table, b boolean, f Lua function; the upper-case letter makes it optional
// (an absent argument passes).
inline bool checkArgument(lua_State* L, int lo, char kind, tolua_Error* err)
{
    const int optional = (kind >= 'A' && kind <= 'Z') ? 1 : 0;
    switch (optional ? kind - 'A' + 'a' : kind) {
    case 'n':
        return tolua_isnumber(L, lo, optional, err) != 0;
    case 's':
        return tolua_isstring(L, lo, optional, err) != 0;
    case 't':
        return tolua_istable(L, lo, optional, err) != 0;
    case 'b':
        return tolua_isboolean(L, lo, optional, err) != 0;
    case 'f':
        return toluafix_isfunction(L, lo, "LUA_FUNCTION", optional, err) != 0;
    default:
        return false;
    }
}

// Tests the arguments from index `first` on against `kinds` (one letter each,
// see checkArgument), then that no argument follows them.
inline bool checkArguments(lua_State* L, int first, const char* kinds, tolua_Error* err)
{
    int lo = first;
    for (const char* kind = kinds; *kind; ++kind, ++lo) {
        if (!checkArgument(L, lo, *kind, err)) {
            return false;
        }
    }
    return tolua_isnoobj(L, lo, err) != 0;
}

// Raises the failure of a test; tolua++ completes the "#f" text with the bad
// argument's position and the types found and expected. Does not return.
inline int raiseFailure(lua_State* L, const char* text, tolua_Error* err)
{
    tolua_error(L, text, err);
    return 0;
}

// checkArguments from index `first` on, raising the failure with `text` (see
// raiseFailure): past this call the arguments are of the kinds given.
inline void requireArguments(lua_State* L, int first, const char* kinds, const char* text)
{
    tolua_Error err;
    if (!checkArguments(L, first, kinds, &err)) {
        raiseFailure(L, text, &err);
    }
}

// requireArguments from index 2 on, after the receiver at index 1: an object
// of luaType for a member call, the class table of luaType for a static one.
inline void requireMemberArguments(lua_State* L, const char* luaType, const char* kinds, const char* text)
{
    tolua_Error err;
    if (!tolua_isusertype(L, 1, luaType, 0, &err) || !checkArguments(L, 2, kinds, &err)) {
        raiseFailure(L, text, &err);
    }
}

inline void requireStaticArguments(lua_State* L, const char* luaType, const char* kinds, const char* text)
{
    tolua_Error err;
    if (!tolua_isusertable(L, 1, luaType, 0, &err) || !checkArguments(L, 2, kinds, &err)) {
        raiseFailure(L, text, &err);
    }
}

// Raises "error in function 'NAME'." followed by what was wrong with values
// whose types passed (a count too short for what GL reads, a missing buffer),
// the detail given as printf does. Does not return.
inline int refuse(lua_State* L, const char* name, const char* detail, ...) __attribute__((format(printf, 3, 4)));
inline int refuse(lua_State* L, const char* name, const char* detail, ...)
{
    char text[256];
    va_list args;
    va_start(args, detail);
    std::vsnprintf(text, sizeof(text), detail, args);
    va_end(args);
    return luaL_error(L, "error in function '%s'.\n     %s", name, text);
}

// ---- Numbers as parameters --------------------------------------------------
// Truncated toward zero and clamped to the parameter's range; NaN gives 0.

inline uint32_t toUnsigned(double value)
{
    return fw::saturatingCast<uint32_t>(value);
}

inline int32_t toSigned(double value)
{
    return fw::saturatingCast<int32_t>(value);
}

// GLboolean parameters: the low byte of the signed conversion, so 256 is false.
inline unsigned char toBooleanByte(double value)
{
    return static_cast<unsigned char>(static_cast<uint32_t>(toSigned(value)) & 0xFFu);
}

// ---- Numbers as array elements ----------------------------------------------
// Truncated toward zero, then its low 32 bits (two's complement), so 256 as a
// byte is 0 and -1 is 255; NaN and the infinities give 0.

inline uint32_t lowBits(double value)
{
    const double truncated = std::trunc(value);
    if (!std::isfinite(truncated)) {
        return 0;
    }
    double wrapped = std::fmod(truncated, 4294967296.0);
    if (wrapped < 0) {
        wrapped += 4294967296.0;
    }
    return static_cast<uint32_t>(wrapped);
}

} // namespace fw::luamanual
