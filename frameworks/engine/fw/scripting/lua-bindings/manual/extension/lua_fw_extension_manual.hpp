// The extension classes of module fw (the controls, the scroll and table
// views, the hot-update managers and their events), which the application
// registers with its engine modules after the UI module, and the functions
// through which scripts attach their handlers to them.
#pragma once

#include <string>
#include <vector>

struct lua_State;

// Registers the generated extension classes (register_all_fw_extension) in
// module fw, then the hand-written functions. Returns 1; registers nothing
// when the state has no global table.
int register_extension_module(lua_State* L);

// Adds the handler functions (control events, scroll and table view
// delegates and handlers, the table view's and the hot-update listener's
// create, the package manager's delegate) to the registered class tables.
int register_extension_manual_bindings(lua_State* L);

namespace fw::luamanual {

// A manager hands out its manifests read-only; scripts reach them only
// through their getters, which change nothing.
template <class T>
T* readOnlyObject(const T* object)
{
    return const_cast<T*>(object);
}

// The method names register_extension_manual_bindings stores into luaType's
// class table, in registration order.
std::vector<std::string> extensionHandWrittenNames(const char* luaType);

} // namespace fw::luamanual
