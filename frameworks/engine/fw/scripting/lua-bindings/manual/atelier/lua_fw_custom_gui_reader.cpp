/*
 * Exposes the script-defined widget reader to Lua as a class with one static create call. The call
 * turns its two Lua functions into references and hands them to a new reader, which owns them from
 * then on.
 */
#include "scripting/lua-bindings/manual/atelier/lua_fw_custom_gui_reader.hpp"

#include <string>

#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/atelier/CustomGUIReader.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}
#include "tolua++.h"

namespace {

const char* const kReaderType = "atl.CustomGUIReader";

int lua_fw_custom_gui_reader_CustomGUIReader_create(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    // lua_type is strict here: a number is refused, though Lua could convert it to a string.
    if (argc != 3 || lua_type(L, 2) != LUA_TSTRING) {
        return fw::luabind::wrongCount(L, "atl.CustomGUIReader:create", argc, 1, fw::luabind::kNoEnd);
    }
    size_t size = 0;
    const char* name = lua_tolstring(L, 2, &size);
    const std::string className(name, size);
    // The stack holds the name at 2, the create function at 3 and the property function at 4.
    const int setPropsFunc = toluafix_ref_function(L, 4, 0);
    const int createFunc = toluafix_ref_function(L, 3, 0);
    object_to_luaval(L, kReaderType, atelier::CustomGUIReader::create(className, createFunc, setPropsFunc));
    return 1;
}

const fw::luabind::Method kMethods[] = {
    {"create", lua_fw_custom_gui_reader_CustomGUIReader_create},
};

} // namespace

int register_all_fw_custom_gui_reader(lua_State* L)
{
    if (L == nullptr) {
        return 0;
    }
    const int top = lua_gettop(L);
    fw::luabind::openModule(L, "atl");
    fw::luabind::registerClass<atelier::CustomGUIReader>(L, "CustomGUIReader", kReaderType, "fw.Ref", nullptr, kMethods,
                                                         1);
    fw::luabind::closeModule(L, "atl");
    // Drops whatever the registration steps left, so the caller's stack height is unchanged.
    lua_settop(L, top);
    return 1;
}
