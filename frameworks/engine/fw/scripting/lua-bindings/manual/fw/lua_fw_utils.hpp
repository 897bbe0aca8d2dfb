// The script-side helpers without a class binding: the fw.utils table and the
// global matrix and vector functions.
#pragma once

extern "C" {
#include "lua.h"
}

namespace fw::luamanual {

// fw.utils functions (colon calls on the table).
int tolua_fw_utils_captureScreen(lua_State* L);
int tolua_fw_utils_findChildren(lua_State* L);

// Global matrix and vector functions (dot calls).
int tolua_fw_mat4_getInversed(lua_State* L);
int tolua_fw_mat4_transformVector(lua_State* L);
int tolua_fw_mat4_decompose(lua_State* L);
int tolua_fw_mat4_multiply(lua_State* L);
int tolua_fw_mat4_translate(lua_State* L);
int tolua_fw_mat4_createRotationZ(lua_State* L);
int tolua_fw_mat4_setIdentity(lua_State* L);
int tolua_fw_mat4_createTranslation(lua_State* L);
int tolua_fw_mat4_createRotation(lua_State* L);
int tolua_fw_vec3_cross(lua_State* L);

} // namespace fw::luamanual

int register_utils_bindings(lua_State* L);
int register_math_bindings(lua_State* L);
