// Module fwui for scripts: the generated class tables (register_all_fw_ui)
// and what is written by hand beside them: the listeners that take a script
// function (a widget's touches and clicks, a check box's selection), a layout
// parameter's margin as a table, and the focus handler that module fw's
// focus listener gains once the widgets exist.
#pragma once

#include <string>
#include <vector>

struct lua_State;

// Registers module fwui, its hand-written additions, the experimental
// classes built on its widget, and the focus listener's additions, when the
// state's _G is a table. Returns 1.
int register_ui_module(lua_State* L);

// Stores the hand-written functions into the fwui class tables (a missing
// class table is skipped). Returns 0.
int register_all_fw_ui_manual(lua_State* L);

// The experimental classes that stand on fwui.Widget (module fwexp's video
// player and web view, with their hand-written parts), which
// register_ui_module registers once the widget is there.
int register_all_fw_experimental_video(lua_State* L);
int register_all_fw_experimental_video_manual(lua_State* L);
int register_all_fw_experimental_webview(lua_State* L);
int register_all_fw_experimental_webview_manual(lua_State* L);

namespace fw::luamanual {

// The names register_ui_module stores by hand into luaType's class table, in
// order; they replace any generated method of the same name.
std::vector<std::string> uiHandWrittenNames(const char* luaType);

} // namespace fw::luamanual
