// Hand-written rather than generated: the classes live in module "zq" under
// bare Lua type names, and BezierAction:create answers bad arguments with no
// value instead of an error.
#include "lua_zqextension.h"

#include "2d/Node.h"
#include "BezierAction.h"
#include "TrackAction.h"
#include "TrackAction2.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace {

namespace kit = fw::luabind;

using fw::luabind::argumentCount;

// Returns 1, the single action left on the stack as the call's result.
template <class Action>
int push(lua_State* L, const char* luaType, Action* action)
{
    kit::pushObject<Action>(L, luaType, action);
    return 1;
}

// (duration, point table) -> Action::create-like call.
template <class Action, Action* (*make)(float, const fw::Vec3&)>
int withPoint(lua_State* L, const char* luaType, const char* display, const char* binding)
{
    // The class table is at index 1 because scripts call with a colon, so the two arguments are at
    // 2 and 3.
    const int argc = argumentCount(L);
    if (argc != 2) {
        return kit::wrongCount(L, display, argc, 2, kit::kStaticEnd);
    }
    double duration = 0.0;
    fw::Vec3 point;
    // A duration that fails stops the test, so the point is converted only after a valid number.
    if (!luaval_to_number(L, 2, &duration, binding) || !luaval_to_vec3(L, 3, &point, binding)) {
        return kit::invalidArguments(L, binding);
    }
    // Lua numbers are doubles; the factory takes a float, so the duration is narrowed here.
    return push(L, luaType, make(static_cast<float>(duration), point));
}

// (duration, fw.Node) -> Action::create-like call.
template <class Action, Action* (*make)(float, fw::Node*)>
int withNode(lua_State* L, const char* luaType, const char* display, const char* binding)
{
    const int argc = argumentCount(L);
    if (argc != 2) {
        return kit::wrongCount(L, display, argc, 2, kit::kStaticEnd);
    }
    double duration = 0.0;
    fw::Node* node = nullptr;
    if (!luaval_to_number(L, 2, &duration, binding) || !luaval_to_object<fw::Node>(L, 3, "fw.Node", &node, binding)) {
        return kit::invalidArguments(L, binding);
    }
    // The action keeps the bare node pointer without retaining it, so the script must keep the
    // node alive while the action runs.
    return push(L, luaType, make(static_cast<float>(duration), node));
}

// For TrackAction the plain create takes the point and create2 the node.
int lua_fw_zqextension_TrackAction_create(lua_State* L)
{
    return withPoint<TrackAction, &TrackAction::create>(L, "TrackAction", "TrackAction:create",
                                                        "lua_fw_zqextension_TrackAction_create");
}

int lua_fw_zqextension_TrackAction_create2(lua_State* L)
{
    return withNode<TrackAction, &TrackAction::create2>(L, "TrackAction", "TrackAction:create2",
                                                        "lua_fw_zqextension_TrackAction_create2");
}

// Here the names are the other way round from TrackAction: create takes the node and create2 the
// point. Swapping the templates would make existing scripts fail on their second argument.
int lua_fw_zqextension_TrackAction2_create(lua_State* L)
{
    return withNode<TrackAction2, &TrackAction2::create>(L, "TrackAction2", "TrackAction2:create",
                                                         "lua_fw_zqextension_TrackAction2_create");
}

int lua_fw_zqextension_TrackAction2_create2(lua_State* L)
{
    return withPoint<TrackAction2, &TrackAction2::create2>(L, "TrackAction2", "TrackAction2:create2",
                                                           "lua_fw_zqextension_TrackAction2_create2");
}

// (duration, {first control, second control, end}); anything else that is
// two arguments gives no value.
int lua_fw_zqextension_BezierAction_create(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc != 2) {
        return kit::wrongCount(L, "BezierAction:create", argc, 2, "\n");
    }
    // Tests the exact type, so a numeric string such as "2" is refused too, although lua_tonumber
    // would convert it.
    if (lua_type(L, 2) != LUA_TNUMBER || !lua_istable(L, 3)) {
        return 0;
    }
    fw::Vec3 points[3];
    for (int i = 0; i < 3; ++i) {
        // Lua lists count from 1, so points[0] comes from entry 1. A list that is too short yields
        // nil here, which fails the table test.
        lua_rawgeti(L, 3, i + 1);
        // Uses the absolute index of the top, which still names this entry if the converter pushes
        // values of its own.
        const bool ok = lua_istable(L, -1) && luaval_to_vec3(L, lua_gettop(L), &points[i]);
        // Popped before the result is looked at, so success and failure leave the stack alike.
        lua_pop(L, 1);
        if (!ok) {
            return 0;
        }
    }
    const auto duration = static_cast<float>(lua_tonumber(L, 2));
    // The script lists the end point last but create takes it first, hence the order 2, 0, 1.
    return push(L, "BezierAction", BezierAction::create(points[2], points[0], points[1], duration));
}

// N is deduced from the array, so the count passed on follows the method list when entries are
// added. The same name serves as both the Lua type and the class name.
template <class T, size_t N>
void registerAction(lua_State* L, const char* name, const kit::Method (&methods)[N])
{
    kit::registerClass<T>(L, name, name, "fw.ActionInterval", nullptr, methods, static_cast<int>(N));
}

} // namespace

// Registers the two tracking actions; the Bezier action has its own function below.
int register_all_zq_actions(lua_State* L)
{
    static const kit::Method trackAction2[] = {
        {"create", lua_fw_zqextension_TrackAction2_create},
        {"create2", lua_fw_zqextension_TrackAction2_create2},
    };
    static const kit::Method trackAction[] = {
        {"create", lua_fw_zqextension_TrackAction_create},
        {"create2", lua_fw_zqextension_TrackAction_create2},
    };
    // The classes must be registered between opening and closing the module, or they would not
    // land in "zq".
    kit::openModule(L, "zq");
    registerAction<TrackAction2>(L, "TrackAction2", trackAction2);
    registerAction<TrackAction>(L, "TrackAction", trackAction);
    kit::closeModule(L, "zq");
    return 1;
}

int register_zq_bezier_action(lua_State* L)
{
    static const kit::Method bezierAction[] = {
        {"create", lua_fw_zqextension_BezierAction_create},
    };
    // Opens the same module name as register_all_zq_actions, so all three classes are reached
    // through "zq".
    kit::openModule(L, "zq");
    registerAction<BezierAction>(L, "BezierAction", bezierAction);
    kit::closeModule(L, "zq");
    return 1;
}
