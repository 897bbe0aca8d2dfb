// What the conversion files share: reading numbers, fields and text from the
// Lua stack the same careful way (saturating integers, finite floats, nil
// defaults), writing fields, and records described as lists of members. Only
// the conversion sources include it.
#pragma once

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "base/NumberCast.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"

namespace fw::luaconv {

// Converters push field values while they work; nested containers go deeper.
constexpr int kMaxNesting = 100;

inline int typeAt(lua_State* L, int lo)
{
    return indexInStack(L, lo) ? lua_type(L, lo) : LUA_TNONE;
}

inline bool isNumberAt(lua_State* L, int lo)
{
    return indexInStack(L, lo) && lua_isnumber(L, lo);
}

inline bool isTableAt(lua_State* L, int lo)
{
    return typeAt(L, lo) == LUA_TTABLE;
}

// Every integer result: truncated, clamped to the limits, NaN to 0.
template <class Int>
inline Int saturate(double value)
{
    return saturatingCast<Int>(value);
}

inline int toInt32(double value)
{
    if (std::trunc(value) == 2147483648.0) {
        return INT_MIN;
    }
    return saturate<int>(value);
}

inline uint8_t toByte(double value)
{
    return static_cast<uint8_t>(static_cast<uint32_t>(toInt32(value)) & 0xffu);
}

// Narrowing a finite double beyond the float range is undefined in C++; it
// becomes the infinity of its sign, as IEEE rounding would give.
inline float toFloat(double value)
{
    static const double kPastFloat = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
    if (value >= kPastFloat) {
        return std::numeric_limits<float>::infinity();
    }
    if (value <= -kPastFloat) {
        return -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

// The value on top as a number: def when nil, 0 when not a number.
inline double topNumber(lua_State* L, double def)
{
    if (lua_isnil(L, -1)) {
        return def;
    }
    return lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0.0;
}

inline double numberField(lua_State* L, int table, const char* name, double def = 0.0)
{
    lua_getfield(L, table, name);
    const double value = topNumber(L, def);
    lua_pop(L, 1);
    return value;
}

inline float floatField(lua_State* L, int table, const char* name, double def = 0.0)
{
    return toFloat(numberField(L, table, name, def));
}

inline int intField(lua_State* L, int table, const char* name, double def = 0.0)
{
    return toInt32(numberField(L, table, name, def));
}

inline bool fieldPresent(lua_State* L, int table, const char* name)
{
    lua_getfield(L, table, name);
    const bool present = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return present;
}

// A string or a number as text, without turning a number on the stack into a
// string (which would change what later reads of that slot see).
inline bool textAt(lua_State* L, int lo, std::string* out)
{
    const int type = lua_type(L, lo);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
        return false;
    }
    lua_pushvalue(L, lo);
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    out->assign(text, length);
    lua_pop(L, 1);
    return true;
}

// The field's text; empty when missing or of another kind.
inline std::string textField(lua_State* L, int table, const char* name)
{
    std::string text;
    lua_getfield(L, table, name);
    textAt(L, -1, &text);
    lua_pop(L, 1);
    return text;
}

inline void setNumber(lua_State* L, const char* key, double value)
{
    lua_pushstring(L, key);
    lua_pushnumber(L, value);
    lua_rawset(L, -3);
}

inline void setBoolean(lua_State* L, const char* key, bool value)
{
    lua_pushstring(L, key);
    lua_pushboolean(L, value);
    lua_rawset(L, -3);
}

inline void setString(lua_State* L, const char* key, const std::string& value)
{
    lua_pushstring(L, key);
    lua_pushlstring(L, value.data(), value.size());
    lua_rawset(L, -3);
}

// t[key] = the table the pusher leaves on top.
template <class Pusher>
inline void setTable(lua_State* L, const char* key, Pusher&& push)
{
    lua_pushstring(L, key);
    push();
    lua_rawset(L, -3);
}

// One numeric member of a record and the table field it travels in. def is
// what a missing field reads as.
template <class T, class M>
struct Member {
    const char* name;
    M T::*member;
    double def = 0.0;
};

template <class M>
M fromNumber(double value);
template <>
inline float fromNumber<float>(double value)
{
    return toFloat(value);
}
template <>
inline uint8_t fromNumber<uint8_t>(double value)
{
    return toByte(value);
}
template <>
inline uint32_t fromNumber<uint32_t>(double value)
{
    return saturate<uint32_t>(value);
}

// Reads the members in list order from the table at the absolute index lo,
// each stored as soon as it is read, so a Lua error raised by a later field
// keeps the ones before it.
template <class T, class M, size_t N>
inline void readMembers(lua_State* L, int lo, T* out, const Member<T, M> (&members)[N])
{
    for (const auto& m : members) {
        out->*m.member = fromNumber<M>(numberField(L, lo, m.name, m.def));
    }
}

template <class T, class M, size_t N>
inline bool readRecord(lua_State* L, int lo, T* out, const Member<T, M> (&members)[N])
{
    if (!L || !out || !isTableAt(L, lo)) {
        return false;
    }
    readMembers(L, absoluteIndex(L, lo), out, members);
    return true;
}

// Sets the members as fields of the table on top of the stack.
template <class T, class M, size_t N>
inline void setMembers(lua_State* L, const T& value, const Member<T, M> (&members)[N])
{
    for (const auto& m : members) {
        setNumber(L, m.name, value.*m.member);
    }
}

template <class T, class M, size_t N>
inline void pushRecord(lua_State* L, const T& value, const Member<T, M> (&members)[N])
{
    if (!L) {
        return;
    }
    lua_createtable(L, 0, static_cast<int>(N));
    setMembers(L, value, members);
}

} // namespace fw::luaconv
