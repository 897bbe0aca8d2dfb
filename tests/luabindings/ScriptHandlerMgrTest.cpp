// The script handler registry: replacement, lookup, custom types, removal with
// the objects that die, its script binding, and the call-func action whose
// callback is a script function.
#include "LuaEngineTestSupport.h"
#include "LuaTestHelpers.h"
#include "base/AutoreleasePool.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace fw::test {
namespace {

using Pairs = ScriptHandlerMgr::VecHandlerPairs;

// The registry is keyed by bare addresses, so the addresses of two ints are enough as objects;
// tests that need reference counts or script access use real nodes and actions.
class HandlerRegistry : public LuaEngineTest {
protected:
    ScriptHandlerMgr* mgr() { return ScriptHandlerMgr::getInstance(); }
    // Tells whether a handler number still refers to a Lua function, which is how the tests see
    // that a reference was released. It empties the whole stack, so nothing a caller still needs
    // may be on it.
    bool namesFunction(int handler)
    {
        bool named = engine->getLuaStack()->pushFunctionByHandler(handler);
        lua_settop(L(), 0);
        return named;
    }
    // Returns a copy, so later changes to the registry do not show in it. An unknown object and
    // one with an empty entry both give an empty list; tests that must tell them apart count the
    // key instead.
    Pairs pairsOf(void* object)
    {
        auto found = mgr()->getObjectHandlers().find(object);
        return found == mgr()->getObjectHandlers().end() ? Pairs() : found->second;
    }
    int a = 0;
    int b = 0;
};

TEST_F(HandlerRegistry, SecondHandlerOfATypeReplacesTheFirst)
{
    const int first = recorderHandler("first");
    const int second = recorderHandler("second");
    const int touches = recorderHandler("touches");
    mgr()->addObjectHandler(&a, first, HandlerType::NODE);
    mgr()->addObjectHandler(&a, touches, HandlerType::LAYER_TOUCHES);
    mgr()->addObjectHandler(&a, second, HandlerType::NODE);

    EXPECT_EQ(mgr()->getObjectHandler(&a, HandlerType::NODE), second);
    // Replacing a pair also releases the old function reference, so the first number no longer
    // names anything.
    EXPECT_FALSE(namesFunction(first));
    EXPECT_TRUE(namesFunction(second));
    // The new pair goes last.
    EXPECT_EQ(pairsOf(&a), Pairs({{HandlerType::LAYER_TOUCHES, touches}, {HandlerType::NODE, second}}));

    // A null object is ignored. No entry under the null key may appear, or handlers of unrelated
    // calls would gather there.
    mgr()->addObjectHandler(nullptr, first, HandlerType::NODE);
    EXPECT_EQ(mgr()->getObjectHandlers().count(nullptr), 0u);
}

TEST_F(HandlerRegistry, LookupAndRemoval)
{
    // The registry hands back handler numbers as they were given, so 5 and 9 do for the lookups
    // without any function behind them.
    mgr()->addObjectHandler(&a, 5, HandlerType::NODE);
    mgr()->addObjectHandler(&a, 9, HandlerType::LAYER_TOUCHES);
    EXPECT_EQ(mgr()->getObjectHandler(&a, HandlerType::LAYER_TOUCHES), 9);
    // 0 means "no handler" in three cases: the object lacks the type, the object is unknown, or
    // the object is null.
    EXPECT_EQ(mgr()->getObjectHandler(&a, HandlerType::MENU_ITEM), 0);
    EXPECT_EQ(mgr()->getObjectHandler(&b, HandlerType::NODE), 0);
    EXPECT_EQ(mgr()->getObjectHandler(nullptr, HandlerType::NODE), 0);

    // A type the object lacks changes nothing; removing the last pair keeps
    // the (empty) entry.
    mgr()->removeObjectHandler(&a, HandlerType::MENU_ITEM);
    EXPECT_EQ(pairsOf(&a).size(), 2u);
    mgr()->removeObjectHandler(&a, HandlerType::NODE);
    mgr()->removeObjectHandler(&a, HandlerType::LAYER_TOUCHES);
    EXPECT_EQ(mgr()->getObjectHandlers().count(&a), 1u);
    EXPECT_TRUE(pairsOf(&a).empty());

    const int kept = recorderHandler("kept");
    mgr()->addObjectHandler(&b, recorderHandler("x"), HandlerType::NODE);
    mgr()->addObjectHandler(&b, recorderHandler("y"), HandlerType::FOCUS);
    // Taken after "kept", "x" and "y" are registered, so removing b's two handlers must lower the
    // count by exactly 2 and leave "kept" callable.
    const int before = heldFunctions();
    mgr()->removeObjectAllHandlers(&b);
    EXPECT_EQ(mgr()->getObjectHandlers().count(&b), 0u);
    EXPECT_EQ(heldFunctions(), before - 2);
    EXPECT_TRUE(namesFunction(kept));
    // Removing again, and removing for null, must do nothing; these two calls have no check of
    // their own beyond getting through.
    mgr()->removeObjectAllHandlers(&b);
    mgr()->removeObjectAllHandlers(nullptr);
}

TEST_F(HandlerRegistry, CustomHandlerTypesFollowTheLastPair)
{
    // An object without pairs starts at 10000; after that the new type is the last pair's type
    // plus one, so the second call gives 10001.
    EXPECT_EQ(mgr()->addCustomHandler(&a, 1), static_cast<HandlerType>(10000));
    EXPECT_EQ(mgr()->addCustomHandler(&a, 2), static_cast<HandlerType>(10001));
    EXPECT_EQ(mgr()->getObjectHandler(&a, static_cast<HandlerType>(10001)), 2);

    mgr()->addObjectHandler(&b, 3, HandlerType::NODE);
    // The last pair of b has type NODE, so the count goes on from there rather than from 10000,
    // and the next value is MENU_ITEM.
    EXPECT_EQ(mgr()->addCustomHandler(&b, 4), HandlerType::MENU_ITEM);
}

TEST_F(HandlerRegistry, DeletingAPushedObjectRemovesItsHandlers)
{
    Node* node = Node::create();
    // create leaves the node to the autorelease pool. With retain the count is 2, and clearing the
    // pool brings it to 1, so the single release below destroys the node at a known moment.
    node->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    setGlobal("node", node, "fw.Node");
    registerRecorder("node", HandlerType::NODE, "n");
    registerRecorder("node", HandlerType::FOCUS, "f");
    ASSERT_EQ(pairsOf(node).size(), 2u);
    // Counted with both recorders registered; the node's death must give back those two references
    // and no others.
    const int before = heldFunctions();

    // After the release the node may not be touched; the saved address serves only as a key to
    // look up.
    void* address = node;
    node->release();
    EXPECT_EQ(mgr()->getObjectHandlers().count(address), 0u);
    EXPECT_EQ(heldFunctions(), before - 2);
    // The script's user data now holds no object.
    lua_getglobal(L(), "node");
    // The user data outlives the node because the global still refers to it, so its inner pointer
    // has to be cleared or scripts would reach a dead object.
    EXPECT_EQ(tolua_tousertype(L(), 1, nullptr), nullptr);
    lua_settop(L(), 0);
}

TEST_F(HandlerRegistry, ScriptBinding)
{
    Node* node = Node::create();
    setGlobal("node", node, "fw.Node");
    EXPECT_EQ(run("local m = ScriptHandlerMgr:getInstance()\n"
                  "return (m == ScriptHandlerMgr:getInstance() and tolua.type(m) == 'ScriptHandlerMgr') and 1 or 0"),
              1);

    // register then unregister; both return their last argument.
    EXPECT_EQ(run("return ScriptHandlerMgr:getInstance():registerScriptHandler(node, function() end, 38)"), 38);
    // Type 38 in the script is KEYBOARD_PRESSED here: the binding turns the plain number into the
    // enum value, and the unregister call below uses the same number.
    EXPECT_NE(mgr()->getObjectHandler(node, HandlerType::KEYBOARD_PRESSED), 0);
    run("ScriptHandlerMgr:getInstance():unregisterScriptHandler(node, 38)");
    EXPECT_EQ(mgr()->getObjectHandler(node, HandlerType::KEYBOARD_PRESSED), 0);

    // One built-in type and one from the custom range are registered, so the removal below is
    // shown to take both along with the entry itself.
    run("ScriptHandlerMgr:getInstance():registerScriptHandler(node, function() end, 0)");
    run("ScriptHandlerMgr:getInstance():registerScriptHandler(node, function() end, 10000)");
    run("ScriptHandlerMgr:getInstance():removeObjectAllHandlers(node)");
    EXPECT_EQ(mgr()->getObjectHandlers().count(node), 0u);

    // A nil object takes a function reference and registers nothing; the
    // reference is dropped at once, as nothing could ever name it.
    const int before = heldFunctions();
    // Handler numbers count upwards, so two probes around the call reveal whether it used one. If
    // the first probe gets n, the nil call takes n + 1 and the second probe gets n + 2.
    const int counterBefore = recorderHandler("probe");
    run("ScriptHandlerMgr:getInstance():registerScriptHandler(nil, function() end, 0)");
    const int counterAfter = recorderHandler("probe");
    EXPECT_EQ(counterAfter, counterBefore + 2);
    // Only the two probes are still held; a reference kept for the nil object would make this
    // before + 3.
    EXPECT_EQ(heldFunctions(), before + 2);
    EXPECT_EQ(mgr()->getObjectHandlers().count(nullptr), 0u);
    EXPECT_EQ(lastError(), "");
}

TEST_F(HandlerRegistry, ScriptBindingErrors)
{
    Node* node = Node::create();
    setGlobal("node", node, "fw.Node");
    // Argument numbers include the object before the colon: m is #1, node #2, the function #3 and
    // the type #4. The value 1e300 passes as a number but lies outside what a HandlerType can
    // hold, so it gets a message of its own.
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        {"m:registerScriptHandler(node, function() end, 'x')",
         "error in function 'registerScriptHandler'.\n     argument #4 is 'string'; 'number' expected.\n"},
        {"m:registerScriptHandler(node, {}, 0)",
         "error in function 'registerScriptHandler'.\n     argument #3 is 'table'; '[not function]' expected.\n"},
        {"m:registerScriptHandler(node, function() end, 0, 1)",
         "error in function 'registerScriptHandler'.\n     argument #5 is 'number'; '[no object]' expected.\n"},
        {"m:registerScriptHandler(node, function() end, 1e300)",
         "error in function 'registerScriptHandler'.\n     argument #4 is 'number'; 'HandlerType' expected.\n"},
        {"m:unregisterScriptHandler(node)",
         "error in function 'unregisterScriptHandler'.\n     argument #3 is '[no object]'; 'number' expected.\n"},
        {"m:removeObjectAllHandlers(m)",
         "error in function 'removeObjectAllHandlers'.\n     argument #2 is 'ScriptHandlerMgr'; 'fw.Ref' expected.\n"},
        {"ScriptHandlerMgr.getInstance(1)",
         "error in function 'getInstance'.\n     argument #1 is 'number'; 'ScriptHandlerMgr' expected.\n"},
        {"ScriptHandlerMgr.registerScriptHandler(nil, node, function() end, 0)",
         "invalid 'scriptHanlderMgr' in function 'tolua_Fw_ScriptHandlerMgr_registerScriptHandler00'\n"},
        {"ScriptHandlerMgr.unregisterScriptHandler(nil, node, 0)",
         "invalid 'scriptHanlderMgr' in function 'tolua_Fw_ScriptHandlerMgr_unregisterScriptHandler00'\n"},
        {"ScriptHandlerMgr.removeObjectAllHandlers(nil, node)",
         "invalid 'scriptHanlderMgr' in function 'tolua_Fw_ScriptHandlerMgr_removeObjectAllHandlers00'\n"},
    };
    for (const auto& c : cases) {
        // Cleared before every case, so a call that raises nothing cannot pass on the message of
        // the case before it.
        run("lastError = nil");
        // The whole script is a single line, so the position in front of the message ends in "]:1:
        // " for all cases.
        run(std::string("local m = ScriptHandlerMgr:getInstance() ") + c.call);
        // tolua++ puts the script position in front.
        EXPECT_TRUE(endsWith(lastError(), std::string("]:1: ") + c.message)) << lastError();
    }
    // None of the refused calls may have registered its function before the error was raised.
    EXPECT_EQ(mgr()->getObjectHandlers().count(node), 0u);
}

// ---------------------------------------------------------------- LuaCallFunc

TEST_F(HandlerRegistry, LuaCallFuncCloneNeedsItsHandler)
{
    LuaCallFunc* action = LuaCallFunc::create(nullptr);
    // clone gives null while the registry holds no CALL_FUNC handler for the action, whatever
    // callback the action was created with.
    EXPECT_EQ(action->clone(), nullptr);

    const int handler = recorderHandler("cb", 3);
    // The handler is kept in the registry under the action's address, not in the action, and clone
    // looks it up there. The copy gets a new handler number for the same function.
    mgr()->addObjectHandler(action, handler, HandlerType::CALL_FUNC);
    LuaCallFunc* copy = action->clone();
    ASSERT_NE(copy, nullptr);
    const int copyHandler = mgr()->getObjectHandler(copy, HandlerType::CALL_FUNC);
    EXPECT_NE(copyHandler, 0);
    EXPECT_NE(copyHandler, handler);

    // Independent references: dropping the original's leaves the copy's.
    mgr()->removeObjectHandler(action, HandlerType::CALL_FUNC);
    EXPECT_FALSE(namesFunction(handler));
    // The result 3 is the one given to the recorder above, so the copy's number leads to the same
    // function after the original's reference is gone.
    EXPECT_EQ(engine->executeSchedule(copyHandler, 0.0f), 3);
    EXPECT_EQ(action->clone(), nullptr);

    // A copy that never reached a script gives its reference back when it dies.
    const int before = heldFunctions();
    // Clearing the pool destroys the action and its copy. The original's handler was already
    // removed, so only the copy's reference is given back: one fewer.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(heldFunctions(), before - 1);
}

TEST_F(HandlerRegistry, LuaCallFuncExecute)
{
    Node* target = Node::create();
    std::vector<std::pair<void*, Node*>> seen;
    // The callback records which action called it and with which node, so that the original and
    // its clone can be told apart.
    LuaCallFunc* action = LuaCallFunc::create([&seen](void* self, Node* node) { seen.emplace_back(self, node); });
    action->startWithTarget(target);
    // The action is instant: one step runs it even with a time of zero, and it is done afterwards.
    action->step(0.0f);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, static_cast<void*>(action));
    EXPECT_EQ(seen[0].second, target);
    EXPECT_TRUE(action->isDone());

    // The clone carries the same callback.
    mgr()->addObjectHandler(action, recorderHandler("cb"), HandlerType::CALL_FUNC);
    // clone succeeds only because a handler was registered just before, although it is the C++
    // callback that runs here. The callback receives the copy's own address, not the original's.
    LuaCallFunc* copy = action->clone();
    copy->startWithTarget(target);
    copy->execute();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].first, static_cast<void*>(copy));

    // Without a callback it does what its base does: call the node function.
    LuaCallFunc* bare = LuaCallFunc::create(nullptr);
    bare->startWithTarget(target);
    bare->execute();
    // Still 2: the bare action has neither a callback nor a node function, so execute must get by
    // with both missing.
    EXPECT_EQ(seen.size(), 2u);

    Node* called = nullptr;
    CallFuncN* plain = CallFuncN::create([&called](Node* node) { called = node; });
    // The copy of a plain CallFuncN takes the function along, so stepping the copy sets `called`.
    CallFuncN* plainCopy = plain->clone();
    plainCopy->startWithTarget(target);
    plainCopy->step(1.0f);
    EXPECT_EQ(called, target);
    // With a target callback a copy keeps the callback and drops the function.
    called = nullptr;
    plain->setTargetCallback(target);
    // The target callback now decides what clone copies. `called` was reset above, so it would
    // change if the function had come along too.
    CallFuncN* heldCopy = plain->clone();
    EXPECT_EQ(heldCopy->getTargetCallback(), target);
    heldCopy->startWithTarget(target);
    heldCopy->execute();
    EXPECT_EQ(called, nullptr);
}

} // namespace
} // namespace fw::test
