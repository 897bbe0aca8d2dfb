/*
 * Binds the physics calls that need hand-written argument handling to Lua: lists of points,
 * optional trailing arguments, query callbacks and contact callbacks. A binding checks its
 * argument count, copies the Lua values into C++ objects, makes the native call and pushes the
 * result, so malformed input ends it before anything native is created. World queries hold a
 * function reference only while they run, whereas contact handlers are recorded with their
 * listener and called later, and both reach Lua through the engine's stack rather than the state
 * that made the call. The class rows near the end feed both the registration and the list of
 * hand-written names. Registration also enrols the state with the watcher that is told when joints
 * and worlds are deleted.
 */
#include "scripting/lua-bindings/manual/physics/lua_fw_physics_manual.hpp"

#include <cfloat>
#include <memory>

#include "2d/Scene.h"
#include "base/NumberCast.h"
#include "base/fwLog.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsContact.h"
#include "physics/PhysicsJoint.h"
#include "physics/PhysicsRayCastInfo.h"
#include "physics/PhysicsWorld.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaRegistrations.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace fw::luamanual {
namespace {

using HandlerType = ScriptHandlerMgr::HandlerType;
using luabind::self;

// The wrong-count texts of this file name the method without its class.

using fw::luabind::argumentCount;

// ---- Points ----------------------------------------------------------------

// A script's list of points, freed when the binding ends.
struct Points {
    // Owned through delete[], so whatever fills it has to allocate with new[]. It may be null, and
    // count is then 0.
    std::unique_ptr<Vec2[]> data;
    int count = 0;
};

// Reads the list at index. False when the value is not a list of points: the
// binding then ends with no value. When no array results (that, or an empty
// list) the two error lines are logged; an empty list goes on to the native
// call as no points.
bool readPoints(lua_State* L, int index, Points* out, const char* binding, int line)
{
    // The raw pointer goes into the owner before anything is judged, so an array left behind by a
    // failed read is freed too. The result is the converter's own verdict and not whether an array
    // exists: an empty list gives a null pointer with read true, so it is logged and still returns
    // true with count 0.
    Vec2* raw = nullptr;
    int count = 0;
    const bool read = luaval_to_array_of_vec2(L, index, &raw, &count, binding);
    out->data.reset(raw);
    // A count without an array would send the native code through a null pointer, so it is forced
    // to 0.
    out->count = raw ? count : 0;
    if (!raw) {
        log("lua: ERROR: File %s: Line: %d, Function: %s", __FILE__, line, binding);
        log("Invalid Native Object");
    }
    return read;
}

// A macro, so that __LINE__ expands in the binding and the log names the place of the call instead
// of a line in a helper.
#define FW_READ_POINTS(index, out, binding) readPoints(L, index, out, binding, __LINE__)

// On failure the target keeps its earlier value, so a caller's default survives. Lua numbers
// arrive as double and lose precision here.
bool readFloat(lua_State* L, int index, float* out)
{
    double value = 0;
    if (!luaval_to_number(L, index, &value)) {
        return false;
    }
    *out = static_cast<float>(value);
    return true;
}

// The optional material at index when the call has it.
bool readMaterial(lua_State* L, int argc, int index, PhysicsMaterial* out)
{
    // argc leaves out the receiver at index 1, so index n holds argument n - 1. For index 3 a call
    // with argc 1 gives 1 < 2 and succeeds without touching the caller's default; with argc 2 the
    // test fails and the value must convert. True therefore means "absent or good".
    return argc < index - 1 || luaval_to_physics_material(L, index, out);
}

// ---- fw.PhysicsBody --------------------------------------------------------

int lua_fw_physics_PhysicsBody_getJoints(lua_State* L)
{
    auto body = self<PhysicsBody>(L, "fw.PhysicsBody", "lua_fw_physics_PhysicsBody_getJoints");
    luabind::requireCount(L, "getJoints", 0, luabind::kMemberEnd);
    lua_newtable(L);
    // The index moves on only when a joint is stored, which keeps the list free of holes: joints
    // a, null, b come out as a at 1 and b at 2. A hole would make the length and ipairs unreliable
    // in Lua.
    int index = 1;
    for (PhysicsJoint* joint : body->getJoints()) {
        if (!joint) {
            continue;
        }
        object_to_luaval_nonref<PhysicsJoint>(L, "fw.PhysicsJoint", joint);
        // The nil has to come off before the next round, because lua_rawseti below expects the
        // table directly under the value.
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            continue;
        }
        lua_rawseti(L, -2, index++);
    }
    return 1;
}

// Points at index 2, then optionally a material and an offset, by position: an offset can be given
// only together with a material.
int lua_fw_physics_PhysicsBody_createPolygon(lua_State* L)
{
    const char* binding = "lua_fw_physics_PhysicsBody_createPolygon";
    const int argc = argumentCount(L);
    if (argc < 1 || argc > 3) {
        return luabind::wrongCount(L, "createPolygon", argc, 2, luabind::kStaticEnd);
    }
    Points points;
    if (!FW_READ_POINTS(2, &points, binding)) {
        return 0;
    }
    // Bodies start from the body class's default material, while the shape factories further down
    // start from a default-constructed one. The two defaults are not interchangeable.
    PhysicsMaterial material = PhysicsBody::DEFAULT_MATERIAL;
    Vec2 offset;
    // The offset sits at index 4 and is looked at only from three arguments on. With argc 2 the
    // material is read and the offset stays as constructed. A value that is present but does not
    // convert ends the call rather than falling back to the default.
    if (!readMaterial(L, argc, 3, &material) || (argc >= 3 && !luaval_to_vec2(L, 4, &offset, binding))) {
        return 0;
    }
    // The native factory gets a bare pointer into the list, which is freed when this function
    // returns.
    object_to_luaval<PhysicsBody>(L, "fw.PhysicsBody",
                                  PhysicsBody::createPolygon(points.data.get(), points.count, material, offset));
    return 1;
}

// createEdgePolygon and createEdgeChain: points, then optionally a material
// and a border.
template <PhysicsBody* (*Make)(const Vec2*, int, const PhysicsMaterial&, float)>
int createEdgeBody(lua_State* L, const char* name, const char* binding)
{
    // The factory is a template argument, so each of the two bindings gets its own instance with a
    // direct call. The name goes into the wrong-count text and the longer binding string into the
    // conversion errors.
    const int argc = argumentCount(L);
    if (argc < 1 || argc > 3) {
        return luabind::wrongCount(L, name, argc, 2, luabind::kStaticEnd);
    }
    Points points;
    // Both instances log the same line number here, so the binding string is what tells them
    // apart.
    if (!readPoints(L, 2, &points, binding, __LINE__)) {
        return 0;
    }
    PhysicsMaterial material = PhysicsBody::DEFAULT_MATERIAL;
    float border = 1.0f;
    // The border is the third argument, at index 4. A call with one or two arguments keeps 1.0,
    // and a third that is no number returns nothing.
    if (!readMaterial(L, argc, 3, &material) || (argc >= 3 && !readFloat(L, 4, &border))) {
        return 0;
    }
    object_to_luaval<PhysicsBody>(L, "fw.PhysicsBody", Make(points.data.get(), points.count, material, border));
    return 1;
}

int lua_fw_physics_PhysicsBody_createEdgePolygon(lua_State* L)
{
    return createEdgeBody<&PhysicsBody::createEdgePolygon>(L, "createEdgePolygon",
                                                           "lua_fw_physics_PhysicsBody_createEdgePolygon");
}

int lua_fw_physics_PhysicsBody_createEdgeChain(lua_State* L)
{
    return createEdgeBody<&PhysicsBody::createEdgeChain>(L, "createEdgeChain",
                                                         "lua_fw_physics_PhysicsBody_createEdgeChain");
}

// ---- fw.PhysicsShape and its kinds -----------------------------------------

int lua_fw_physics_PhysicsShape_recenterPoints(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc < 1 || argc > 2) {
        return luabind::wrongCount(L, "recenterPoints", argc, 2, luabind::kStaticEnd);
    }
    Points points;
    if (!FW_READ_POINTS(2, &points, "lua_fw_physics_PhysicsShape_recenterPoints")) {
        return 0;
    }
    Vec2 center;
    // The center is optional: with one argument the default-constructed point is handed on.
    if (argc >= 2 && !luaval_to_vec2(L, 3, &center)) {
        return 0;
    }
    // The native call changes the array in place. That array is a C++ copy of the script's list,
    // so the outcome reaches the script through the list returned below.
    PhysicsShape::recenterPoints(points.data.get(), points.count, center);
    vec2_array_to_luaval(L, points.data.get(), points.count);
    return 1;
}

// Bound under two names, getPolygonCenter and getPolyonCenter.
int lua_fw_physics_PhysicsShape_getPolygonCenter(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc != 1) {
        // A call through the misspelt name is reported under the correct one as well, since both
        // names share this function.
        return luabind::wrongCount(L, "getPolygonCenter", argc, 2, luabind::kStaticEnd);
    }
    Points points;
    if (!FW_READ_POINTS(2, &points, "lua_fw_physics_PhysicsShape_getPolygonCenter")) {
        return 0;
    }
    vec2_to_luaval(L, PhysicsShape::getPolygonCenter(points.data.get(), points.count));
    return 1;
}

// getPoints of a shape kind: as many points as the kind reports.
template <class T>
int pushShapePoints(lua_State* L, const char* luaType, const char* binding)
{
    auto shape = self<T>(L, luaType, binding);
    const int argc = argumentCount(L);
    if (argc != 0) {
        return luabind::wrongCount(L, "getPoints", argc, 1, luabind::kMemberEnd);
    }
    const int count = shape->getPointsCount();
    // The shape writes into a buffer it cannot measure, so the size must come from its own
    // getPointsCount just before. At least one element is allocated: a count of 0 still yields a
    // usable buffer, and a negative count never reaches new[]. The list pushed afterwards uses the
    // real count, so the spare element does not show.
    std::unique_ptr<Vec2[]> points(new Vec2[count > 0 ? count : 1]);
    shape->getPoints(points.get());
    vec2_array_to_luaval(L, points.get(), count);
    return 1;
}

int lua_fw_physics_PhysicsShapeBox_getPoints(lua_State* L)
{
    // The value is checked under the box's Lua type but handled as a polygon, the class whose
    // getPointsCount and getPoints are called.
    return pushShapePoints<PhysicsShapePolygon>(L, "fw.PhysicsShapeBox", "lua_fw_physics_PhysicsShapeBox_getPoints");
}

int lua_fw_physics_PhysicsShapePolygon_getPoints(lua_State* L)
{
    return pushShapePoints<PhysicsShapePolygon>(L, "fw.PhysicsShapePolygon",
                                                "lua_fw_physics_PhysicsShapePolygon_getPoints");
}

int lua_fw_physics_PhysicsShapeEdgeBox_getPoints(lua_State* L)
{
    // As with the box, the Lua type and the C++ class differ: an edge box is read through the edge
    // polygon class.
    return pushShapePoints<PhysicsShapeEdgePolygon>(L, "fw.PhysicsShapeEdgeBox",
                                                    "lua_fw_physics_PhysicsShapeEdgeBox_getPoints");
}

int lua_fw_physics_PhysicsShapeEdgePolygon_getPoints(lua_State* L)
{
    return pushShapePoints<PhysicsShapeEdgePolygon>(L, "fw.PhysicsShapeEdgePolygon",
                                                    "lua_fw_physics_PhysicsShapeEdgePolygon_getPoints");
}

int lua_fw_physics_PhysicsShapeEdgeChain_getPoints(lua_State* L)
{
    return pushShapePoints<PhysicsShapeEdgeChain>(L, "fw.PhysicsShapeEdgeChain",
                                                  "lua_fw_physics_PhysicsShapeEdgeChain_getPoints");
}

// Takes its arguments in the same positions as the body's createPolygon, but without a material it
// uses a default-constructed one.
int lua_fw_physics_PhysicsShapePolygon_create(lua_State* L)
{
    const char* binding = "lua_fw_physics_PhysicsShapePolygon_create";
    const int argc = argumentCount(L);
    if (argc < 1 || argc > 3) {
        return luabind::wrongCount(L, "create", argc, 2, luabind::kStaticEnd);
    }
    Points points;
    if (!FW_READ_POINTS(2, &points, binding)) {
        return 0;
    }
    PhysicsMaterial material;
    Vec2 offset;
    if (!readMaterial(L, argc, 3, &material) || (argc >= 3 && !luaval_to_vec2(L, 4, &offset, binding))) {
        return 0;
    }
    // The last argument is fixed at 0, and a script has no way to set it through this binding.
    object_to_luaval<PhysicsShapePolygon>(
        L, "fw.PhysicsShapePolygon",
        PhysicsShapePolygon::create(points.data.get(), points.count, material, offset, 0.0f));
    return 1;
}

int lua_fw_physics_PhysicsShapePolygon_calculateArea(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc != 1) {
        return luabind::wrongCount(L, "calculateArea", argc, 2, luabind::kStaticEnd);
    }
    Points points;
    if (!FW_READ_POINTS(2, &points, "lua_fw_physics_PhysicsShapePolygon_calculateArea")) {
        return 0;
    }
    lua_pushnumber(L, PhysicsShapePolygon::calculateArea(points.data.get(), points.count));
    return 1;
}

int lua_fw_physics_PhysicsShapePolygon_calculateMoment(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc != 2) {
        return luabind::wrongCount(L, "calculateMoment", argc, 3, luabind::kStaticEnd);
    }
    // A mass that is no number is refused like the points: a moment made from
    // whatever the failed conversion left would be a made-up answer.
    float mass = 0.0f;
    // The mass comes first, at index 2, which moves the points to index 3, unlike in the other
    // bindings that take a list.
    if (!readFloat(L, 2, &mass)) {
        return 0;
    }
    Points points;
    if (!FW_READ_POINTS(3, &points, "lua_fw_physics_PhysicsShapePolygon_calculateMoment")) {
        return 0;
    }
    // The offset and the last argument are fixed at zero, so the moment is that of the points
    // exactly as the script gave them.
    lua_pushnumber(L, PhysicsShapePolygon::calculateMoment(mass, points.data.get(), points.count, Vec2::ZERO, 0.0f));
    return 1;
}

// create of the edge polygon and the edge chain: the shapes' own empty
// material unless given, border 1.
template <class T>
int createEdgeShape(lua_State* L, const char* luaType, const char* binding)
{
    // Mirrors createEdgeBody, with the class as template argument in place of a factory, so that
    // T::create and the pushed Lua type belong together. luaType must name the same class as T.
    const int argc = argumentCount(L);
    if (argc < 1 || argc > 3) {
        return luabind::wrongCount(L, "create", argc, 2, luabind::kStaticEnd);
    }
    Points points;
    if (!readPoints(L, 2, &points, binding, __LINE__)) {
        return 0;
    }
    PhysicsMaterial material;
    float border = 1.0f;
    if (!readMaterial(L, argc, 3, &material) || (argc >= 3 && !readFloat(L, 4, &border))) {
        return 0;
    }
    object_to_luaval<T>(L, luaType, T::create(points.data.get(), points.count, material, border));
    return 1;
}

int lua_fw_physics_PhysicsShapeEdgePolygon_create(lua_State* L)
{
    return createEdgeShape<PhysicsShapeEdgePolygon>(L, "fw.PhysicsShapeEdgePolygon",
                                                    "lua_fw_physics_PhysicsShapeEdgePolygon_create");
}

int lua_fw_physics_PhysicsShapeEdgeChain_create(lua_State* L)
{
    return createEdgeShape<PhysicsShapeEdgeChain>(L, "fw.PhysicsShapeEdgeChain",
                                                  "lua_fw_physics_PhysicsShapeEdgeChain_create");
}

// ---- fw.PhysicsWorld -------------------------------------------------------

// The script host's stack, through which callbacks reach Lua; null without
// an engine.
LuaStack* scriptStack()
{
    LuaEngine* engine = LuaEngine::peekInstance();
    return engine ? engine->getLuaStack() : nullptr;
}

int lua_fw_physics_PhysicsWorld_getScene(lua_State* L)
{
    auto world = self<PhysicsWorld>(L, "fw.PhysicsWorld", "lua_fw_physics_PhysicsWorld_getScene");
    luabind::requireCount(L, "getScene", 0, luabind::kMemberEnd);
    // getScene returns a reference, so there is no null case to handle before pushing its address.
    object_to_luaval<Scene>(L, "fw.Scene", &world->getScene());
    return 1;
}

// Calls the handler with the world and what pushArgument pushes after it; the
// handler's answer. The stack's handler call empties the Lua stack.
template <class Push>
bool callQueryHandler(int handler, PhysicsWorld& world, Push pushArgument)
{
    // Without an engine the answer is false, the same as a handler that answers 0. The bool goes
    // back to the native query as its callback's result.
    LuaStack* stack = scriptStack();
    if (!stack) {
        return false;
    }
    lua_State* S = stack->getLuaState();
    object_to_luaval_nonref<PhysicsWorld>(S, "fw.PhysicsWorld", &world);
    pushArgument(S);
    // The 2 counts the world and the one value from pushArgument, so a pushArgument that leaves
    // more or fewer than one value would shift the handler's arguments.
    return stack->executeFunctionByHandler(handler, 2) != 0;
}

// The shared frame of the three queries: a reference to the function at
// index 2 for as long as the query runs, then one value left (the world, or
// nil once a callback has emptied the stack).
template <class Query>
int runQuery(lua_State* L, Query query)
{
    const int handler = toluafix_ref_function(L, 2, 0);
    if (handler == 0) {
        // Nothing could be called back.
        return 0;
    }
    const bool ran = query(handler);
    // Released before the outcome is looked at, so a query that stopped on a bad argument does not
    // leave its function referenced.
    toluafix_remove_function_by_refid(L, handler);
    if (!ran) {
        return 0;
    }
    // lua_settop both cuts and grows. A rayCast without hits still has world, function, start and
    // end on the stack, and cutting to 1 leaves the world. If a callback emptied that same stack,
    // growing from 0 to 1 fills the slot with nil.
    lua_settop(L, 1);
    return 1;
}

int lua_fw_physics_PhysicsWorld_rayCast(lua_State* L)
{
    auto world = self<PhysicsWorld>(L, "fw.PhysicsWorld", "lua_fw_physics_PhysicsWorld_rayCast");
    const int argc = argumentCount(L);
    if (argc != 3) {
        return luabind::wrongCount(L, "rayCast", argc, 4, luabind::kMemberEnd);
    }
    return runQuery(L, [&](int handler) {
        Vec2 start;
        Vec2 end;
        // Both points must be copied out before the ray is cast, because the first callback may
        // empty the stack they are on. A point that does not convert returns false, and runQuery
        // then drops the reference and returns no value.
        if (!luaval_to_vec2(L, 3, &start) || !luaval_to_vec2(L, 4, &end)) {
            return false;
        }
        world->rayCast(
            [handler](PhysicsWorld& hitWorld, const PhysicsRayCastInfo& info, void*) {
                // info is captured by reference, which is enough because callQueryHandler runs the
                // lambda before it returns.
                return callQueryHandler(handler, hitWorld,
                                        [&info](lua_State* S) { physics_raycastinfo_to_luaval(S, info); });
            },
            start, end, nullptr);
        return true;
    });
}

// What the rectangle and point queries hand their callbacks.
bool callShapeHandler(int handler, PhysicsWorld& world, PhysicsShape& shape)
{
    // Shared so that both queries give their handler the same two arguments, world then shape. The
    // shape is pushed with object_to_luaval, unlike the world, which takes the nonref variant.
    return callQueryHandler(handler, world,
                            [&shape](lua_State* S) { object_to_luaval<PhysicsShape>(S, "fw.PhysicsShape", &shape); });
}

int lua_fw_physics_PhysicsWorld_queryRect(lua_State* L)
{
    auto world = self<PhysicsWorld>(L, "fw.PhysicsWorld", "lua_fw_physics_PhysicsWorld_queryRect");
    const int argc = argumentCount(L);
    if (argc != 2) {
        return luabind::wrongCount(L, "queryRect", argc, 3, luabind::kMemberEnd);
    }
    return runQuery(L, [&](int handler) {
        Rect rect;
        // Read ahead of the query for the same reason as the points of rayCast: callbacks may
        // clear the Lua stack.
        if (!luaval_to_rect(L, 3, &rect)) {
            return false;
        }
        world->queryRect(
            [handler](PhysicsWorld& w, PhysicsShape& shape, void*) { return callShapeHandler(handler, w, shape); },
            rect, nullptr);
        return true;
    });
}

int lua_fw_physics_PhysicsWorld_queryPoint(lua_State* L)
{
    auto world = self<PhysicsWorld>(L, "fw.PhysicsWorld", "lua_fw_physics_PhysicsWorld_queryPoint");
    const int argc = argumentCount(L);
    if (argc != 2) {
        return luabind::wrongCount(L, "queryPoint", argc, 3, luabind::kMemberEnd);
    }
    return runQuery(L, [&](int handler) {
        Vec2 point;
        if (!luaval_to_vec2(L, 3, &point)) {
            return false;
        }
        world->queryPoint(
            [handler](PhysicsWorld& w, PhysicsShape& shape, void*) { return callShapeHandler(handler, w, shape); },
            point, nullptr);
        return true;
    });
}

// ---- fw.EventListenerPhysicsContact ----------------------------------------

// Calls a contact handler with the contact and, when given, the solver
// record; the handler's answer. The record lives only for this call, so a
// script that keeps it is cut off from it afterwards.
int callContactHandler(int handler, PhysicsContact& contact, void* solve, const char* solveType)
{
    // With no engine the answer is 0, which the begin and pre-solve callbacks turn into false.
    LuaStack* stack = scriptStack();
    if (!stack) {
        return 0;
    }
    lua_State* S = stack->getLuaState();
    object_to_luaval<PhysicsContact>(S, "fw.PhysicsContact", &contact);
    // Begin and separate pass no record, so their handlers get one argument; pre-solve and
    // post-solve get two. The count given to executeFunctionByHandler below depends on the same
    // test and has to stay in step with it.
    if (solve) {
        tolua_pushusertype(S, solve, solveType);
    }
    const int answer = stack->executeFunctionByHandler(handler, solve ? 2 : 1);
    stack->clean();
    // This has to happen before returning, while the record's address still identifies the value
    // pushed above. The type string must be the one it was pushed with.
    if (solve) {
        luabind::forgetUserData(S, solve, solveType);
    }
    return answer;
}

// Each type fills one callback slot of the listener, so registering a second handler for a type
// replaces the first callback. The lambdas hold only the handler's number, not the Lua function
// itself.
void installContactCallback(EventListenerPhysicsContact* listener, HandlerType type, int handler)
{
    switch (type) {
    case HandlerType::PHYSICS_CONTACT_BEGIN:
        listener->onContactBegin = [handler](PhysicsContact& contact) {
            return callContactHandler(handler, contact, nullptr, nullptr) != 0;
        };
        break;
    case HandlerType::PHYSICS_CONTACT_PRESOLVE:
        listener->onContactPreSolve = [handler](PhysicsContact& contact, PhysicsContactPreSolve& solve) {
            return callContactHandler(handler, contact, &solve, "fw.PhysicsContactPreSolve") != 0;
        };
        break;
    case HandlerType::PHYSICS_CONTACT_POSTSOLVE:
        listener->onContactPostSolve = [handler](PhysicsContact& contact, const PhysicsContactPostSolve& solve) {
            // The const_cast is there because the record goes to Lua as a plain void pointer. The
            // handler's answer is dropped, as this callback returns nothing.
            callContactHandler(handler, contact, const_cast<PhysicsContactPostSolve*>(&solve),
                               "fw.PhysicsContactPostSolve");
        };
        break;
    // Separate is handled as the default, so any type not named above would land here. The range
    // check in registerScriptHandler keeps numbers outside the contact range from getting this
    // far.
    default:
        listener->onContactSeparate = [handler](PhysicsContact& contact) {
            callContactHandler(handler, contact, nullptr, nullptr);
        };
        break;
    }
}

int lua_fw_physics_EventListenerPhysicsContact_registerScriptHandler(lua_State* L)
{
    auto listener = self<EventListenerPhysicsContact>(
        L, "fw.EventListenerPhysicsContact", "lua_fw_physics_EventListenerPhysicsContact_registerScriptHandler");
    luabind::requireCount(L, "'registerScriptHandler'", 2, luabind::kLineEnd);
    // Lua hands over a double, and a plain cast of one outside the range of int is undefined, so
    // it is narrowed through saturatingCast before the range check.
    const int number = saturatingCast<int>(tolua_tonumber(L, 3, 0));
    if (number < static_cast<int>(HandlerType::PHYSICS_CONTACT_BEGIN) ||
        number > static_cast<int>(HandlerType::PHYSICS_CONTACT_SEPARATE)) {
        // No callback of the listener answers to it; no reference is taken
        // that nothing would hold.
        return 0;
    }
    const int handler = toluafix_ref_function(L, 2, 0);
    if (handler == 0) {
        return 0;
    }
    const auto type = static_cast<HandlerType>(number);
    // The reference outlives this call: the manager records it against the listener, and the
    // callback installed next uses the same number. A failed reference has already returned above,
    // so neither step sees handler 0.
    ScriptHandlerMgr::getInstance()->addObjectHandler(static_cast<Ref*>(listener.get()), handler, type);
    installContactCallback(listener.get(), type, handler);
    return 0;
}

// ---- Registration ----------------------------------------------------------

const Entry kBody[] = {
    {"getJoints", lua_fw_physics_PhysicsBody_getJoints},
    {"createPolygon", lua_fw_physics_PhysicsBody_createPolygon},
    {"createEdgeChain", lua_fw_physics_PhysicsBody_createEdgeChain},
    {"createEdgePolygon", lua_fw_physics_PhysicsBody_createEdgePolygon},
};
// Two names may point to one function; the entries here are independent of each other.
const Entry kShape[] = {
    {"recenterPoints", lua_fw_physics_PhysicsShape_recenterPoints},
    {"getPolygonCenter", lua_fw_physics_PhysicsShape_getPolygonCenter},
    // The old misspelling stays for the scripts that use it.
    {"getPolyonCenter", lua_fw_physics_PhysicsShape_getPolygonCenter},
};
const Entry kShapeBox[] = {{"getPoints", lua_fw_physics_PhysicsShapeBox_getPoints}};
const Entry kShapeEdgeBox[] = {{"getPoints", lua_fw_physics_PhysicsShapeEdgeBox_getPoints}};
const Entry kShapePolygon[] = {
    {"getPoints", lua_fw_physics_PhysicsShapePolygon_getPoints},
    {"create", lua_fw_physics_PhysicsShapePolygon_create},
    {"calculateArea", lua_fw_physics_PhysicsShapePolygon_calculateArea},
    {"calculateMoment", lua_fw_physics_PhysicsShapePolygon_calculateMoment},
};
const Entry kShapeEdgePolygon[] = {
    {"getPoints", lua_fw_physics_PhysicsShapeEdgePolygon_getPoints},
    {"create", lua_fw_physics_PhysicsShapeEdgePolygon_create},
};
const Entry kShapeEdgeChain[] = {
    {"getPoints", lua_fw_physics_PhysicsShapeEdgeChain_getPoints},
    {"create", lua_fw_physics_PhysicsShapeEdgeChain_create},
};
const Entry kWorld[] = {
    {"getScene", lua_fw_physics_PhysicsWorld_getScene},
    {"queryPoint", lua_fw_physics_PhysicsWorld_queryPoint},
    {"queryRect", lua_fw_physics_PhysicsWorld_queryRect},
    {"rayCast", lua_fw_physics_PhysicsWorld_rayCast},
};
const Entry kContactListener[] = {
    {"registerScriptHandler", lua_fw_physics_EventListenerPhysicsContact_registerScriptHandler},
};

// A new method needs an entry in its class's array, and a new class also needs a row here.
// physicsHandWrittenNames reads the same rows, so the reported names follow what is registered.
const ClassRow kPhysicsRows[] = {
    classRow("fw.PhysicsBody", kBody),
    classRow("fw.PhysicsShape", kShape),
    classRow("fw.PhysicsShapeBox", kShapeBox),
    classRow("fw.PhysicsShapeEdgeBox", kShapeEdgeBox),
    classRow("fw.PhysicsShapePolygon", kShapePolygon),
    classRow("fw.PhysicsShapeEdgePolygon", kShapeEdgePolygon),
    classRow("fw.PhysicsShapeEdgeChain", kShapeEdgeChain),
    classRow("fw.PhysicsWorld", kWorld),
    classRow("fw.EventListenerPhysicsContact", kContactListener),
};

// The world's debug-draw masks, as numbers of its class table.
void publishDebugDrawMasks(lua_State* L)
{
    static const struct {
        const char* name;
        int value;
    } kMasks[] = {
        {"DEBUGDRAW_NONE", PhysicsWorld::DEBUGDRAW_NONE},   {"DEBUGDRAW_SHAPE", PhysicsWorld::DEBUGDRAW_SHAPE},
        {"DEBUGDRAW_JOINT", PhysicsWorld::DEBUGDRAW_JOINT}, {"DEBUGDRAW_CONTACT", PhysicsWorld::DEBUGDRAW_CONTACT},
        {"DEBUGDRAW_ALL", PhysicsWorld::DEBUGDRAW_ALL},
    };
    // The class table is looked up in the registry under its type name. If it is missing the
    // lookup gives nil and no masks are written, so the class has to be registered before this
    // runs. The final pop removes the table or the nil, leaving the stack balanced either way.
    lua_pushstring(L, "fw.PhysicsWorld");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        for (const auto& mask : kMasks) {
            lua_pushstring(L, mask.name);
            lua_pushnumber(L, mask.value);
            // With name and value on top the class table is at -3, and the call pops both, so the
            // next round starts with the table on top again. The raw form bypasses a __newindex
            // the table's metatable may have.
            lua_rawset(L, -3);
        }
    }
    lua_pop(L, 1);
}

// Joints and worlds are not counted: their deaths are told to every state
// that may hold a value of them.
luabind::WatchedStates& watchingStates()
{
    // Created on first use and deliberately not deleted, so it is still there if a joint or world
    // dies during static destruction at exit.
    static auto* states = new luabind::WatchedStates();
    return *states;
}

// The type string has to match the one getJoints pushes with, and likewise for the world below and
// callQueryHandler.
void onJointDeleted(PhysicsJoint* joint)
{
    watchingStates().forget(joint, "fw.PhysicsJoint");
}
void onWorldDeleted(PhysicsWorld* world)
{
    watchingStates().forget(world, "fw.PhysicsWorld");
}

} // namespace

std::vector<std::string> physicsHandWrittenNames(const char* luaType)
{
    return methodNames(luaType, kPhysicsRows);
}

} // namespace fw::luamanual

int register_all_fw_physics_manual(lua_State* L)
{
    // A null state registers nothing and leaves the delete observers as they were.
    if (!L) {
        return 0;
    }
    fw::luamanual::extendClasses(L, fw::luamanual::kPhysicsRows);
    fw::luamanual::publishDebugDrawMasks(L);
    // The largest finite float rather than a true infinity. A Lua double holds it exactly, so
    // narrowing it back to float gives the same value.
    lua_pushnumber(L, FLT_MAX);
    lua_setglobal(L, "PHYSICS_INFINITY");
    // The state is enrolled before the observers are set, so a deletion reported through them
    // already finds it in the list. Registering another state adds to the same list and sets the
    // same two functions again.
    fw::luamanual::watchingStates().watch(L);
    fw::PhysicsJoint::setDeleteObserver(fw::luamanual::onJointDeleted);
    fw::PhysicsWorld::setDeleteObserver(fw::luamanual::onWorldDeleted);
    return 0;
}

#undef FW_READ_POINTS
