#include "scripting/lua-bindings/manual/fw/instant_actions_manual.hpp"

#include <cmath>
#include <cstdint>
#include <memory>

#include "2d/ActionCamera.h"
#include "2d/ActionGrid.h"
#include "2d/ActionInterval.h"
#include "2d/ActionSpline.h"
#include "2d/ActionTransform.h"
#include "2d/Node.h"
#include "base/Scheduler.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_arguments.hpp"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
}

namespace fw::luamanual {

namespace {

using HandlerType = ScriptHandlerMgr::HandlerType;
using luabind::self;

// The Lua engine when its state is L: the one whose registry a value of L
// was kept in and whose stack calls L's functions.
LuaEngine* engineOf(lua_State* L)
{
    LuaEngine* engine = LuaEngine::peekInstance();
    return engine && engine->getLuaStack() && engine->getLuaStack()->getLuaState() == L ? engine : nullptr;
}

// The value a script gave a call-function action, kept in the Lua registry
// for as long as any copy of the action's function lives (the action, its
// clones, the clones' clones), so that every run finds it. Its key is never
// reused in the process, so it can never name another value, even in a
// state made later at the same address.
class CallFuncData {
public:
    // Keeps the value at the index.
    CallFuncData(lua_State* L, int index) : _state(L), _key(static_cast<lua_Number>(++s_lastKey))
    {
        pushTable(L);
        lua_pushnumber(L, _key);
        lua_pushvalue(L, index);
        lua_rawset(L, -3);
        lua_pop(L, 1);
    }
    ~CallFuncData()
    {
        // A state that is gone took the value with it.
        if (engineOf(_state)) {
            pushTable(_state);
            lua_pushnumber(_state, _key);
            lua_pushnil(_state);
            lua_rawset(_state, -3);
            lua_pop(_state, 1);
        }
    }
    CallFuncData(const CallFuncData&) = delete;
    CallFuncData& operator=(const CallFuncData&) = delete;

    // Pushes the value (nil when it is gone).
    void push(lua_State* L) const
    {
        pushTable(L);
        lua_pushnumber(L, _key);
        lua_rawget(L, -2);
        lua_remove(L, -2);
    }

private:
    static void pushTable(lua_State* L)
    {
        lua_getfield(L, LUA_REGISTRYINDEX, "fw.CallFunc.data");
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushvalue(L, -1);
            lua_setfield(L, LUA_REGISTRYINDEX, "fw.CallFunc.data");
        }
    }

    // Whole numbers stay exact in a Lua number up to 2^53.
    static inline uint64_t s_lastKey = 0;
    lua_State* _state;
    lua_Number _key;
};

// The function of a call-function action made by a script. The action that
// runs it passes itself, so each copy of the action calls its own reference
// to the script function (a clone's reference stays valid when the first
// action is gone).
void callScript(lua_State* L, const std::shared_ptr<CallFuncData>& data, void* action, Node* target)
{
    LuaEngine* engine = engineOf(L);
    if (!engine) {
        return;
    }
    const int handler = ScriptHandlerMgr::getInstance()->getObjectHandler(action, HandlerType::CALL_FUNC);
    if (handler == 0) {
        return;
    }
    LuaStack* stack = engine->getLuaStack();
    if (target) {
        stack->pushObject(target, "fw.Node");
    } else {
        stack->pushNil();
    }
    int numArgs = 1;
    if (data) {
        // Only a table is handed on.
        data->push(L);
        if (lua_istable(L, -1)) {
            numArgs = 2;
        } else {
            lua_pop(L, 1);
        }
    }
    stack->executeFunctionByHandler(handler, numArgs);
    stack->clean();
}

// A number argument as an unsigned 32-bit value; false for one outside that
// range (no entry can have such an identifier).
bool entryIdAt(lua_State* L, int index, unsigned int* out)
{
    const double value = tolua_tonumber(L, index, 0);
    if (!(value >= 0.0 && value <= 4294967295.0)) {
        return false;
    }
    *out = static_cast<unsigned int>(value);
    return true;
}

// Sequences and spawns: one array of actions, or the actions themselves.
template <class T>
int createFromActions(lua_State* L, const char* display, const char* binding, const char* luaType)
{
    const int argc = lua_gettop(L) - 1;
    if (argc < 1) {
        return luabind::wrongCount(L, display, argc, 1, luabind::kLineEnd);
    }
    T* action = nullptr;
    if (argc == 1 && lua_istable(L, 2) && !luaconv::userPointer(L, 2)) {
        Vector<FiniteTimeAction*> actions;
        luaval_to_fwvector(L, 2, &actions, binding);
        action = T::create(actions);
    } else {
        // Anything but an action would be run as one.
        if (!allTakeAs<FiniteTimeAction>(L, 2)) {
            return luabind::invalidArguments(L, binding);
        }
        action = T::create(objectsFrom<FiniteTimeAction>(L));
    }
    object_to_luaval<T>(L, luaType, action);
    return 1;
}

// The duration and the points of a spline or Bezier creator; false (nothing
// to push) when either does not convert. An empty array gives no points.
bool durationAndPoints(lua_State* L, const char* binding, double* duration, std::unique_ptr<Vec2[]>* points, int* count)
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

// The spline creators. Make builds the action from the duration, the point
// list and the tension (read only when the creator takes one).
template <class T, class Make>
int createSpline(lua_State* L, const char* display, const char* binding, const char* luaType, int expected, Make make)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != expected) {
        return luabind::wrongCount(L, display, argc, expected, luabind::kLineEnd);
    }
    T* action = nullptr;
    {
        double duration = 0;
        double tension = 0;
        std::unique_ptr<Vec2[]> points;
        int count = 0;
        if (!durationAndPoints(L, binding, &duration, &points, &count) ||
            (expected == 3 && !luaval_to_number(L, 4, &tension, binding))) {
            return 0;
        }
        if (count > 0) {
            PointArray* list = PointArray::create(count);
            if (!list) {
                return 0;
            }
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

// The reverse of a camera or grid action, pushed as its own type.
template <class T>
int reverseAs(lua_State* L, const char* luaType, const char* binding, const char* display)
{
    T* action = self<T>(L, luaType, binding).get();
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) {
        return luabind::wrongCount(L, display, argc, 0, luabind::kMemberEnd);
    }
    object_to_luaval<ActionInterval>(L, luaType, action->reverse());
    return 1;
}

} // namespace

int lua_fw_Scheduler_scheduleScriptFunc(lua_State* L)
{
    Scheduler* scheduler = self<Scheduler>(L, "fw.Scheduler", "lua_fw_Scheduler_scheduleScriptFunc").get();
    const int argc = lua_gettop(L) - 1;
    if (argc != 3) {
        return luabind::wrongCount(L, "fw.Scheduler:scheduleScriptFunc", argc, 3, luabind::kLineEnd);
    }
    const float interval = static_cast<float>(tolua_tonumber(L, 3, 0));
    const bool paused = tolua_toboolean(L, 4, 0) != 0;
    const int handler = toluafix_ref_function(L, 2, 0);
    lua_pushnumber(L, scheduler->scheduleScriptFunc(handler, interval, paused));
    return 1;
}

int lua_fw_Scheduler_unscheduleScriptEntry(lua_State* L)
{
    Scheduler* scheduler = self<Scheduler>(L, "fw.Scheduler", "lua_fw_Scheduler_unscheduleScriptEntry").get();
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) {
        return luabind::wrongCount(L, "fw.Scheduler:unscheduleScriptEntry", argc, 1, luabind::kLineEnd);
    }
    unsigned int entryId = 0;
    if (entryIdAt(L, 2, &entryId)) {
        scheduler->unscheduleScriptEntry(entryId);
    }
    return 0;
}

int lua_fw_CallFunc_create(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 1 && argc != 2) {
        return luabind::wrongCount(L, "fw.CallFunc:create", argc, 1, luabind::kLineEnd);
    }
    std::shared_ptr<CallFuncData> data;
    if (argc == 2) {
        data = std::make_shared<CallFuncData>(L, 3);
    }
    LuaCallFunc* action =
        LuaCallFunc::create([L, data](void* self, Node* target) { callScript(L, data, self, target); });
    if (!action) {
        lua_pushnil(L);
        return 1;
    }
    if (const int handler = toluafix_ref_function(L, 2, 0)) {
        ScriptHandlerMgr::getInstance()->addObjectHandler(static_cast<void*>(action), handler, HandlerType::CALL_FUNC);
    }
    object_to_luaval<CallFunc>(L, "fw.CallFunc", action);
    return 1;
}

int lua_fw_Sequence_create(lua_State* L)
{
    return createFromActions<Sequence>(L, "fw.Sequence:create", "lua_fw_Sequence_create", "fw.Sequence");
}

int lua_fw_Spawn_create(lua_State* L)
{
    return createFromActions<Spawn>(L, "fw.Spawn:create", "lua_fw_Spawn_create", "fw.Spawn");
}

int lua_fw_CardinalSplineBy_create(lua_State* L)
{
    return createSpline<CardinalSplineBy>(L, "fw.CardinalSplineBy:create", "lua_fw_CardinalSplineBy_create",
                                          "fw.CardinalSplineBy", 3,
                                          [](float duration, PointArray* points, float tension) {
                                              return CardinalSplineBy::create(duration, points, tension);
                                          });
}

int lua_fw_CatmullRomBy_create(lua_State* L)
{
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

int lua_fw_BezierBy_create(lua_State* L)
{
    return createBezier<BezierBy>(L, "fw.BezierBy:create", "lua_fw_BezierBy_create", "fw.BezierBy");
}

int lua_fw_BezierTo_create(lua_State* L)
{
    return createBezier<BezierTo>(L, "fw.BezierTo:create", "lua_fw_BezierTo_create", "fw.BezierTo");
}

int lua_fw_ActionCamera_reverse(lua_State* L)
{
    return reverseAs<ActionCamera>(L, "fw.ActionCamera", "lua_fw_ActionCamera_reverse", "fw.ActionCamera:reverse");
}

int lua_fw_GridAction_reverse(lua_State* L)
{
    return reverseAs<GridAction>(L, "fw.GridAction", "lua_fw_GridAction_reverse", "fw.GridAction:reverse");
}

int lua_fw_OrbitCamera_sphericalRadius(lua_State* L)
{
    OrbitCamera* camera = self<OrbitCamera>(L, "fw.OrbitCamera", "lua_fw_OrbitCamera_sphericalRadius").get();
    const int argc = lua_gettop(L) - 1;
    if (argc != 3) {
        return luabind::wrongCount(L, "fw.OrbitCamera:sphericalRadius", argc, 3, luabind::kMemberEnd);
    }
    // The arguments only seed the out-parameters; the call overwrites all three.
    float radius = static_cast<float>(tolua_tonumber(L, 2, 0));
    float zenith = static_cast<float>(tolua_tonumber(L, 3, 0));
    float azimuth = static_cast<float>(tolua_tonumber(L, 4, 0));
    camera->sphericalRadius(&radius, &zenith, &azimuth);
    lua_pushnumber(L, radius);
    lua_pushnumber(L, zenith);
    lua_pushnumber(L, azimuth);
    return 3;
}

} // namespace fw::luamanual
