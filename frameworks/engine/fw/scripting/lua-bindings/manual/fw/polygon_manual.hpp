// The hand-written parts of the polygon records: the tracer's static that
// hands a script a polygon record of its own, the record's "rect" and
// "filename" fields, and the collectors that delete the records and tracers a
// script owns.
#pragma once

extern "C" {
#include "lua.h"
}

namespace fw::luamanual {

// fw.AutoPolygon:generatePolygon(file [, rect [, epsilon [, threshold]]]).
int lua_fw_AutoPolygon_generatePolygon(lua_State* L);

// The getter and setter of fw.PolygonInfo's fields.
int lua_get_fw_PolygonInfo_rect(lua_State* L);
int lua_set_fw_PolygonInfo_rect(lua_State* L);
int lua_get_fw_PolygonInfo_filename(lua_State* L);
int lua_set_fw_PolygonInfo_filename(lua_State* L);

// ".collector" of fw.PolygonInfo and fw.AutoPolygon.
int lua_fw_PolygonInfo_collector(lua_State* L);
int lua_fw_AutoPolygon_collector(lua_State* L);

} // namespace fw::luamanual
