/*
 * Supplies the 3D physics functions for Lua that take or return descriptor tables, result tables,
 * arrays or script callbacks, and adds them to the generated classes. Each binding checks its
 * argument count, converts the Lua values to native ones, calls the native factory or method and
 * pushes what comes back. The converters near the end carry descriptors and hit results in, and
 * hit results and collision reports out. A collision callback runs later than the binding that set
 * it: the native object keeps a function reference, and the report is turned into a table when the
 * callback fires. Registration has to run the generated module first, because the rows extend
 * classes made there.
 */
#include "scripting/lua-bindings/manual/physics3d/lua_fw_physics3d_manual.hpp"

#include <string>
#include <utility>

#include "physics3d/Physics3DShape.h"
#include "physics3d/PhysicsSprite3D.h"
#include "scripting/lua-bindings/auto/fw/physics3d/lua_fw_physics3d_auto.hpp"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaConversionSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "tolua++.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

using fw::Mat4;
using fw::Physics3DCollisionInfo;
using fw::Physics3DObject;
using fw::Physics3DRigidBody;
using fw::Physics3DShape;
using fw::Physics3DWorld;
using fw::PhysicsSprite3D;
using fw::Quaternion;
using fw::Vec3;

namespace {

// The field of the table at lo named key pushed on the stack (plain lookup).
void pushField(lua_State* L, int lo, const char* key)
{
    // The index lo must be absolute: pushing the key moves the top, so a relative -1 would then
    // name the key instead of the table. The value found, or nil, stays on the stack for the
    // caller to drop.
    lua_pushstring(L, key);
    lua_gettable(L, lo);
}

// Nil is ruled out before the type check, so an absent field never counts as an object, whatever
// the check itself says of nil.
bool isObjectOf(lua_State* L, int lo, const char* type)
{
    return !lua_isnil(L, lo) && luaval_is_usertype(L, lo, type, 0);
}

// A Mat4 as an array of exactly 16 numbers; the identity otherwise.
Mat4 matrixOrIdentity(lua_State* L, int lo)
{
    // On failure the whole matrix is assigned again, so nothing that a failed conversion may have
    // written into it reaches the caller.
    Mat4 m;
    if (!luaval_to_mat4(L, lo, &m)) {
        m = Mat4::IDENTITY;
    }
    return m;
}

// Expects the table on top of the stack. Once key and value are pushed the table lies at -3, and
// lua_rawset pops both, so the table is on top again for the next field.
void setVec3Field(lua_State* L, const char* key, const Vec3& v)
{
    lua_pushstring(L, key);
    vec3_to_luaval(L, v);
    lua_rawset(L, -3);
}

// Keeps the same stack rule as setVec3Field: the table is on top before and after the call.
void setObjectField(lua_State* L, const char* key, Physics3DObject* object)
{
    lua_pushstring(L, key);
    object_to_luaval<Physics3DObject>(L, "fw.Physics3DObject", object);
    lua_rawset(L, -3);
}

using fw::luabind::argumentCount;

// ---- fw.PhysicsSprite3D ----------------------------------------------------

int lua_fw_physics3d_PhysicsSprite3D_create(lua_State* L)
{
    const int argc = argumentCount(L);
    // The count leaves out the class at index 1, so argument n lies at stack index n + 1: path at
    // 2, descriptor at 3, then the optional translation at 4 and rotation at 5.
    if (argc >= 2 && argc <= 4) {
        const char* const display = "fw.PhysicsSprite3D:create";
        std::string path;
        fw::Physics3DRigidBodyDescriptor descriptor;
        Vec3 translation = Vec3::ZERO;
        // With no rotation from the script, create receives this all-zero quaternion, not the
        // identity.
        Quaternion rotation(0.0f, 0.0f, 0.0f, 0.0f);
        bool ok = luaval_to_std_string(L, 2, &path, display);
        ok &= luaval_to_Physics3DRigidBodyDescriptor(L, 3, &descriptor, display);
        // The argc tests keep the optional slots from being read when they were not passed: with
        // argc 3 index 4 is converted and index 5 is skipped. Since &= does not short-circuit, a
        // failed path or descriptor does not stop the later conversions.
        ok &= argc < 3 || luaval_to_vec3(L, 4, &translation, display);
        ok &= argc < 4 || luaval_to_quaternion(L, 5, &rotation, display);
        if (!ok) {
            return fw::luabind::invalidArguments(L, "lua_fw_physics3d_PhysicsSprite3D_create");
        }
        object_to_luaval<PhysicsSprite3D>(L, "fw.PhysicsSprite3D",
                                          PhysicsSprite3D::create(path, &descriptor, translation, rotation));
        return 1;
    }
    return fw::luabind::wrongCount(L, "fw.PhysicsSprite3D:create", argc, 2, fw::luabind::kStaticEnd);
}

// ---- fw.Physics3DRigidBody -------------------------------------------------

int lua_fw_physics3d_Physics3DRigidBody_create(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc == 1) {
        fw::Physics3DRigidBodyDescriptor descriptor;
        // An empty table passes this test, as the converter fails only for a value that is not a
        // table; the body is then created from the descriptor's defaults.
        if (!luaval_to_Physics3DRigidBodyDescriptor(L, 2, &descriptor, "fw.Physics3DRigidBody:create")) {
            return fw::luabind::invalidArguments(L, "lua_fw_physics3d_Physics3DRigidBody_create");
        }
        object_to_luaval<Physics3DRigidBody>(L, "fw.Physics3DRigidBody", Physics3DRigidBody::create(&descriptor));
        return 1;
    }
    return fw::luabind::wrongCount(L, "fw.Physics3DRigidBody:create", argc, 1, fw::luabind::kStaticEnd);
}

// ---- fw.Physics3DWorld -----------------------------------------------------

int lua_fw_physics3d_Physics3DWorld_rayCast(lua_State* L)
{
    const char* const binding = "lua_fw_physics3d_Physics3DWorld_rayCast";
    Physics3DWorld* world = fw::luabind::self<Physics3DWorld>(L, "fw.Physics3DWorld", binding).get();
    const int argc = argumentCount(L);
    if (argc == 3) {
        Vec3 start;
        Vec3 end;
        Physics3DWorld::HitResult result;
        const bool okStart = luaval_to_vec3(L, 2, &start, "fw.Physics3DWorld:rayCast");
        const bool okEnd = luaval_to_vec3(L, 3, &end, "fw.Physics3DWorld:rayCast");
        // This conversion returns true whatever argument 4 holds, so in practice only the two
        // points can make the call be refused.
        const bool okResult = luaval_to_Physics3DHitResult(L, 4, &result, "fw.Physics3DWorld:rayCast");
        if (!(okStart && okEnd && okResult)) {
            return fw::luabind::invalidArguments(L, binding);
        }
        const bool hit = world->rayCast(start, end, &result);
        lua_pushboolean(L, hit ? 1 : 0);
        // The script's own result table is read but never written. The outcome goes back as a
        // second return value in a new table, on a miss as well as on a hit, so scripts must look
        // at the boolean first.
        Physics3DHitResult_to_luaval(L, result);
        return 2;
    }
    return fw::luabind::wrongCount(L, "fw.Physics3DWorld:rayCast", argc, 3, fw::luabind::kMemberEnd);
}

// ---- fw.Physics3DShape -----------------------------------------------------

// The most vertices a triangle mesh can index with 16 bits.
constexpr int kMaxMeshVertices = 65536;

int lua_fw_physics3d_Physics3DShape_createMesh(lua_State* L)
{
    const char* const binding = "lua_fw_physics3d_Physics3DShape_createMesh";
    const int argc = argumentCount(L);
    if (argc == 2) {
        std::vector<Vec3> vertices;
        int triangles = 0;
        // An array longer than any mesh can be is refused before it is read.
        bool ok = lua_istable(L, 2) && lua_objlen(L, 2) <= static_cast<size_t>(kMaxMeshVertices);
        // The conversion is reached only when the length test held; a value that is not a table is
        // never handed to it.
        ok = ok && luaval_to_std_vector_vec3(L, 2, &vertices, "fw.Physics3DShape:createMesh");
        // The count is converted before ok is looked at, so this argument is read even when the
        // vertices were refused.
        ok = luaval_to_int32(L, 3, &triangles, "fw.Physics3DShape:createMesh") && ok;
        // The shape reads three vertices per triangle from the array.
        ok = ok && triangles > 0 && triangles <= Physics3DShape::MAX_MESH_TRIANGLES &&
             vertices.size() >= static_cast<size_t>(triangles) * 3;
        // Two triangles need at least 6 vertices: an array of 5 is refused and one of 7 passes.
        // The test for a positive count comes before the cast to size_t, where a negative number
        // would become a huge one.
        if (!ok) {
            return fw::luabind::invalidArguments(L, binding);
        }
        object_to_luaval<Physics3DShape>(L, "fw.Physics3DShape",
                                         Physics3DShape::createMesh(vertices.data(), triangles));
        return 1;
    }
    return fw::luabind::wrongCount(L, "fw.Physics3DShape:createMesh", argc, 2, fw::luabind::kStaticEnd);
}

// Takes an array of {shape, matrix} pairs and reads it leniently. An element that is not a table,
// or whose first item is not a shape, is left out, and a missing or malformed matrix counts as the
// identity. An argument that is not a table gives an empty list, with which the native factory is
// still called.
int lua_fw_physics3d_Physics3DShape_createCompoundShape(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc == 1) {
        std::vector<std::pair<Physics3DShape*, Mat4>> children;
        if (lua_istable(L, 2)) {
            const size_t count = lua_objlen(L, 2);
            for (size_t i = 1; i <= count; ++i) {
                lua_rawgeti(L, 2, static_cast<int>(i));
                // The element's absolute index is kept because the two reads below push its parts
                // above it, the shape ending at -2 and the matrix at -1.
                const int element = lua_gettop(L);
                if (lua_istable(L, element)) {
                    lua_rawgeti(L, element, 1);
                    lua_rawgeti(L, element, 2);
                    Physics3DShape* shape = nullptr;
                    if (isObjectOf(L, -2, "fw.Physics3DShape") &&
                        luaval_to_object<Physics3DShape>(L, -2, "fw.Physics3DShape", &shape) && shape) {
                        children.emplace_back(shape, matrixOrIdentity(L, -1));
                    }
                }
                // Drops the element and any parts read from it, whichever branch was taken, so a
                // long array does not grow the stack. With the element at 3 and its parts at 4 and
                // 5, the top returns to 2.
                lua_settop(L, element - 1);
            }
        }
        object_to_luaval<Physics3DShape>(L, "fw.Physics3DShape", Physics3DShape::createCompoundShape(children));
        return 1;
    }
    return fw::luabind::wrongCount(L, "fw.Physics3DShape:createCompoundShape", argc, 1, fw::luabind::kStaticEnd);
}

// ---- fw.Physics3DObject ----------------------------------------------------

// Calls the handler with the collision report through the script host's
// stack; nothing without an engine. The stack is put back as it was, not
// emptied: the step that reports runs inside a binding (world:stepSimulate)
// whose values must stay.
void callCollisionHandler(int handler, const Physics3DCollisionInfo& info)
{
    fw::LuaEngine* engine = fw::LuaEngine::peekInstance();
    fw::LuaStack* stack = engine ? engine->getLuaStack() : nullptr;
    if (!stack) {
        return;
    }
    // The state is taken from the engine when the report arrives, not remembered from the binding,
    // whose L may have been a coroutine that has ended since.
    lua_State* S = stack->getLuaState();
    const int top = lua_gettop(S);
    // The report is built only after the function was pushed, because it must lie directly above
    // it as the single argument of the call.
    if (stack->pushFunctionByHandler(handler)) {
        Physics3DCollisionInfo_to_luaval(S, info);
        stack->executeFunction(1);
    }
    lua_settop(S, top);
}

int lua_fw_physics3d_Physics3DObject_setCollisionCallback(lua_State* L)
{
    const char* const binding = "lua_fw_physics3d_Physics3DObject_setCollisionCallback";
    Physics3DObject* object = fw::luabind::self<Physics3DObject>(L, "fw.Physics3DObject", binding).get();
    const int argc = argumentCount(L);
    if (argc == 1) {
        // The function is held by an integer reference, which the lambda can copy freely; the
        // native side stores no Lua value and no lua_State.
        const int handler = toluafix_ref_function(L, 2, 0);
        object->setCollisionCallback(
            [handler](const Physics3DCollisionInfo& info) { callCollisionHandler(handler, info); });
        // The handler is also recorded with the manager under this object, the explicit cast
        // making the key the address of its Ref part.
        fw::ScriptHandlerMgr::getInstance()->addCustomHandler(static_cast<fw::Ref*>(object), handler);
        return 0;
    }
    return fw::luabind::wrongCount(L, "fw.Physics3DObject:setCollisionCallback", argc, 1, fw::luabind::kMemberEnd);
}

// A new hand-written function needs an entry in its class's array, and a new class needs a row in
// kPhysics3DRows as well.
const fw::luamanual::Entry kPhysicsSprite3DEntries[] = {{"create", lua_fw_physics3d_PhysicsSprite3D_create}};
const fw::luamanual::Entry kPhysics3DRigidBodyEntries[] = {{"create", lua_fw_physics3d_Physics3DRigidBody_create}};
const fw::luamanual::Entry kPhysics3DWorldEntries[] = {{"rayCast", lua_fw_physics3d_Physics3DWorld_rayCast}};
const fw::luamanual::Entry kPhysics3DShapeEntries[] = {
    {"createMesh", lua_fw_physics3d_Physics3DShape_createMesh},
    {"createCompoundShape", lua_fw_physics3d_Physics3DShape_createCompoundShape},
};
const fw::luamanual::Entry kPhysics3DObjectEntries[] = {
    {"setCollisionCallback", lua_fw_physics3d_Physics3DObject_setCollisionCallback},
};

// Serves as a template argument of extendWith, which requires an object with static storage.
// physics3DHandWrittenNames reads the same rows, so the names it reports follow what is
// registered.
const fw::luamanual::ClassRow kPhysics3DRows[] = {
    fw::luamanual::classRow("fw.PhysicsSprite3D", kPhysicsSprite3DEntries),
    fw::luamanual::classRow("fw.Physics3DRigidBody", kPhysics3DRigidBodyEntries),
    fw::luamanual::classRow("fw.Physics3DWorld", kPhysics3DWorldEntries),
    fw::luamanual::classRow("fw.Physics3DShape", kPhysics3DShapeEntries),
    fw::luamanual::classRow("fw.Physics3DObject", kPhysics3DObjectEntries),
};

} // namespace

bool luaval_to_Physics3DRigidBodyDescriptor(lua_State* L, int lo, fw::Physics3DRigidBodyDescriptor* outValue,
                                            const char*)
{
    if (!L || !outValue || !lua_istable(L, lo)) {
        return false;
    }
    const int top = lua_gettop(L);
    // A relative index is made absolute before anything is pushed: with the top at 5, -1 becomes 5
    // + 1 - 1 = 5 and keeps naming the table.
    lo = lo < 0 ? top + 1 + lo : lo;
    *outValue = fw::Physics3DRigidBodyDescriptor();
    pushField(L, lo, "mass");
    // Only nil keeps the default mass. Other values go through lua_tonumber, which reads the
    // string "12" as 12 and gives 0 for what is not a number.
    if (!lua_isnil(L, -1)) {
        outValue->mass = fw::luaconv::toFloat(lua_tonumber(L, -1));
    }
    pushField(L, lo, "localInertia");
    if (lua_istable(L, -1)) {
        luaval_to_vec3(L, lua_gettop(L), &outValue->localInertia);
    }
    pushField(L, lo, "shape");
    // A field of another type is passed over, leaving the shape that the fresh descriptor starts
    // with.
    if (isObjectOf(L, lua_gettop(L), "fw.Physics3DShape")) {
        luaval_to_object<Physics3DShape>(L, lua_gettop(L), "fw.Physics3DShape", &outValue->shape);
    }
    pushField(L, lo, "originalTransform");
    outValue->originalTransform = matrixOrIdentity(L, lua_gettop(L));
    pushField(L, lo, "disableSleep");
    // This follows Lua's idea of truth, so a script that writes disableSleep = 0 turns it on; only
    // nil and false leave it off.
    outValue->disableSleep = !lua_isnil(L, -1) && lua_toboolean(L, -1) != 0;
    // Each pushField left its value on the stack. The five are dropped together here: a top of 3
    // had grown to 8 and is 3 again.
    lua_settop(L, top);
    return true;
}

// A null state or target is accepted and nothing is written. For a value that is not a table the
// target is still reset, so results from an earlier query do not linger in it.
bool luaval_to_Physics3DHitResult(lua_State* L, int lo, Physics3DWorld::HitResult* outValue, const char*)
{
    if (!L || !outValue) {
        return true;
    }
    *outValue = Physics3DWorld::HitResult();
    if (!lua_istable(L, lo)) {
        return true;
    }
    const int top = lua_gettop(L);
    lo = lo < 0 ? top + 1 + lo : lo;
    pushField(L, lo, "hitPosition");
    if (lua_istable(L, -1)) {
        luaval_to_vec3(L, lua_gettop(L), &outValue->hitPosition);
    }
    pushField(L, lo, "hitNormal");
    if (lua_istable(L, -1)) {
        luaval_to_vec3(L, lua_gettop(L), &outValue->hitNormal);
    }
    pushField(L, lo, "hitObj");
    if (isObjectOf(L, lua_gettop(L), "fw.Physics3DObject")) {
        luaval_to_object<Physics3DObject>(L, lua_gettop(L), "fw.Physics3DObject", &outValue->hitObj);
    }
    lua_settop(L, top);
    return true;
}

void Physics3DHitResult_to_luaval(lua_State* L, const Physics3DWorld::HitResult& value)
{
    lua_newtable(L);
    setVec3Field(L, "hitPosition", value.hitPosition);
    setVec3Field(L, "hitNormal", value.hitNormal);
    setObjectField(L, "hitObj", value.hitObj);
}

void Physics3DCollisionInfo_to_luaval(lua_State* L, const Physics3DCollisionInfo& value)
{
    lua_newtable(L);
    setObjectField(L, "objA", value.objA);
    setObjectField(L, "objB", value.objB);
    // Without contact points the key is left out altogether, so a handler finds nil there and not
    // an empty array.
    if (value.collisionPointList.empty()) {
        return;
    }
    // The key goes on the stack before the array is filled, so that at the end table, key and
    // array lie in the order lua_rawset expects.
    lua_pushstring(L, "collisionPointList");
    lua_createtable(L, static_cast<int>(value.collisionPointList.size()), 0);
    int index = 1;
    for (const Physics3DCollisionInfo::CollisionPoint& point : value.collisionPointList) {
        lua_createtable(L, 0, 5);
        setVec3Field(L, "localPositionOnA", point.localPositionOnA);
        setVec3Field(L, "worldPositionOnA", point.worldPositionOnA);
        setVec3Field(L, "localPositionOnB", point.localPositionOnB);
        setVec3Field(L, "worldPositionOnB", point.worldPositionOnB);
        setVec3Field(L, "worldNormalOnB", point.worldNormalOnB);
        // The finished point is on top and the array just below it at -2. The index starts at 1,
        // as Lua arrays do, and the call pops the point.
        lua_rawseti(L, -2, index++);
    }
    lua_rawset(L, -3);
}

int register_all_fw_physics3d_manual(lua_State* L)
{
    return fw::luabind::registerModule(L, {register_all_fw_physics3d, fw::luamanual::extendWith<kPhysics3DRows>});
}

namespace fw::luamanual {

std::vector<std::string> physics3DHandWrittenNames(const char* luaType)
{
    return methodNames(luaType, kPhysics3DRows);
}

} // namespace fw::luamanual
