// The hand-written creators of the spline actions
// (auto/data/spline_actions.txt): the duration, an array of points and, for
// the cardinal spline, the tension.
#include <memory>

#include "2d/actions/ActionSpline.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_action_support.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"

namespace fw::luamanual {

namespace {

// The spline creators. Make builds the action from the duration, the point
// list and the tension (read only when the creator takes one).
template <class T, class Make>
int createSpline(lua_State* L, const char* display, const char* binding, const char* luaType, int expected, Make make)
{
    // Slot 1 holds the class the method is called on, so create(duration, points, tension) has a
    // stack top of 4 and an argc of 3.
    const int argc = lua_gettop(L) - 1;
    if (argc != expected) {
        return luabind::wrongCount(L, display, argc, expected, luabind::kLineEnd);
    }
    // Declared outside the block so that the result outlives the point buffer. The buffer is freed
    // at the block's end, before the pushes and error reports below, because a Lua error that
    // leaves by longjmp would skip its destructor.
    T* action = nullptr;
    {
        double duration = 0;
        double tension = 0;
        std::unique_ptr<Vec2[]> points;
        int count = 0;
        // The tension is read from slot 4 only when three arguments are expected; otherwise it
        // stays 0. A failed conversion returns no values to the script.
        if (!durationAndPoints(L, binding, &duration, &points, &count) ||
            (expected == 3 && !luaval_to_number(L, 4, &tension, binding))) {
            return 0;
        }
        // An empty point list skips the creation, leaves action null and so ends in the count
        // error below, even though argc equals expected there.
        if (count > 0) {
            PointArray* list = PointArray::create(count);
            if (!list) {
                return 0;
            }
            // The points are added in script order, since their order is the path of the spline.
            for (int i = 0; i < count; ++i) {
                list->addControlPoint(points[i]);
            }
            action = make(static_cast<float>(duration), list, static_cast<float>(tension));
        }
    }
    // No points, or an action the engine would not make.
    if (!action) {
        return luabind::wrongCount(L, display, argc, expected, luabind::kLineEnd);
    }
    object_to_luaval<T>(L, luaType, action);
    return 1;
}

int lua_fw_CardinalSplineBy_create(lua_State* L)
{
    // The expected count of 3 is also what makes createSpline read the tension.
    return createSpline<CardinalSplineBy>(L, "fw.CardinalSplineBy:create", "lua_fw_CardinalSplineBy_create",
                                          "fw.CardinalSplineBy", 3,
                                          [](float duration, PointArray* points, float tension) {
                                              return CardinalSplineBy::create(duration, points, tension);
                                          });
}

int lua_fw_CatmullRomBy_create(lua_State* L)
{
    // With two arguments expected, the lambda still has to accept a tension to fit the shared
    // call, and drops it.
    return createSpline<CatmullRomBy>(
        L, "fw.CatmullRomBy:create", "lua_fw_CatmullRomBy_create", "fw.CatmullRomBy", 2,
        [](float duration, PointArray* points, float) { return CatmullRomBy::create(duration, points); });
}

int lua_fw_CatmullRomTo_create(lua_State* L)
{
    return createSpline<CatmullRomTo>(
        L, "fw.CatmullRomTo:create", "lua_fw_CatmullRomTo_create", "fw.CatmullRomTo", 2,
        [](float duration, PointArray* points, float) { return CatmullRomTo::create(duration, points); });
}

} // namespace

TableRows splineActionsRows()
{
    static const Entry kCardinalSplineBy[] = {{"create", lua_fw_CardinalSplineBy_create}};
    static const Entry kCatmullRomBy[] = {{"create", lua_fw_CatmullRomBy_create}};
    static const Entry kCatmullRomTo[] = {{"create", lua_fw_CatmullRomTo_create}};
    // Each creator is registered under the same class name that it gives createSpline for the
    // pushed action.
    static const ClassRow kRows[] = {
        classRow("fw.CardinalSplineBy", kCardinalSplineBy),
        classRow("fw.CatmullRomBy", kCatmullRomBy),
        classRow("fw.CatmullRomTo", kCatmullRomTo),
    };
    return tableRows(kRows);
}

} // namespace fw::luamanual
