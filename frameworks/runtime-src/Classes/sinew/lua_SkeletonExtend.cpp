/*
 * Makes the skeleton types known to Lua and adds an asynchronous loader written by hand.
 * register_all_fw_zq_sinew runs the generated registrations first and then puts createDataAsyn
 * into the class table. A script's call goes on to SkeletonExtend::createDataAsyn with a callback
 * that holds only the Lua function's reference number; deliver later uses that number to call the
 * function and then frees it.
 */
#include "sinew/lua_SkeletonExtend.h"

#include <string>

#include "SkeletonExtend.h"
#include "lua_fw_zq_sinew_auto_SkeletonExtend_auto.hpp"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}
#include "tolua++.h"

namespace {

const char* const kBinding = "lua_fw_zq_sinew_SkeletonExtend_createDataAsyn";

// Delivers a loaded record (or none) to the script's function on the main
// thread. The function's reference is given back once it has run: each
// request calls its function once.
void deliver(int handler, sinewSkeletonData* record)
{
    fw::LuaStack* stack = fw::LuaEngine::getInstance()->getLuaStack();
    lua_State* L = stack->getLuaState();
    // The script's function gets exactly one argument either way, so nil is how it learns that no
    // record was loaded.
    if (record == nullptr) {
        lua_pushnil(L);
    } else {
        object_to_luaval_nonref<sinewSkeletonData>(L, "sinewSkeletonData", record);
    }
    stack->executeFunctionByHandler(handler, 1);
    stack->clean();
    // Must follow the call: once the reference is gone, the number no longer leads to the
    // function.
    toluafix_remove_function_by_refid(L, handler);
}

// SkeletonExtend:createDataAsyn(skeletonFile, atlasFile, scale, function).
int lua_fw_zq_sinew_SkeletonExtend_createDataAsyn(lua_State* L)
{
    // The object before the colon sits at index 1 and is not counted: four script arguments make a
    // top of 5.
    const int argc = lua_gettop(L) - 1;
    if (argc != 4) {
        return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d\n ",
                          "SkeletonExtend:createDataAsyn", argc, 4);
    }
    const char* const display = "SkeletonExtend:createDataAsyn";
    std::string skeletonFile;
    std::string atlasFile;
    double scale = 1;
    tolua_Error error;
    bool ok = luaval_to_std_string(L, 2, &skeletonFile, display);
    ok &= luaval_to_std_string(L, 3, &atlasFile, display);
    ok &= luaval_to_number(L, 4, &scale, display);
    ok &= toluafix_isfunction(L, 5, "LUA_FUNCTION", 0, &error) != 0;
    if (!ok) {
        return luaL_error(L, "invalid arguments in function '%s'", kBinding);
    }
    // Taken only once the arguments have passed, because an error exit after it would leave the
    // reference with nobody to free it.
    const int handler = toluafix_ref_function(L, 5, 0);
    SkeletonExtend::createDataAsyn(
        skeletonFile, atlasFile, [handler](sinewSkeletonData* record) { deliver(handler, record); },
        static_cast<float>(scale));
    // Leaves just the object itself, so the call returns it to the script.
    lua_settop(L, 1);
    return 1;
}

} // namespace

int register_all_fw_zq_sinew(lua_State* L)
{
    if (L == nullptr) {
        return 0;
    }
    const int top = lua_gettop(L);
    fw::luabind::openModule(L, "sn");
    lua_register_fw_zq_sinew_auto_SkeletonExtend(L);
    lua_register_fw_zq_sinew_auto_sinewSkeletonData(L);
    fw::luabind::closeModule(L, "sn");
    // The hand-written method joins the generated ones.
    lua_pushstring(L, "SkeletonExtend");
    lua_rawget(L, LUA_REGISTRYINDEX);
    // The lookup relies on the registrations above having run; if it finds no table, the method is
    // left out and the stack is still restored below.
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "createDataAsyn");
        lua_pushcfunction(L, lua_fw_zq_sinew_SkeletonExtend_createDataAsyn);
        lua_rawset(L, -3);
    }
    lua_settop(L, top);
    return 1;
}
