// The hand-written shader functions: a program made from two shader files,
// its uniforms and attributes as tables, uniform setters fed from Lua arrays,
// a program state's vertex attribute at an offset into the bound array
// buffer, a texture's four sampling parameters, and a batch node's sprites.
#pragma once

extern "C" {
#include "lua.h"
}

namespace fw::luamanual {

// fw.GLProgram.
int lua_fw_GLProgram_create(lua_State* L);
int lua_fw_GLProgram_getProgram(lua_State* L);
int lua_fw_GLProgram_setUniformLocationF32(lua_State* L);
int lua_fw_GLProgram_getUniform(lua_State* L);
int lua_fw_GLProgram_setUniformLocationWithMatrix2fv(lua_State* L);
int lua_fw_GLProgram_setUniformLocationWithMatrix3fv(lua_State* L);
int lua_fw_GLProgram_setUniformLocationWithMatrix4fv(lua_State* L);
int lua_fw_GLProgram_setUniformLocationWith2iv(lua_State* L);
int lua_fw_GLProgram_setUniformLocationWith3iv(lua_State* L);
int lua_fw_GLProgram_setUniformLocationWith4iv(lua_State* L);
int lua_fw_GLProgram_getVertexAttrib(lua_State* L);

int lua_fw_GLProgramState_setVertexAttribPointer(lua_State* L);
int lua_fw_Texture2D_setTexParameters(lua_State* L);
int lua_fw_SpriteBatchNode_getDescendants(lua_State* L);

} // namespace fw::luamanual
