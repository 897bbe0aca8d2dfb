// The hand-written forms of the menus: the item creators, the tap handler a
// script gives an item, and the creators and grid layouts that take their
// items or counts as separate arguments. Scripts give an item its action as
// a tap handler; the creators here make items without a native callback.
#pragma once

extern "C" {
#include "lua.h"
}

namespace fw::luamanual {

// Stored into the class tables by register_core_manual_bindings.
int lua_fw_MenuItem_registerScriptTapHandler(lua_State* L);
int lua_fw_MenuItem_unregisterScriptTapHandler(lua_State* L);
int lua_fw_MenuItemImage_create(lua_State* L);
int lua_fw_MenuItemLabel_create(lua_State* L);
int lua_fw_MenuItemFont_create(lua_State* L);
int lua_fw_MenuItemSprite_create(lua_State* L);
int lua_fw_MenuItemToggle_create(lua_State* L);
int lua_fw_Menu_create(lua_State* L);
int lua_fw_Menu_alignItemsInRows(lua_State* L);
int lua_fw_Menu_alignItemsInColumns(lua_State* L);
int lua_fw_LayerMultiplex_create(lua_State* L);

} // namespace fw::luamanual
