// What the hand-written action bindings of several tables share: the
// duration and point list of the spline and Bezier creators, and the reverse
// of the camera and grid actions.
#pragma once

#include <memory>

#include "2d/actions/ActionInterval.h"
#include "math/Vec2.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"

extern "C" {
#include "lua.h"
}

namespace fw::luamanual {

// The duration and the points of a spline or Bezier creator; false (nothing
// to push) when either does not convert. An empty array gives no points.
inline bool durationAndPoints(lua_State* L, const char* binding, double* duration, std::unique_ptr<Vec2[]>* points,
                              int* count)
{
    if (!luaval_to_number(L, 2, duration, binding)) {
        return false;
    }
    Vec2* raw = nullptr;
    *count = 0;
    if (!luaval_to_array_of_vec2(L, 3, &raw, count, binding)) {
        return false;
    }
    points->reset(raw);
    return true;
}

// The reverse of a camera or grid action, pushed as its own type.
template <class T>
int reverseAs(lua_State* L, const char* luaType, const char* binding, const char* display)
{
    T* action = luabind::self<T>(L, luaType, binding).get();
    luabind::requireCount(L, display, 0, luabind::kMemberEnd);
    object_to_luaval<ActionInterval>(L, luaType, action->reverse());
    return 1;
}

} // namespace fw::luamanual
