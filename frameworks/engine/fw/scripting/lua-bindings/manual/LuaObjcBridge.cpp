/*
 * Lets scripts call a class method of a platform class by name and hands the answer back as Lua
 * values. A call is checked, its class and signature are looked up, an optional table becomes the
 * dictionary argument, and the declared return type then picks how the result is converted.
 * Functions cannot cross as they are, so they travel as numbers kept in two registry tables, fed
 * by one counter shared by the whole process. The script receives true and the answer, or false
 * and a negative code.
 */
#include "scripting/lua-bindings/manual/LuaObjcBridge.h"

#include <cstdint>
#include <string>

#include "platform/ObjcRuntime.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaConversionSupport.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace fw {

namespace {

using luaconv::textAt;
using objc::Object;

constexpr const char* kFunctionIds = "lua_bridge_function_id";
// Keyed by identifier, so that a holder of the number alone can find its count.
constexpr const char* kFunctionRetains = "lua_bridge_function_id_retain";

// Answers to scripts when a call cannot be made.
constexpr int kInvalidParameters = -1;
constexpr int kClassNotFound = -2;
// For a name that isSelector refuses; a proper selector for which the runtime has no signature
// gives kNoMethodSignature instead.
constexpr int kMethodNotFound = -3;
constexpr int kNoMethodSignature = -5;

// Raised before each new identifier, so the first is 1.
int s_lastFunctionId = 0;

// The table at index as a dictionary: booleans and numbers become numbers
// (numbers as floats), strings strings, functions the numbers of their
// identifiers; keys are read as text; other pairs are left out.
Object::Dictionary dictionaryFrom(lua_State* L, int index)
{
    Object::Dictionary entries;
    // The nil key starts the walk. As keys and values are pushed above the table, index must be
    // absolute; callStaticMethod passes 3.
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        // The key is read on a copy, so that the walk goes on from the
        // unchanged key.
        std::string key;
        lua_pushvalue(L, -2);
        const bool keyed = textAt(L, -1, &key);
        lua_pop(L, 1);
        if (keyed) {
            switch (lua_type(L, -1)) {
            case LUA_TBOOLEAN:
                entries[key] = Object::boolean(lua_toboolean(L, -1) != 0);
                break;
            case LUA_TNUMBER:
                // Whole numbers above 16777216 may be rounded here: 16777217 arrives as 16777216.
                entries[key] = Object::number('f', static_cast<float>(lua_tonumber(L, -1)));
                break;
            case LUA_TSTRING: {
                // Taken with its length, so zero bytes inside the string survive.
                size_t length = 0;
                const char* text = lua_tolstring(L, -1, &length);
                entries[key] = Object::string(std::string(text, length));
                break;
            }
            case LUA_TFUNCTION:
                // Every pass raises the retain count, so a function stored under two keys is
                // retained twice.
                entries[key] = Object::number('i', retainBridgeFunction(L, lua_gettop(L)));
                break;
            default:
                break;
            }
        }
        // Drops the value only; lua_next needs the key to go on.
        lua_pop(L, 1);
    }
    return entries;
}

// An int result as the method's 32 bits give it.
lua_Number intResult(double value)
{
    // Only NaN differs from itself. It and the out-of-range values must be caught before the cast,
    // which is undefined for them: 3e9 gives 2147483647, while -2.7 is simply cut to -2.
    if (!(value == value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return INT32_MAX;
    }
    if (value <= -2147483648.0) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

// Leaves one value on the stack for each kind. The recursive step relies on that: with the key and
// the nested value on top, the table is at -3.
void pushObject(lua_State* L, const Object& object)
{
    // A dictionary nests as deep as the method made it.
    luaL_checkstack(L, 3, "the platform method's answer nests too deeply");
    switch (object.kind()) {
    case Object::Kind::Nil:
        lua_pushnil(L);
        break;
    case Object::Kind::Number:
        if (object.encoding() == 'B') {
            lua_pushboolean(L, object.numberValue() != 0);
        } else if (object.encoding() == 'i') {
            lua_pushnumber(L, intResult(object.numberValue()));
        } else {
            // Narrowed to float first, so 0.1 reaches the script as about 0.100000001.
            lua_pushnumber(L, static_cast<float>(object.numberValue()));
        }
        break;
    case Object::Kind::String:
        lua_pushlstring(L, object.text().data(), object.text().size());
        break;
    case Object::Kind::Dictionary:
        lua_newtable(L);
        for (const auto& entry : object.entries()) {
            lua_pushlstring(L, entry.first.data(), entry.first.size());
            pushObject(L, entry.second);
            lua_rawset(L, -3);
        }
        break;
    case Object::Kind::Other: {
        const std::string text = object.description();
        lua_pushlstring(L, text.data(), text.size());
        break;
    }
    }
}

int failure(lua_State* L, int code)
{
    lua_pushboolean(L, 0);
    lua_pushinteger(L, code);
    return 2;
}

// Needs exactly three arguments, but the third counts only when it is a table: ("A", "run", {x =
// 1}) calls "run:" with a dictionary, ("A", "run", 0) calls "run" without one.
int callStaticMethod(lua_State* L)
{
    std::string className;
    std::string methodName;
    if (lua_gettop(L) != 3 || !textAt(L, 1, &className) || !textAt(L, 2, &methodName)) {
        return failure(L, kInvalidParameters);
    }
    objc::Runtime& runtime = objc::Runtime::shared();
    if (!runtime.hasClass(className)) {
        return failure(L, kClassNotFound);
    }
    const bool withArgument = lua_istable(L, 3);
    if (withArgument) {
        methodName += ':';
    }
    if (!objc::Runtime::isSelector(methodName)) {
        return failure(L, kMethodNotFound);
    }
    objc::MethodSignature signature;
    if (!runtime.methodSignature(className, methodName, &signature)) {
        return failure(L, kNoMethodSignature);
    }
    // Converted only after the lookups have succeeded, because dictionaryFrom raises retain counts
    // that a refused call would leave raised.
    Object::Dictionary argument;
    if (withArgument) {
        argument = dictionaryFrom(L, 3);
    }
    const Object result = runtime.invoke(className, methodName, withArgument ? &argument : nullptr);

    lua_pushboolean(L, 1);
    if (signature.returnLength == 0) {
        lua_pushnil(L);
        return 2;
    }
    // The first character of the type encoding decides; a type without a case is logged and
    // answered with true and nil.
    switch (signature.returnType[0]) {
    case '@':
        pushObject(L, result);
        break;
    case 'c':
        lua_pushboolean(L, result.numberValue() != 0);
        break;
    case 'i':
        lua_pushnumber(L, intResult(result.numberValue()));
        break;
    case 'f':
        lua_pushnumber(L, static_cast<float>(result.numberValue()));
        break;
    default:
        objc::systemLog("not support return type = %s", signature.returnType.c_str());
        lua_pushnil(L);
        break;
    }
    return 2;
}

} // namespace

int retainBridgeFunction(lua_State* L, int index, int* retainCount)
{
    // Made absolute before the two tables are pushed, which would shift the meaning of a negative
    // index.
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    luabind::pushRegistryTable(L, kFunctionIds);
    luabind::pushRegistryTable(L, kFunctionRetains);
    const int ids = lua_gettop(L) - 1;
    const int retains = lua_gettop(L);

    lua_pushvalue(L, index);
    lua_rawget(L, ids);
    int id = 0;
    if (lua_isnumber(L, -1)) {
        id = static_cast<int>(lua_tointeger(L, -1));
    } else {
        id = ++s_lastFunctionId;
        lua_pushvalue(L, index);
        lua_pushinteger(L, id);
        lua_rawset(L, ids);
    }
    lua_pop(L, 1);

    // A missing count reads as 0, so the first retain stores 1 and the second 2.
    lua_rawgeti(L, retains, id);
    const int count = (lua_isnumber(L, -1) ? static_cast<int>(lua_tointeger(L, -1)) : 0) + 1;
    lua_pop(L, 1);
    lua_pushinteger(L, count);
    lua_rawseti(L, retains, id);
    // Leaves the stack as it was found, which dictionaryFrom needs in the middle of its walk.
    lua_pop(L, 2);
    if (retainCount) {
        *retainCount = count;
    }
    return id;
}

} // namespace fw

int register_luaobjcbridge(lua_State* L)
{
    if (!L) {
        return 0;
    }
    lua_newtable(L);
    lua_pushstring(L, "callStaticMethod");
    lua_pushcfunction(L, fw::callStaticMethod);
    lua_rawset(L, -3);
    lua_setglobal(L, "LuaObjcBridge");
    return 0;
}
