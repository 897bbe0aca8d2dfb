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
    bool ok = false;
    {
        std::string url;
        ok = luaval_to_std_string(L, 2, &url, binding);
        if (ok) {
            tree = Properties::createNonRefCounted(url);
        }
    }
    if (!ok) {
        return luabind::invalidArguments(L, binding);
    }
    // The tree is the script's: collecting its user data deletes it. A file
    // that gives no tree gives nil.
    return luabind::pushNew(L, tree, "fw.Properties");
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
