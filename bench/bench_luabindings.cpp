// The Lua host's hot paths: calling a script handler from native code,
// pushing an object that already has its user data, the argument and
// result conversions every binding runs (vectors, matrices, objects), and a
// node's children as an array.
#include <benchmark/benchmark.h>

#include "2d/Node.h"
#include "base/AutoreleasePool.h"
#include "base/Ref.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsJoint.h"
#include "scripting/lua-bindings/auto/lua_fw_node_auto.hpp"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace {

class BenchObject : public fw::Ref {
public:
    BenchObject() = default;
};

fw::LuaStack* makeStack()
{
    fw::LuaStack* stack = fw::LuaStack::create();
    stack->retain();
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return stack;
}

void BM_ExecuteFunctionByHandler(benchmark::State& state)
{
    fw::LuaStack* stack = makeStack();
    lua_State* L = stack->getLuaState();
    stack->executeString("function add(a, b) return a + b end");
    lua_getglobal(L, "add");
    int handler = toluafix_ref_function(L, lua_gettop(L), 0);
    lua_settop(L, 0);
    for (auto _ : state) {
        stack->pushInt(20);
        stack->pushInt(22);
        benchmark::DoNotOptimize(stack->executeFunctionByHandler(handler, 2));
    }
    state.SetItemsProcessed(state.iterations());
    stack->release();
}
BENCHMARK(BM_ExecuteFunctionByHandler);

void BM_PushKnownObject(benchmark::State& state)
{
    fw::LuaStack* stack = makeStack();
    lua_State* L = stack->getLuaState();
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_usertype(L, "fw.Ref");
    tolua_cclass(L, "Ref", "fw.Ref", "", nullptr);
    tolua_endmodule(L);
    auto* object = new BenchObject();
    stack->pushObject(object, "fw.Ref");
    lua_settop(L, 0);
    for (auto _ : state) {
        stack->pushObject(object, "fw.Ref");
        lua_settop(L, 0);
    }
    state.SetItemsProcessed(state.iterations());
    // Close the state before the object dies: no script engine is installed
    // to forward its death.
    stack->release();
    object->_luaID = 0;
    object->release();
}
BENCHMARK(BM_PushKnownObject);

void registerRef(lua_State* L)
{
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_usertype(L, "fw.Ref");
    tolua_cclass(L, "Ref", "fw.Ref", "", nullptr);
    tolua_endmodule(L);
}

void BM_LuavalToVec2(benchmark::State& state)
{
    fw::LuaStack* stack = makeStack();
    lua_State* L = stack->getLuaState();
    vec2_to_luaval(L, fw::Vec2(3.5f, -2.0f));
    fw::Vec2 out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(luaval_to_vec2(L, 1, &out));
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
    stack->release();
}
BENCHMARK(BM_LuavalToVec2);

void BM_Vec2ToLuaval(benchmark::State& state)
{
    fw::LuaStack* stack = makeStack();
    lua_State* L = stack->getLuaState();
    const fw::Vec2 point(3.5f, -2.0f);
    for (auto _ : state) {
        vec2_to_luaval(L, point);
        lua_settop(L, 0);
    }
    state.SetItemsProcessed(state.iterations());
    stack->release();
}
BENCHMARK(BM_Vec2ToLuaval);

void BM_LuavalToMat4(benchmark::State& state)
{
    fw::LuaStack* stack = makeStack();
    lua_State* L = stack->getLuaState();
    fw::Mat4 matrix;
    mat4_to_luaval(L, matrix);
    for (auto _ : state) {
        benchmark::DoNotOptimize(luaval_to_mat4(L, 1, &matrix));
        benchmark::DoNotOptimize(matrix);
    }
    state.SetItemsProcessed(state.iterations());
    stack->release();
}
BENCHMARK(BM_LuavalToMat4);

void BM_Mat4ToLuaval(benchmark::State& state)
{
    fw::LuaStack* stack = makeStack();
    lua_State* L = stack->getLuaState();
    const fw::Mat4 matrix;
    for (auto _ : state) {
        mat4_to_luaval(L, matrix);
        lua_settop(L, 0);
    }
    state.SetItemsProcessed(state.iterations());
    stack->release();
}
BENCHMARK(BM_Mat4ToLuaval);

void BM_LuavalToObject(benchmark::State& state)
{
    fw::LuaStack* stack = makeStack();
    lua_State* L = stack->getLuaState();
    registerRef(L);
    auto* object = new BenchObject();
    object_to_luaval(L, "fw.Ref", object);
    BenchObject* out = nullptr;
    for (auto _ : state) {
        benchmark::DoNotOptimize(luaval_to_object(L, 1, "fw.Ref", &out));
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
    stack->release();
    object->_luaID = 0;
    object->release();
}
BENCHMARK(BM_LuavalToObject);

void BM_ObjectToLuaval(benchmark::State& state)
{
    fw::LuaStack* stack = makeStack();
    lua_State* L = stack->getLuaState();
    registerRef(L);
    auto* object = new BenchObject();
    for (auto _ : state) {
        object_to_luaval(L, "fw.Ref", object);
        lua_settop(L, 0);
    }
    state.SetItemsProcessed(state.iterations());
    stack->release();
    object->_luaID = 0;
    object->release();
}
BENCHMARK(BM_ObjectToLuaval);

// An object that is not reference counted (a joint): no id, so each push
// makes a fresh user data under its most-derived registered type.
void BM_PushNonCountedObject(benchmark::State& state)
{
    fw::LuaStack* stack = makeStack();
    lua_State* L = stack->getLuaState();
    fw::PhysicsBody* a = fw::PhysicsBody::create();
    fw::PhysicsBody* b = fw::PhysicsBody::create();
    a->retain();
    b->retain();
    fw::PhysicsJoint* joint = fw::PhysicsJointMotor::construct(a, b, 1.0f);
    for (auto _ : state) {
        object_to_luaval_nonref(L, "fw.PhysicsJoint", joint);
        lua_settop(L, 0);
    }
    state.SetItemsProcessed(state.iterations());
    stack->release();
    delete joint;
    a->release();
    b->release();
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_PushNonCountedObject);

// Generated member bindings called from a script loop, 10^6 calls per
// iteration: a setter with three converted arguments and a getter whose
// number is pushed back. The touch is made by its bound constructor.
void runScriptLoop(benchmark::State& state, const char* loop)
{
    fw::LuaStack* stack = makeStack();
    lua_State* L = stack->getLuaState();
    stack->executeString("touch = fw.Touch:new(); touch:retain()");
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    luaL_loadstring(L, loop);
    const int chunk = lua_gettop(L);
    for (auto _ : state) {
        lua_pushvalue(L, chunk);
        if (lua_pcall(L, 0, 0, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
    stack->executeString("touch:release()");
    stack->release();
}

void BM_BindingSetterCalls(benchmark::State& state)
{
    runScriptLoop(state, "local t = touch for i = 1, 1000000 do t:setTouchInfo(i, 1.5, 2.5) end");
}
BENCHMARK(BM_BindingSetterCalls)->Unit(benchmark::kMillisecond);

void BM_BindingGetterCalls(benchmark::State& state)
{
    runScriptLoop(state, "local t, n = touch, 0 for i = 1, 1000000 do n = n + t:getId() end");
}
BENCHMARK(BM_BindingGetterCalls)->Unit(benchmark::kMillisecond);

// The retain/release pair a script makes on an object it keeps.
void BM_BindingRetainRelease(benchmark::State& state)
{
    runScriptLoop(state, "local t = touch for i = 1, 500000 do t:retain() t:release() end");
}
BENCHMARK(BM_BindingRetainRelease)->Unit(benchmark::kMillisecond);

// node:getChildren() on a node with 1,000 children: one new array, each child
// pushed through its existing user data after the first call.
void BM_NodeGetChildren(benchmark::State& state)
{
    fw::LuaStack* stack = makeStack();
    lua_State* L = stack->getLuaState();
    fw::Node* parent = fw::Node::create();
    parent->retain();
    for (int i = 0; i < 1000; ++i) {
        parent->addChild(fw::Node::create());
    }
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    for (auto _ : state) {
        stack->pushObject(parent, "fw.Node");
        lua_fw_Node_getChildren(L);
        benchmark::DoNotOptimize(lua_objlen(L, -1));
        lua_settop(L, 0);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    // The state goes first: no script engine is installed to hear of the
    // nodes' deaths.
    stack->release();
    parent->_luaID = 0;
    for (fw::Node* child : parent->getChildren()) {
        child->_luaID = 0;
    }
    parent->release();
}
BENCHMARK(BM_NodeGetChildren);

} // namespace

BENCHMARK_MAIN();
