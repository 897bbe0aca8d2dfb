/*
 * Copies image source records and layout margins between C++ and Lua tables, writing fields raw
 * and reading edges through ordinary indexing.
 */
#include "scripting/lua-bindings/manual/ui/LuaUiConversions.h"

extern "C" {
#include "lua.h"
}

namespace {

// Expects the table on top of the stack and leaves it there.
void setNumber(lua_State* L, const char* key, lua_Number value)
{
    lua_pushstring(L, key);
    lua_pushnumber(L, value);
    lua_rawset(L, -3);
}

void setString(lua_State* L, const char* key, const std::string& value)
{
    // The length is passed along, so a zero byte inside the text does not cut it short.
    lua_pushstring(L, key);
    lua_pushlstring(L, value.data(), value.size());
    lua_rawset(L, -3);
}

float edgeOf(lua_State* L, int table, const char* key)
{
    lua_pushstring(L, key);
    lua_gettable(L, table);
    // lua_tonumber gives 0 for what is no number and converts numeric text.
    const float edge = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return edge;
}

} // namespace

void textureresource_to_luaval(lua_State* L, const fw::ui::TextureResource& resource)
{
    lua_createtable(L, 0, 3);
    setNumber(L, "type", static_cast<lua_Number>(static_cast<int32_t>(resource.type)));
    setString(L, "file", resource.file);
    setString(L, "plist", resource.plist);
}

void margin_to_luaval(lua_State* L, const fw::ui::Margin& margin)
{
    lua_createtable(L, 0, 4);
    setNumber(L, "left", margin.left);
    setNumber(L, "top", margin.top);
    setNumber(L, "right", margin.right);
    setNumber(L, "bottom", margin.bottom);
}

void luaval_to_margin(lua_State* L, int lo, fw::ui::Margin* margin)
{
    // edgeOf pushes a key before it indexes, which would shift a relative index. With 3 values on
    // the stack, -1 becomes 3.
    const int table = lo < 0 && lo > LUA_REGISTRYINDEX ? lua_gettop(L) + lo + 1 : lo;
    const float left = edgeOf(L, table, "left");
    const float top = edgeOf(L, table, "top");
    const float right = edgeOf(L, table, "right");
    const float bottom = edgeOf(L, table, "bottom");
    // Set only after all four reads, so an indexing error leaves the margin unchanged.
    margin->setMargin(left, top, right, bottom);
}
