// The hand-written creators of the Bezier actions
// (auto/data/transform_actions.txt): the duration and an array of the
// control points and the end point.
#include <memory>

#include "2d/actions/ActionTransform.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_action_support.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"

namespace fw::luamanual {

namespace {

// The Bezier creators: points 1 and 2 are the control points, point 3 the
// end; later points are not used.
template <class T>
int createBezier(lua_State* L, const char* display, const char* binding, const char* luaType)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) {
        return luabind::wrongCount(L, display, argc, 2, luabind::kLineEnd);
    }
    T* action = nullptr;
    {
        double duration = 0;
        std::unique_ptr<Vec2[]> points;
        int count = 0;
        if (!durationAndPoints(L, binding, &duration, &points, &count) || count < 3) {
            return 0;
        }
        BezierConfig config;
        config.controlPoint_1 = points[0];
        config.controlPoint_2 = points[1];
        config.endPosition = points[2];
        action = T::create(static_cast<float>(duration), config);
    }
    if (!action) {
        return luabind::wrongCount(L, display, argc, 2, luabind::kLineEnd);
    }
    object_to_luaval<T>(L, luaType, action);
    return 1;
}

int lua_fw_BezierBy_create(lua_State* L)
{
    return createBezier<BezierBy>(L, "fw.BezierBy:create", "lua_fw_BezierBy_create", "fw.BezierBy");
}

int lua_fw_BezierTo_create(lua_State* L)
{
    return createBezier<BezierTo>(L, "fw.BezierTo:create", "lua_fw_BezierTo_create", "fw.BezierTo");
}

} // namespace

TableRows transformActionsRows()
{
    static const Entry kBezierBy[] = {{"create", lua_fw_BezierBy_create}};
    static const Entry kBezierTo[] = {{"create", lua_fw_BezierTo_create}};
    static const ClassRow kRows[] = {
        classRow("fw.BezierBy", kBezierBy),
        classRow("fw.BezierTo", kBezierTo),
    };
    return tableRows(kRows);
}

} // namespace fw::luamanual
