// The event system as scripts use it: events and listeners made from Lua,
// script functions attached to the listeners' callbacks, the dispatcher's
// operations, and touches, keys, custom events and accelerometer samples
// reaching the functions through the Lua engine.
#include <string>
#include <vector>

#include "LuaTestHelpers.h"
#include "ScriptSceneTest.h"
#include "base/AutoreleasePool.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouch.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"

namespace fw::test {
namespace {

using KeyCode = EventKeyboard::KeyCode;

// Drives the event bindings from Lua source strings, then reads the outcome back as text or
// through native pointers to the same objects. SetUp leaves the global dispatcher that the scripts
// work on. A test usually attaches functions built by record, fires them with simulated input or a
// dispatched event, and compares the lines from calls() in order. The comparisons expect calls()
// to start afresh after each read, so a later check lists only what happened since the one before.
class EventBindingsTest : public ScriptSceneTest {
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        // GTEST_SKIP in a base's SetUp returns from that function only, so control still arrives
        // here when there is no context. The script must not run then.
        if (gl.context) {
            run("dispatcher = fw.Director:getInstance():getEventDispatcher()");
        }
    }
};

TEST_F(EventBindingsTest, BindingsRaiseTheirOwnTexts)
{
    // Serves the table twice: as a valid listener where another argument is at fault, and as a
    // self of the wrong class for the touch listener's function.
    run("keys = fw.EventListenerKeyboard:create()");
    // The counts leave out self, so ('e', 1, 2) is reported as 3. The space before the line break
    // in the first texts is missing from the hand-written bindings' texts, and both forms are
    // compared as they stand.
    const struct {
        const char* code;
        const char* text;
    } cases[] = {
        {"dispatcher:dispatchCustomEvent('e', {})",
         "invalid arguments in function 'lua_fw_EventDispatcher_dispatchCustomEvent'"},
        {"dispatcher:dispatchCustomEvent('e', 1, 2)",
         "fw.EventDispatcher:dispatchCustomEvent has wrong number of arguments: 3, was expecting 1 \n"},
        {"dispatcher:addEventListenerWithFixedPriority(keys, {})",
         "invalid arguments in function 'lua_fw_EventDispatcher_addEventListenerWithFixedPriority'"},
        {"dispatcher:addEventListenerWithFixedPriority(keys)",
         "fw.EventDispatcher:addEventListenerWithFixedPriority has wrong number of arguments: 1, was expecting 2 \n"},
        // Nothing for the dispatcher to work on.
        {"dispatcher:addEventListenerWithFixedPriority(nil, 1)",
         "invalid arguments in function 'lua_fw_EventDispatcher_addEventListenerWithFixedPriority'"},
        {"dispatcher:addEventListenerWithSceneGraphPriority(keys, nil)",
         "invalid arguments in function 'lua_fw_EventDispatcher_addEventListenerWithSceneGraphPriority'"},
        {"dispatcher:dispatchEvent(nil)", "invalid arguments in function 'lua_fw_EventDispatcher_dispatchEvent'"},
        {"dispatcher:pauseEventListenersForTarget(nil, true)",
         "invalid arguments in function 'lua_fw_EventDispatcher_pauseEventListenersForTarget'"},
        {"fw.EventCustom:new()", "fw.EventCustom:EventCustom has wrong number of arguments: 0, was expecting 1 \n"},
        {"fw.EventListenerAcceleration:new():init()",
         "fw.EventListenerAcceleration:init has wrong number of arguments: 0, was expecting 1 \n"},
        // The hand-written listener bindings.
        {"fw.EventListenerKeyboard:create(1)",
         "fw.EventListenerKeyboard:create has wrong number of arguments: 1, was expecting 0\n"},
        {"keys:registerScriptHandler(print)",
         "fw.EventListenerKeyboard:registerScriptHandler has wrong number of arguments: 1, was expecting 2\n"},
        {"fw.EventListenerMouse:create():clone(1)",
         "fw.EventListenerMouse:clone has wrong number of arguments: 1, was expecting 0\n"},
        {"fw.EventListenerTouchOneByOne.registerScriptHandler(keys, print, 40)",
         "invalid 'self' in function 'lua_fw_EventListenerTouchOneByOne_registerScriptHandler'"},
        {"fw.EventListenerCustom:create('e')",
         "fw.EventListenerCustom:create has wrong number of arguments: 1, was expecting 2\n"},
        {"fw.EventListenerAcceleration:create()",
         "fw.EventListenerAcceleration:create has wrong number of arguments: 0, was expecting 1\n"},
    };
    for (const auto& c : cases) {
        // Only the end of the message has to match, which leaves room for the chunk name and line
        // that Lua may put in front.
        EXPECT_TRUE(errorEndsWith(errorOf(c.code), c.text)) << c.code;
    }
}

TEST_F(EventBindingsTest, EventsAndDispatchersMadeByScriptsStartAsStated)
{
    // Results are compared as text. Setters can be chained because they return their object. The
    // scroll value 0.1 passes through a float, so 17 digits show 0.10000000149011612, while 2 is
    // exact and comes back unchanged. A dispatcher made by a script is disabled until
    // setEnabled(true).
    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        {"fw.EventMouse:new(0):getMouseButton()", "-1"},
        {"fw.EventMouse:new(0):setMouseButton(3):getMouseButton()", "3"},
        {"string.format('%.17g', fw.EventMouse:new(0):setScrollData(0.1, 2):getScrollX())", "0.10000000149011612"},
        {"fw.EventMouse:new(4):setScrollData(0.1, 2):getScrollY()", "2"},
        {"fw.EventCustom:new('hello'):getEventName()", "hello"},
        {"fw.EventDispatcher:new():isEnabled()", "false"},
        {"fw.EventDispatcher:new():setEnabled(true):isEnabled()", "true"},
        {"fw.EventListenerKeyboard:create():setEnabled(false):isEnabled()", "false"},
        {"fw.EventListenerKeyboard:new():checkAvailable()", "false"},
        {"fw.EventListenerTouchOneByOne:create():setSwallowTouches(true):isSwallowTouches()", "true"},
        {"tolua.type(fw.EventListenerCustom:create('e', print):clone())", "fw.EventListenerCustom"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(value(c.expression), c.value) << c.expression;
    }

    // Two positions are set so that the current one differs from the earlier one; after a single
    // call a mix-up of the getters could go unnoticed. The function xy joins a point's fields into
    // one string for the checks below.
    run("mouse = fw.EventMouse:new(3) mouse:setCursorPosition(10, 20) mouse:setCursorPosition(30, 40)"
        " function xy(p) return p.x .. ',' .. p.y end");
    EXPECT_EQ(value("mouse:getCursorX() .. ',' .. mouse:getCursorY()"), "30,40");
    EXPECT_EQ(value("xy(mouse:getLocationInView())"), "30,40");
    EXPECT_EQ(value("xy(mouse:getPreviousLocationInView())"), "10,20");
    EXPECT_EQ(value("xy(mouse:getStartLocationInView())"), "10,20");
    // 64 - 40 = 24; x is not changed.
    EXPECT_EQ(value("xy(mouse:getLocation())"), "30,24") << "y flips in a 64-point view";
    // The difference is taken between flipped points: x is 30 - 10 = 20 and y is (64 - 40) - (64 -
    // 20) = 24 - 44 = -20.
    EXPECT_EQ(value("xy(mouse:getDelta())"), "20,-20");
}

TEST_F(EventBindingsTest, CustomEventsReachTheFunctionsGivenAtCreation)
{
    // A recorded function logs its own name followed by what it was given, so 'custom
    // fw.EventCustom' also proves that the event was the argument.
    run("heard = fw.EventListenerCustom:create('ping', record('custom'))"
        " dispatcher:addEventListenerWithFixedPriority(heard, 1)"
        " quiet = dispatcher:addCustomEventListener('pong', record('never'))");
    // Two pings must give two lines: the listener stays in place after its first call. The pong
    // must give none.
    run("dispatcher:dispatchCustomEvent('ping') dispatcher:dispatchCustomEvent('ping')"
        " dispatcher:dispatchCustomEvent('pong')");
    EXPECT_EQ(calls(), (std::vector<std::string>{"custom fw.EventCustom", "custom fw.EventCustom"}));
    // A listener without a callback is never taken by the dispatcher.
    EXPECT_EQ(value("tolua.type(quiet)"), "fw.EventListenerCustom");
    // The binding returned a listener object for 'pong', yet the dispatcher knows of no listener
    // under that name.
    EXPECT_EQ(value("dispatcher:hasEventListener('pong')"), "false");
    EXPECT_EQ(value("dispatcher:hasEventListener('ping')"), "true");

    // A clone calls its own copy of the function, also once its source is gone.
    run("copy = heard:clone() dispatcher:addEventListenerWithFixedPriority(copy, 2)"
        " dispatcher:removeEventListener(heard) heard = nil");
    // Lets go of references still waiting in the pool. Together with heard = nil and the
    // collection below, this leaves the clone to work without its source; otherwise a clone that
    // borrowed the source's function could still pass.
    PoolManager::getInstance()->getCurrentPool()->clear();
    run("collectgarbage() dispatcher:dispatchCustomEvent('ping')");
    EXPECT_EQ(calls(), std::vector<std::string>{"custom fw.EventCustom"});
}

TEST_F(EventBindingsTest, ATouchHandlerClaimsWithItsAnswer)
{
    // The second function registered under 40 takes the place of 'first', which therefore never
    // shows up in the log. It reads the global claim at each call, so the script can change its
    // answer later without registering again.
    run("claim = false listener = fw.EventListenerTouchOneByOne:create()"
        " listener:registerScriptHandler(record('first'), 40)"
        " listener:registerScriptHandler(record('began', function() return claim end), 40)"
        " listener:registerScriptHandler(record('moved'), 41)"
        " listener:registerScriptHandler(record('ended'), 42)"
        " dispatcher:addEventListenerWithSceneGraphPriority(listener, scene)");
    // Taken once the real handlers are in place. A function kept for type 44 or 7 would raise the
    // count, although this listener could never call it.
    const int held = functionReferences();
    run("listener:registerScriptHandler(record('touches'), 44) listener:registerScriptHandler(print, 7)");
    EXPECT_EQ(functionReferences(), held) << "types the class has no callback for are ignored";

    // claim is still false here, so the listener refuses the touch at its beginning and is not
    // told of the move or the end.
    touch("began", 1, 1);
    touch("moved", 2, 2);
    touch("ended", 2, 2);
    EXPECT_EQ(calls(), std::vector<std::string>{"began fw.Touch fw.EventTouch"}) << "a touch let go";

    // With the same handlers and the same touch, only the answer differs now, and all three phases
    // arrive.
    run("claim = true");
    touch("began", 1, 1);
    touch("moved", 2, 2);
    touch("ended", 2, 2);
    EXPECT_EQ(calls(), (std::vector<std::string>{"began fw.Touch fw.EventTouch", "moved fw.Touch fw.EventTouch",
                                                 "ended fw.Touch fw.EventTouch"}));

    // The first listener is removed because claim is still true and its lines would mix with those
    // of the new one. The braces in the expected line stand for a table of touches. The end of the
    // touch leaves no line, as only type 44 has a function.
    run("many = fw.EventListenerTouchAllAtOnce:create() many:registerScriptHandler(record('touches'), 44)"
        " dispatcher:addEventListenerWithFixedPriority(many, 1) dispatcher:removeEventListener(listener)");
    touch("began", 1, 1);
    touch("ended", 1, 1);
    EXPECT_EQ(calls(), std::vector<std::string>{"touches {fw.Touch} fw.EventTouch"});
}

TEST_F(EventBindingsTest, AClonedListenerHasHandlersOfItsOwnAndTheSourcesSwallowing)
{
    // The clone is made before the source's handlers are removed, and only the clone is added to
    // the dispatcher. The lines below can therefore come only from handlers that the clone holds
    // itself.
    run("keys = fw.EventListenerKeyboard:create()"
        " keys:registerScriptHandler(record('down'), 38) keys:registerScriptHandler(record('up'), 39)"
        " copy = keys:clone() dispatcher:addEventListenerWithFixedPriority(copy, 1)"
        " ScriptHandlerMgr:getInstance():removeObjectAllHandlers(keys)");
    // The key reaches the script as a plain number, here 6, ahead of the event.
    key(KeyCode::KEY_BACK, true);
    key(KeyCode::KEY_BACK, false);
    EXPECT_EQ(calls(), (std::vector<std::string>{"down 6 fw.EventKeyboard", "up 6 fw.EventKeyboard"}));
    auto* copy = global<EventListenerKeyboard>("copy");
    ASSERT_NE(copy, nullptr);

    // What native code gave the source, and its place in a dispatcher, stay
    // with the source.
    run("touches = fw.EventListenerTouchOneByOne:create() touches:setSwallowTouches(true)"
        " touches:registerScriptHandler(record('began', true), 40)"
        " dispatcher:addEventListenerWithFixedPriority(touches, 1)");
    // The native object behind the Lua global, needed to set a callback that does not come from a
    // script.
    auto* source = global<EventListenerTouchOneByOne>("touches");
    // No script function is registered for the end of a touch, so if the twin had this callback
    // filled it could only have come from here.
    source->onTouchEnded = [](Touch*, Event*) { FAIL() << "a native callback was copied"; };
    run("twin = touches:clone()");
    auto* twin = global<EventListenerTouchOneByOne>("twin");
    ASSERT_NE(twin, nullptr);
    EXPECT_TRUE(twin->isSwallowTouches());
    // The source was added with priority 1; its clone has to be added separately before it hears
    // anything.
    EXPECT_FALSE(twin->isRegistered());
    EXPECT_FALSE(static_cast<bool>(twin->onTouchEnded));
    // The one callback that a script function stands behind does come along.
    ASSERT_TRUE(static_cast<bool>(twin->onTouchBegan));
}

TEST_F(EventBindingsTest, AccelerationListenersGetEachSample)
{
    run("tilted = fw.EventListenerAcceleration:create(record('tilt'))"
        " dispatcher:addEventListenerWithFixedPriority(tilted, 1)"
        // Without a function: it skips the samples.
        " bare = fw.EventListenerAcceleration:new() bare:init(print)"
        " dispatcher:addEventListenerWithFixedPriority(bare, 2)"
        " layer = fw.Layer:create() scene:addChild(layer) layer:setAccelerometerEnabled(true)");
    // The four numbers are exact in binary, so they come back as the same text whether they pass
    // through a float or a double. Both listeners are offered the sample, but a single line may
    // result.
    tilt(0.5, 0.25, -1, 7);
    EXPECT_EQ(calls(), std::vector<std::string>{"tilt fw.EventAcceleration 0.5 0.25 -1 7"});
}

TEST_F(EventBindingsTest, MouseAndKeyListenersReachTheFunctionsOfTheirKinds)
{
    // Three events go out but only two lines come back: EventMouse type 2 finds no function on
    // this listener and is passed over without an error.
    run("mice = fw.EventListenerMouse:create() mice:registerScriptHandler(record('down'), 48)"
        " mice:registerScriptHandler(record('scroll'), 51) dispatcher:addEventListenerWithFixedPriority(mice, 1)"
        " dispatcher:dispatchEvent(fw.EventMouse:new(1)) dispatcher:dispatchEvent(fw.EventMouse:new(2))"
        " dispatcher:dispatchEvent(fw.EventMouse:new(4))");
    EXPECT_EQ(calls(), (std::vector<std::string>{"down fw.EventMouse", "scroll fw.EventMouse"}));

    // A second function for a type replaces the first, which is let go.
    run("keys = fw.EventListenerKeyboard:create() keys:registerScriptHandler(record('old'), 39)"
        " dispatcher:addEventListenerWithFixedPriority(keys, 1)");
    // Counted while 'old' is registered. The replacement adds one reference and must drop one,
    // which leaves the number as it was.
    const int held = functionReferences();
    // The false marks a released key, which goes to the function under 39, and the code 18 is
    // handed on as its first argument.
    run("keys:registerScriptHandler(record('new'), 39) dispatcher:dispatchEvent(fw.EventKeyboard:new(18, false))");
    EXPECT_EQ(functionReferences(), held);
    EXPECT_EQ(calls(), std::vector<std::string>{"new 18 fw.EventKeyboard"});
}

} // namespace
} // namespace fw::test
