#include "scripting/lua-bindings/manual/LuaBasicConversions.h"

#include "scripting/lua-bindings/manual/LuaConversionSupport.h"

// The helpers every conversion stands on, the scalars and the object test;
// records are in LuaRecordConversions.cpp, value containers and lists in
// LuaValueConversions.cpp.

namespace fw::luaconv {

bool indexInStack(lua_State* L, int lo)
{
    if (lo <= LUA_REGISTRYINDEX) {
        return true;
    }
    const int top = lua_gettop(L);
    return lo > 0 ? lo <= top : (lo < 0 && -lo <= top);
}

int absoluteIndex(lua_State* L, int lo)
{
    return (lo < 0 && lo > LUA_REGISTRYINDEX) ? lua_gettop(L) + lo + 1 : lo;
}

bool isUserType(lua_State* L, int lo, const char* type)
{
    // tolua++ pushes while it tests (which would shift a relative index) and
    // leaves values behind for user data of types it does not know.
    lo = absoluteIndex(L, lo);
    const int top = lua_gettop(L);
    tolua_Error err;
    const bool result = tolua_isusertype(L, lo, type, 0, &err) != 0;
    lua_settop(L, top);
    return result;
}

void* userPointer(lua_State* L, int lo)
{
    lo = absoluteIndex(L, lo);
    const int top = lua_gettop(L);
    if (lua_istable(L, lo)) {
        lua_pushliteral(L, ".c_instance");
        lua_gettable(L, lo);
        lo = lua_gettop(L);
    }
    void* result = nullptr;
    // Only a full user data big enough to hold the pointer is read.
    if (lua_type(L, lo) == LUA_TUSERDATA && lua_objlen(L, lo) >= sizeof(void*)) {
        result = *static_cast<void**>(lua_touserdata(L, lo));
    }
    lua_settop(L, top);
    return result;
}

Ref* refAt(lua_State* L, int lo)
{
    if (lua_type(L, lo) != LUA_TUSERDATA || !isUserType(L, lo, "fw.Ref")) {
        return nullptr;
    }
    return static_cast<Ref*>(userPointer(L, lo));
}

} // namespace fw::luaconv

using namespace fw::luaconv;

// ---- Scalars ---------------------------------------------------------------

namespace {

// The number at lo, made a T by convert; false, with nothing written, when
// there is none.
template <class T, class Convert>
bool numberAs(lua_State* L, int lo, T* outValue, Convert convert)
{
    if (!L || !outValue || !isNumberAt(L, lo)) {
        return false;
    }
    *outValue = convert(lua_tonumber(L, lo));
    return true;
}

uint16_t lowHalf(double value)
{
    return static_cast<uint16_t>(static_cast<uint32_t>(toInt32(value)) & 0xffffu);
}

} // namespace

bool luaval_to_int32(lua_State* L, int lo, int* outValue, const char*)
{
    return numberAs(L, lo, outValue, toInt32);
}

bool luaval_to_uint32(lua_State* L, int lo, unsigned int* outValue, const char*)
{
    return numberAs(L, lo, outValue, saturate<unsigned int>);
}

bool luaval_to_uint16(lua_State* L, int lo, uint16_t* outValue, const char*)
{
    return numberAs(L, lo, outValue, lowHalf);
}

bool luaval_to_ushort(lua_State* L, int lo, unsigned short* outValue, const char* funcName)
{
    uint16_t value = 0;
    if (!outValue || !luaval_to_uint16(L, lo, &value, funcName)) {
        return false;
    }
    *outValue = value;
    return true;
}

bool luaval_to_long(lua_State* L, int lo, long* outValue, const char*)
{
    return numberAs(L, lo, outValue, saturate<long>);
}

bool luaval_to_ssize(lua_State* L, int lo, ssize_t* outValue, const char*)
{
    return numberAs(L, lo, outValue, saturate<ssize_t>);
}

bool luaval_to_ulong(lua_State* L, int lo, unsigned long* outValue, const char*)
{
    return numberAs(L, lo, outValue, saturate<unsigned long>);
}

bool luaval_to_number(lua_State* L, int lo, double* outValue, const char*)
{
    // The common case, a number (or text that reads as one) at a stack
    // position, in one call.
    if (L && outValue && lo > 0) {
        int isNumber = 0;
        const lua_Number value = lua_tonumberx(L, lo, &isNumber);
        if (isNumber) {
            *outValue = value;
            return true;
        }
    }
    return numberAs(L, lo, outValue, [](double number) { return number; });
}

bool luaval_to_boolean(lua_State* L, int lo, bool* outValue, const char*)
{
    if (!L || !outValue) {
        return false;
    }
    const int type = typeAt(L, lo);
    if (type != LUA_TBOOLEAN && type != LUA_TNIL) {
        return false;
    }
    *outValue = lua_toboolean(L, lo) != 0;
    return true;
}

bool luaval_to_std_string(lua_State* L, int lo, std::string* outValue, const char*)
{
    if (!L || !outValue) {
        return false;
    }
    const int type = typeAt(L, lo);
    if (type == LUA_TNIL) {
        outValue->clear();
        return true;
    }
    return type != LUA_TNONE && textAt(L, lo, outValue);
}

// ---- Engine objects --------------------------------------------------------

bool luaval_is_usertype(lua_State* L, int lo, const char* type, int def)
{
    if (!L || !type) {
        return false;
    }
    if (!indexInStack(L, lo)) {
        return def != 0 && lo > 0;
    }
    return lua_isnil(L, lo) || fw::luaconv::isUserType(L, lo, type);
}
