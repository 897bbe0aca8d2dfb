// The hand-written functions of fw.Properties (auto/data/properties.txt): a
// property tree a script owns, and the collector that deletes it.
#include <string>

#include "renderer/Properties.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"

extern "C" {
#include "lauxlib.h"
}

namespace fw::luamanual {

namespace {

int lua_fw_Properties_createNonRefCounted(lua_State* L)
{
    constexpr const char* binding = "lua_fw_Properties_createNonRefCounted";
    luabind::requireCount(L, "fw.Properties:createNonRefCounted", 1, luabind::kStaticEnd);
    Properties* tree = nullptr;
    {
        std::string url;
        if (!luaval_to_std_string(L, 2, &url, binding)) {
            tree = nullptr;
        } else {
            tree = Properties::createNonRefCounted(url);
            if (!tree) {
                lua_pushnil(L);
                return 1;
            }
        }
    }
    if (!tree) {
        return luabind::invalidArguments(L, binding);
    }
    // The tree is the script's: collecting its user data deletes it.
    tolua_pushusertype(L, tree, "fw.Properties");
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

int lua_fw_Properties_collector(lua_State* L)
{
    return luabind::collect<Properties>(L);
}

} // namespace

TableRows propertiesRows()
{
    static const Entry kProperties[] = {
        {"createNonRefCounted", lua_fw_Properties_createNonRefCounted},
        {".collector", lua_fw_Properties_collector},
    };
    static const ClassRow kRows[] = {classRow("fw.Properties", kProperties)};
    return tableRows(kRows);
}

} // namespace fw::luamanual
