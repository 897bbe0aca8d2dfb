// Engine events through the Lua engine: each kind reaches the handler
// registered for its object and kind, with the arguments scripts rely on, and
// leaves the Lua stack empty.
#include <cstring>

#include "LuaEngineTestSupport.h"
#include "base/Acceleration.h"
#include "base/NotificationCenter.h"
#include "base/ScriptSupport.h"

namespace fw::test {
namespace {

using Lines = std::vector<std::string>;

// The tests register recorders, Lua functions that log their name and arguments and return a
// chosen number. An event is then sent to the engine, so the log shows who was called with what,
// and the returned number shows whose answer came back. The log here grows until clearCalls()
// empties it; reading it does not.
class LuaEngineEvents : public LuaEngineTest {
protected:
    // The data pointer is untyped, so the caller must pair each kind with the record it expects.
    // Checking the stack after every event catches a path that forgets to pop, which would
    // otherwise add up over many events.
    int send(int kind, void* data)
    {
        ScriptEvent event(kind, data);
        int result = engine->sendEvent(&event);
        EXPECT_EQ(lua_gettop(L()), 0) << "kind " << kind;
        return result;
    }
};

TEST_F(LuaEngineEvents, NodeLifeCycleReachesOnlyANodeWithAHandler)
{
    Node* parent = Node::create();
    Node* silent = Node::create();
    Node* watched = Node::create();
    // The parent is entered first, so adding a child enters that child at once and the event fires
    // inside addChild.
    parent->onEnter();
    parent->addChild(silent);
    EXPECT_TRUE(calls().empty());

    setGlobal("watched", watched, "fw.Node");
    registerRecorder("watched", HandlerType::NODE, "node");
    parent->addChild(watched);
    // Only enter arrives: the parent was never told that its own transition finished, so it has
    // nothing of that kind to pass on.
    EXPECT_EQ(calls(), Lines({"node enter"}));

    clearCalls();
    // The true asks for clean-up, which adds the last of the three events. The order is fixed: the
    // node starts to leave, leaves, and is then cleaned up.
    parent->removeChild(watched, true);
    EXPECT_EQ(calls(), Lines({"node exitTransitionStart", "node exit", "node cleanup"}));
    EXPECT_EQ(lua_gettop(L()), 0);

    // The transition-finished code has its own name; unknown codes call nothing.
    clearCalls();
    // The action travels as a pointer to its code. Of the three codes only the first has a name,
    // so 5 and -1 must pass without a call.
    for (int action : {int(kNodeOnEnterTransitionDidFinish), 5, -1}) {
        BasicScriptData data(watched, &action);
        send(kNodeEvent, &data);
    }
    EXPECT_EQ(calls(), Lines({"node enterTransitionFinish"}));
    BasicScriptData noAction(watched, nullptr);
    EXPECT_EQ(send(kNodeEvent, &noAction), 0);
    // Balances the onEnter() above, so the parent is not destroyed while it still counts as
    // running.
    parent->onExit();
}

TEST_F(LuaEngineEvents, MenuItemTapPassesTagAndTheItemUnderItsDynamicType)
{
    FakeMenuItemImage* item = FakeMenuItemImage::create();
    item->setTag(7);
    // The item is handed to Lua as a plain fw.MenuItem on purpose. The handler must still see
    // fw.MenuItemImage, the object's real type, and the very same object.
    setGlobal("item", item, "fw.MenuItem");
    run("tapped = nil");
    run("ScriptHandlerMgr:getInstance():registerScriptHandler(item, function(tag, sender)\n"
        "  tapped = {tag, tolua.type(sender), sender == item} return 3 end, 1)");

    BasicScriptData data(item);
    EXPECT_EQ(send(kMenuClickedEvent, &data), 3);
    // A true result from the script comes back from run as 1.
    EXPECT_EQ(run("return tapped[1] == 7 and tapped[2] == 'fw.MenuItemImage' and tapped[3]"), 1);

    // A node handler is not a tap handler.
    FakeMenuItem* other = FakeMenuItem::create();
    setGlobal("other", other, "fw.MenuItem");
    // A handler is looked up by object and kind together, so one registered for node events does
    // not answer a tap.
    registerRecorder("other", HandlerType::NODE, "node");
    BasicScriptData otherData(other);
    EXPECT_EQ(send(kMenuClickedEvent, &otherData), 0);
    EXPECT_TRUE(calls().empty());
}

TEST_F(LuaEngineEvents, CallFuncAndScheduleEvents)
{
    FakeObject* action = FakeObject::create();
    Node* target = Node::create();
    setGlobal("action", action, "fw.Ref");
    registerRecorder("action", HandlerType::CALL_FUNC, "call", 4);

    BasicScriptData withTarget(action, target);
    EXPECT_EQ(send(kCallFuncEvent, &withTarget), 4);
    // Without a target the handler is called with no argument at all, which the log shows as the
    // bare name.
    BasicScriptData withoutTarget(action, nullptr);
    EXPECT_EQ(send(kCallFuncEvent, &withoutTarget), 4);

    // Handler 0 stands for none: the result is 0 and nothing is called.
    SchedulerScriptData none(0, 0.5f);
    EXPECT_EQ(send(kScheduleEvent, &none), 0);
    SchedulerScriptData tick(recorderHandler("tick", 2), 0.25f);
    EXPECT_EQ(send(kScheduleEvent, &tick), 2);
    // The direct call follows the same rules as the schedule event: no handler gives 0, and
    // otherwise the handler gets the time step and its answer is returned.
    EXPECT_EQ(engine->executeSchedule(0, 1.0f), 0);
    EXPECT_EQ(engine->executeSchedule(tick.handler, 1.5f), 2);
    EXPECT_EQ(lua_gettop(L()), 0);

    EXPECT_EQ(calls(), Lines({"call fw.Node", "call", "tick 0.25", "tick 1.5"}));
}

TEST_F(LuaEngineEvents, KeypadNamesBackAndMenuOnly)
{
    FakeObject* layer = FakeObject::create();
    setGlobal("layer", layer, "fw.Layer");
    registerRecorder("layer", HandlerType::LAYER_KEYPAD, "key", 1);

    // Keys 6 and 18 are reported as back and menu and return the recorder's 1. The others have no
    // name for scripts, so the handler is not called and the result is 0.
    const struct {
        int key;
        int result;
    } cases[] = {{6, 1}, {18, 1}, {5, 0}, {0, 0}, {-1, 0}};
    for (const auto& c : cases) {
        KeypadScriptData data(c.key, layer);
        EXPECT_EQ(send(kKeypadEvent, &data), c.result) << c.key;
    }
    EXPECT_EQ(calls(), Lines({"key backClicked", "key menuClicked"}));
    // The key is a valid one, so the 0 here comes from the missing layer.
    KeypadScriptData noLayer(6, nullptr);
    EXPECT_EQ(send(kKeypadEvent, &noLayer), 0);
}

TEST_F(LuaEngineEvents, AccelerometerSendsSinglePrecisionAxes)
{
    FakeObject* layer = FakeObject::create();
    setGlobal("layer", layer, "fw.Layer");
    // The handler gathers all its arguments into a table, so the test can check their count as
    // well as their values.
    run("ScriptHandlerMgr:getInstance():registerScriptHandler(layer, function(...) got = {...} end, 6)");
    Acceleration acc;
    acc.x = 0.1;
    acc.y = -2.5;
    acc.z = 1e-3;
    acc.timestamp = 12345.678;
    BasicScriptData data(layer, &acc);
    send(kAccelerometerEvent, &data);

    lua_getglobal(L(), "got");
    ASSERT_EQ(lua_objlen(L(), -1), 4u);
    // The samples are doubles, but 0.1f widened to double differs from 0.1. The exact comparison
    // therefore fails if an axis or the timestamp skips the step through float.
    const double expected[] = {0.1f, -2.5f, 1e-3f, 12345.678f};
    for (int i = 0; i < 4; ++i) {
        lua_rawgeti(L(), -1, i + 1);
        EXPECT_EQ(lua_tonumber(L(), -1), expected[i]) << i;
        // Pops the value just read, so the table is on top again for the next index.
        lua_pop(L(), 1);
    }
    // The table must go before the next send, which expects an empty stack.
    lua_settop(L(), 0);

    BasicScriptData noSample(layer, nullptr);
    EXPECT_EQ(send(kAccelerometerEvent, &noSample), 0);
}

TEST_F(LuaEngineEvents, ControlEventsCallEveryHandledBitAndReturnTheLast)
{
    FakeObject* control = FakeObject::create();
    setGlobal("control", control, "fw.Control");
    registerRecorder("control", HandlerType::CONTROL_EVENT_0, "bit0", 10);
    registerRecorder("control", HandlerType::CONTROL_EVENT_6, "bit6", 20);

    // The mask is 1 + 8 + 64 = 73. Bit 3 has no handler and is passed over, while the other two
    // each get the whole mask and not just their own bit. Bit 6 is called last, so its 20 is the
    // result.
    int events = (1 << 0) | (1 << 3) | (1 << 6);
    BasicScriptData data(control, &events);
    EXPECT_EQ(send(kControlEvent, &data), 20);
    EXPECT_EQ(calls(), Lines({"bit0 fw.Control 73", "bit6 fw.Control 73"}));

    // Only bit 6 set: the bit-0 handler stays quiet.
    clearCalls();
    int justSix = 1 << 6;
    BasicScriptData six(control, &justSix);
    EXPECT_EQ(send(kControlEvent, &six), 20);
    EXPECT_EQ(calls(), Lines({"bit6 fw.Control 64"}));

    // Bits above 8 are not control events.
    int high = 1 << 9;
    BasicScriptData none(control, &high);
    EXPECT_EQ(send(kControlEvent, &none), 0);
}

TEST_F(LuaEngineEvents, NamedScriptEvents)
{
    const int handler = recorderHandler("named", 6);
    Node* node = Node::create();
    FakeObject* plain = FakeObject::create();

    // The class name in the record decides the type under which the source reaches the script.
    CommonScriptData withClass(handler, "opened", node, "fw.Node");
    EXPECT_EQ(send(kCommonEvent, &withClass), 6);
    CommonScriptData noClass(handler, "plain", plain, "");
    send(kCommonEvent, &noClass);
    // Without a source the handler gets the event name as its only argument.
    CommonScriptData noSource(handler, "alone");
    send(kCommonEvent, &noSource);
    CommonScriptData noHandler(0, "lost");
    EXPECT_EQ(send(kCommonEvent, &noHandler), 0);

    // Names that fill their field without a terminator are read to the field's
    // end (a class name nobody registered pushes nil).
    CommonScriptData full(handler, "", plain, "x");
    // The fill leaves no terminator in either field, so reading has to stop at the field's size.
    // The name then arrives as exactly 64 letters, with nothing from the memory behind it.
    std::memset(full.eventName, 'n', sizeof(full.eventName));
    std::memset(full.eventSourceClassName, 'c', sizeof(full.eventSourceClassName));
    send(kCommonEvent, &full);

    EXPECT_EQ(calls(), Lines({"named opened fw.Node", "named plain fw.Ref", "named alone",
                              "named " + std::string(64, 'n') + " nil"}));

    // The same through executeEvent.
    clearCalls();
    // No class name can be given here, so the source arrives under the base type fw.Ref.
    EXPECT_EQ(engine->executeEvent(handler, "direct", plain), 6);
    EXPECT_EQ(engine->executeEvent(handler, "bare"), 6);
    EXPECT_EQ(calls(), Lines({"named direct fw.Ref", "named bare"}));
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(LuaEngineEvents, RecordsMissingWhatTheirKindNeedsCallNothing)
{
    EXPECT_EQ(engine->sendEvent(nullptr), 0);
    EXPECT_EQ(send(kNodeEvent, nullptr), 0);
    // The record exists but has no object in it, so there is nothing to look a handler up by.
    BasicScriptData empty(nullptr, nullptr);
    for (int kind : {kNodeEvent, kMenuClickedEvent, kCallFuncEvent, kAccelerometerEvent, kControlEvent}) {
        EXPECT_EQ(send(kind, &empty), 0) << kind;
    }
    // Kinds the Lua engine does not route.
    FakeObject* object = FakeObject::create();
    setGlobal("object", object, "fw.Ref");
    // The object has a handler and the record carries a valid code, so a result of 0 can only come
    // from the kind not being routed.
    registerRecorder("object", HandlerType::NODE, "any", 1);
    int code = kNodeOnEnter;
    BasicScriptData data(object, &code);
    for (int kind : {int(kRestartGame), int(kActionEvent), 10, -1}) {
        EXPECT_EQ(send(kind, &data), 0) << kind;
    }
    EXPECT_TRUE(calls().empty());
}

TEST_F(LuaEngineEvents, NotificationHandlerByObserverName)
{
    __NotificationCenter* center = __NotificationCenter::create();
    const int handler = recorderHandler("note", 8);
    // The observer ties a name to a handler. The engine finds the handler through the center by
    // that name, so a name without an observer gives 0, as does a null center.
    center->addObserver(NotificationObserver::create("saved", handler));
    EXPECT_EQ(engine->executeNotificationHandler(center, "saved"), 8);
    EXPECT_EQ(engine->executeNotificationHandler(center, "other"), 0);
    EXPECT_EQ(engine->executeNotificationHandler(nullptr, "saved"), 0);
    EXPECT_EQ(calls(), Lines({"note saved"}));
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(LuaEngineEvents, ParseConfigCallsTheScriptsParser)
{
    // Without a parser: false, and whatever the caller had on the stack stays.
    lua_pushstring(L(), "caller's");
    // The engine may be called while others have values on the stack. It has to restore the depth
    // it found, here 1, and not clear the stack to zero.
    EXPECT_FALSE(engine->parseConfig(1, "{}"));
    ASSERT_EQ(lua_gettop(L()), 1);
    EXPECT_STREQ(lua_tostring(L(), 1), "caller's");
    lua_settop(L(), 0);

    run("function __onParseConfig(kind, text) seen = kind .. ':' .. text return kind == 2 end");
    // The explicit length 3 keeps the zero byte inside the string. The text must reach Lua by
    // length, because reading it as a C string would leave just the letter a.
    EXPECT_TRUE(engine->parseConfig(2, std::string("a\0b", 3)));
    EXPECT_EQ(run("return seen == '2:a\\0b'"), 1);
    // The parser ran and answered false for kind 3, so its own answer is passed on and not just
    // the fact that it exists.
    EXPECT_FALSE(engine->parseConfig(3, "x"));
}

TEST_F(LuaEngineEvents, EngineBasics)
{
    EXPECT_EQ(engine->getScriptType(), kScriptTypeLua);
    EXPECT_FALSE(engine->isInScriptCall());
    // Setting the flag has no effect on this engine: the reading stays false.
    engine->setInScriptCall(true);
    EXPECT_FALSE(engine->isInScriptCall());
    EXPECT_EQ(LuaEngine::getInstance(), engine);

    EXPECT_EQ(engine->executeString("return 42"), 42);
    EXPECT_EQ(engine->executeGlobalFunction("makeRecorder"), 0);
    EXPECT_EQ(lua_gettop(L()), 0);
    EXPECT_FALSE(engine->handleAssert("outside any script call"));

    // A second reference to the same function, and a clean stack after it.
    const int first = recorderHandler("again", 5);
    // The new reference has its own number but leads to the same function. Each is released
    // separately, so removing the first leaves the second working, and a call through the removed
    // number gives 0.
    const int second = engine->reallocateScriptHandler(first);
    EXPECT_EQ(lua_gettop(L()), 0);
    EXPECT_NE(second, first);
    engine->removeScriptHandler(first);
    EXPECT_EQ(engine->executeSchedule(second, 0.0f), 5);
    EXPECT_EQ(engine->executeSchedule(first, 0.0f), 0);
}

} // namespace
} // namespace fw::test
