// Hand-written functions of the resource and platform classes: a property
// tree a script owns, a whole file as text, the user-defaults singleton, the
// application's platform questions, the view's current touches and the
// camera's unprojection.
#pragma once

extern "C" {
#include "lua.h"
}

namespace fw::luamanual {

// fw.Properties:createNonRefCounted(url) and the collector that deletes a
// tree the script owns.
int lua_fw_Properties_createNonRefCounted(lua_State* L);
int lua_fw_Properties_collector(lua_State* L);

int lua_fw_FileUtils_getStringFromFile(lua_State* L);
int lua_fw_UserDefault_getInstance(lua_State* L);
int lua_fw_Application_isIOS64bit(lua_State* L);
int lua_fw_Application_is64BitIOSDevice(lua_State* L);
int lua_fw_GLView_getAllTouches(lua_State* L);
int lua_fw_Camera_unproject(lua_State* L);

} // namespace fw::luamanual
