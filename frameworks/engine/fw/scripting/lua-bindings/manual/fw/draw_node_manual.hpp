// The draw node's shapes from Lua arrays of points: polygons, polylines and
// points with a count the script gives, and the two splines through a point
// list.
#pragma once

extern "C" {
#include "lua.h"
}

namespace fw::luamanual {

// Stored into the class table of fw.DrawNode by register_core_manual_bindings.
int lua_fw_DrawNode_drawPolygon(lua_State* L);
int lua_fw_DrawNode_drawSolidPoly(lua_State* L);
int lua_fw_DrawNode_drawPoly(lua_State* L);
int lua_fw_DrawNode_drawCardinalSpline(lua_State* L);
int lua_fw_DrawNode_drawCatmullRom(lua_State* L);
int lua_fw_DrawNode_drawPoints(lua_State* L);

} // namespace fw::luamanual
