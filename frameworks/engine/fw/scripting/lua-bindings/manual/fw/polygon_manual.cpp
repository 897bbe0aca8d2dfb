// The hand-written parts of the polygon records: the tracer's static that
// hands a script a polygon record of its own, the record's "rect" and
// "filename" fields, and the collectors that delete the records and tracers a
// script owns.
#include <new>
#include <string>

#include "2d/autopolygon/fwAutoPolygon.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"

extern "C" {
#include "lauxlib.h"
}

namespace fw::luamanual {

namespace {

int lua_fw_AutoPolygon_generatePolygon(lua_State* L)
{
    constexpr const char* binding = "lua_fw_AutoPolygon_generatePolygon";
    const int argc = lua_gettop(L) - 1;
    if (argc < 1 || argc > 4) {
        return luabind::wrongCount(L, "fw.AutoPolygon:generatePolygon", argc, 1, luabind::kStaticEnd);
    }
    PolygonInfo* info = nullptr;
    bool ok = false;
    {
        std::string file;
        Rect rect = Rect::ZERO;
        double epsilon = 2.0;
        double threshold = 0.05;
        ok = luaval_to_std_string(L, 2, &file, binding);
        if (argc >= 2) {
            ok &= luaval_to_rect(L, 3, &rect, binding);
        }
        if (argc >= 3) {
            ok &= luaval_to_number(L, 4, &epsilon, binding);
        }
        if (argc >= 4) {
            ok &= luaval_to_number(L, 5, &threshold, binding);
        }
        if (ok) {
            info = new (std::nothrow) PolygonInfo(
                AutoPolygon::generatePolygon(file, rect, static_cast<float>(epsilon), static_cast<float>(threshold)));
        }
    }
    if (!ok) {
        return luabind::invalidArguments(L, binding);
    }
    // The record is the script's: collecting its user data deletes it. No
    // memory for it gives nil.
    return luabind::pushNew(L, info, "fw.PolygonInfo");
}

// Setters are called with the object and the value; a value that does not
// convert stores the empty value, as tolua++ fields do.
int lua_get_fw_PolygonInfo_rect(lua_State* L)
{
    auto info = luabind::self<PolygonInfo>(L, "fw.PolygonInfo", "lua_get_fw_PolygonInfo_rect");
    rect_to_luaval(L, info->getRect());
    return 1;
}

int lua_set_fw_PolygonInfo_rect(lua_State* L)
{
    auto info = luabind::self<PolygonInfo>(L, "fw.PolygonInfo", "lua_set_fw_PolygonInfo_rect");
    if (lua_gettop(L) == 2) {
        Rect rect = Rect::ZERO;
        if (!luaval_to_rect(L, 2, &rect, "lua_set_fw_PolygonInfo_rect")) {
            rect = Rect::ZERO;
        }
        info->setRect(rect);
    }
    return 0;
}

int lua_get_fw_PolygonInfo_filename(lua_State* L)
{
    auto info = luabind::self<PolygonInfo>(L, "fw.PolygonInfo", "lua_get_fw_PolygonInfo_filename");
    luabind::pushString(L, info->getFilename());
    return 1;
}

int lua_set_fw_PolygonInfo_filename(lua_State* L)
{
    auto info = luabind::self<PolygonInfo>(L, "fw.PolygonInfo", "lua_set_fw_PolygonInfo_filename");
    if (lua_gettop(L) == 2) {
        std::string filename;
        if (!luaval_to_std_string(L, 2, &filename, "lua_set_fw_PolygonInfo_filename")) {
            filename.clear();
        }
        info->setFilename(filename);
    }
    return 0;
}

int lua_fw_PolygonInfo_collector(lua_State* L)
{
    return luabind::collect<PolygonInfo>(L);
}

int lua_fw_AutoPolygon_collector(lua_State* L)
{
    return luabind::collect<AutoPolygon>(L);
}

} // namespace

// The records and tracers a script owns are deleted by their collectors.
TableRows polygonRows()
{
    static const Entry kAutoPolygon[] = {
        {"generatePolygon", lua_fw_AutoPolygon_generatePolygon},
        {".collector", lua_fw_AutoPolygon_collector},
    };
    static const Entry kPolygonInfo[] = {
        {"rect", lua_get_fw_PolygonInfo_rect, lua_set_fw_PolygonInfo_rect},
        {"filename", lua_get_fw_PolygonInfo_filename, lua_set_fw_PolygonInfo_filename},
        {".collector", lua_fw_PolygonInfo_collector},
    };
    static const ClassRow kRows[] = {
        classRow("fw.AutoPolygon", kAutoPolygon),
        classRow("fw.PolygonInfo", kPolygonInfo),
    };
    return tableRows(kRows);
}

} // namespace fw::luamanual
