#include "scripting/lua-bindings/manual/experimental/lua_fw_experimental_manual.hpp"

#include <cstdint>

#include "2d/FastTMXLayer.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"

extern "C" {
#include "lauxlib.h"
}

namespace {

constexpr const char* kLayerType = "fwexp.TMXLayer";

// fwexp.TMXLayer:getTileGIDAt(cell [, flags]): the tile id and, when a second
// number is given (its value is not read), the flip bits as a signed word;
// 0 for the bits otherwise. Values that do not convert give no results.
int lua_fw_experimental_TMXLayer_getTileGIDAt(lua_State* L)
{
    constexpr const char* binding = "lua_fw_experimental_TMXLayer_getTileGIDAt";
    auto layer = fw::luabind::self<fw::experimental::TMXLayer>(L, kLayerType, binding);
    const int argc = lua_gettop(L) - 1;
    if (argc != 1 && argc != 2) {
        return fw::luabind::wrongCount(L, "fwexp.TMXLayer:getTileGIDAt", argc, 1, fw::luabind::kMemberEnd);
    }
    fw::Vec2 cell;
    int unused = 0;
    if (!luaval_to_vec2(L, 2, &cell, binding) || (argc == 2 && !luaval_to_int32(L, 3, &unused, binding))) {
        return 0;
    }
    fw::TMXTileFlags flags = static_cast<fw::TMXTileFlags>(0);
    const uint32_t gid = layer->getTileGIDAt(cell, argc == 2 ? &flags : nullptr);
    tolua_pushnumber(L, static_cast<lua_Number>(gid));
    // The horizontal flip is the top bit: with it the word reads negative.
    tolua_pushnumber(L, static_cast<lua_Number>(static_cast<int32_t>(static_cast<uint32_t>(flags))));
    return 2;
}

const fw::luamanual::Entry kTMXLayer[] = {
    {"getTileGIDAt", lua_fw_experimental_TMXLayer_getTileGIDAt},
};

const fw::luamanual::ClassRow kRows[] = {
    {kLayerType, kTMXLayer, 1},
};

} // namespace

int register_all_fw_experimental_manual(lua_State* L)
{
    if (!L) {
        return 0;
    }
    for (const fw::luamanual::ClassRow& row : kRows) {
        fw::luamanual::extendClass(L, row);
    }
    return 0;
}

namespace fw::luamanual {

std::vector<std::string> experimentalHandWrittenNames(const char* luaType)
{
    std::vector<std::string> names;
    for (const ClassRow& row : kRows) {
        if (std::string(row.luaType) == luaType) {
            for (int i = 0; i < row.count; ++i) {
                names.emplace_back(row.entries[i].name);
            }
        }
    }
    return names;
}

} // namespace fw::luamanual
