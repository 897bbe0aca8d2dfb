// A layer's script input as a game uses it: handlers registered on the layer,
// input switched on and off with layer methods, and touches, keys and
// accelerometer samples injected through the view, the dispatcher and the
// sensor stand-in reaching the handlers through the Lua engine.
#include <string>
#include <vector>

#include "2d/menus/Layer.h"
#include "ScriptSceneTest.h"
#include "base/EventListenerTouch.h"
#include "scripting/lua-bindings/manual/fw/layers_manual.hpp"

namespace fw::test {
namespace {

using luamanual::LayerScriptInput;
using KeyCode = EventKeyboard::KeyCode;

// Each test gets one layer inside the script scene. Scripts change its input settings, while C++
// looks at the same settings and their listeners through input(). The settings live in the layer's
// user object and come into being with the first stored setting, so the accessor gives null before
// that. Touches, keys and samples are then injected, and recording handlers log what reaches them.
class LayerInputBindingsTest : public ScriptSceneTest {
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        // The layer is made only if the base obtained a context. It joins the scene because
        // listeners tied to a node hear nothing until that node is part of a running scene.
        if (gl.context) {
            run("layer = fw.Layer:create() scene:addChild(layer)");
        }
    }

    Layer* layer() { return global<Layer>("layer"); }
    // Gives null when nothing has been stored yet or when the user object is something else, so a
    // test that follows the pointer must have stored a setting first.
    LayerScriptInput* input() { return LayerScriptInput::of(layer()); }
};

TEST_F(LayerInputBindingsTest, EveryMethodTakesItsOwnCount)
{
    // registerScriptTouchHandler takes one to three arguments in the tests below, but its error
    // names only 1, the smallest count.
    const struct {
        const char* code;
        const char* text;
    } cases[] = {
        {"layer:registerScriptTouchHandler()",
         "fw.Layer:registerScriptTouchHandler has wrong number of arguments: 0, was expecting 1\n"},
        {"layer:registerScriptTouchHandler(print, true, 0, true, 1)",
         "fw.Layer:registerScriptTouchHandler has wrong number of arguments: 5, was expecting 1\n"},
        {"layer:unregisterScriptTouchHandler(1)",
         "fw.Layer:unregisterScriptTouchHandler has wrong number of arguments: 1, was expecting 0\n"},
        {"layer:registerScriptKeypadHandler()",
         "fw.Layer:registerScriptKeypadHandler has wrong number of arguments: 0, was expecting 1\n"},
        {"layer:unregisterScriptAccelerateHandler(print)",
         "fw.Layer:unregisterScriptAccelerateHandler has wrong number of arguments: 1, was expecting 0\n"},
        {"layer:setTouchEnabled()", "fw.Layer:setTouchEnabled has wrong number of arguments: 0, was expecting 1\n"},
        {"layer:isTouchEnabled(true)", "fw.Layer:isTouchEnabled has wrong number of arguments: 1, was expecting 0\n"},
        {"layer:setTouchMode(1, 2)", "fw.Layer:setTouchMode has wrong number of arguments: 2, was expecting 1\n"},
        {"layer:getTouchMode(1)", "fw.Layer:getTouchMode has wrong number of arguments: 1, was expecting 0\n"},
        {"layer:setAccelerometerInterval()",
         "fw.Layer:setAccelerometerInterval has wrong number of arguments: 0, was expecting 1\n"},
        {"fw.Layer.setTouchEnabled(fw.Node:create(), true)",
         "invalid 'self' in function 'lua_fw_Layer_setTouchEnabled'"},
        {"fw.Layer.isKeyboardEnabled(nil)", "invalid 'self' in function 'lua_fw_Layer_isKeyboardEnabled'"},
    };
    for (const auto& c : cases) {
        const std::string error = errorOf(c.code);
        // The text may sit anywhere in the message, so a position in front or a trace behind does
        // no harm.
        EXPECT_NE(error.find(c.text), std::string::npos) << c.code << " raised \"" << error << "\"";
    }
    // The counts and self are checked before any settings are created, so failed calls leave the
    // layer's user object free.
    EXPECT_EQ(input(), nullptr) << "a refused call stores nothing";
}

TEST_F(LayerInputBindingsTest, ReadersGiveNothingBeforeAnySettingAndDefaultsAfter)
{
    for (const char* reader :
         {"isTouchEnabled", "getTouchMode", "isSwallowsTouches", "isKeyboardEnabled", "isAccelerometerEnabled"}) {
        // Counting the results shows that the readers return nothing at all before the first
        // setting, which differs from returning nil or false.
        EXPECT_EQ(value("select('#', layer:" + std::string(reader) + "())"), "0") << reader;
    }
    // Even switching touch off stores a setting. That creates the whole record, so from here the
    // other readers answer too, with their defaults.
    run("layer:setTouchEnabled(false)");
    EXPECT_EQ(value("layer:isTouchEnabled()"), "false");
    EXPECT_EQ(value("layer:getTouchMode()"), "0");
    EXPECT_EQ(value("layer:isSwallowsTouches()"), "false");
    EXPECT_EQ(value("layer:isKeyboardEnabled()"), "false");

    // Lua's truth: every value but nil and false switches on.
    run("layer:setTouchEnabled(0)");
    EXPECT_EQ(value("layer:isTouchEnabled()"), "true");
    // No handler has been registered, and the default mode 0 selects the listener that takes all
    // touches at once. The assertion guards the pointer followed on the next line.
    ASSERT_NE(input()->touchAllAtOnce(), nullptr);
    EXPECT_TRUE(input()->touchAllAtOnce()->isRegistered());
}

TEST_F(LayerInputBindingsTest, AHandlerClaimsATouchByAnsweringTrueAtItsBeginning)
{
    // The handler reads the global claim at each call, so the test can change its answer later
    // without registering again.
    run("claim = false layer:registerScriptTouchHandler(record('touch', function() return claim end))"
        " layer:setTouchEnabled(true)");
    // Registering with the handler alone picks the one-by-one listener, although mode 0 would mean
    // all at once. The cast confirms which kind was built.
    auto* listener = dynamic_cast<EventListenerTouchOneByOne*>(input()->touchOneByOne());
    ASSERT_NE(listener, nullptr);
    EXPECT_TRUE(listener->isSwallowTouches());
    // Priority 0 stands for scene-graph order, which needs a node to take the position from. That
    // is why the layer is attached to the listener.
    EXPECT_EQ(listener->getFixedPriority(), 0);
    EXPECT_EQ(listener->getAssociatedNode(), layer());
    EXPECT_EQ(input()->touchAllAtOnce(), nullptr);

    touch("began", 10, 20);
    touch("moved", 12, 20);
    touch("ended", 12, 20);
    // The view counts y from the top and the engine from the bottom: in a view 64 high, 20 becomes
    // 64 - 20 = 44. Reading the calls also empties the log, so the next check starts afresh.
    EXPECT_EQ(calls(), std::vector<std::string>{"touch began 10 44"}) << "a touch not claimed is let go";

    run("claim = true");
    touch("began", 10, 20);
    touch("moved", 12, 24);
    touch("ended", 13, 25);
    // A claimed touch gets its later phases too, with y at 64 - 24 = 40 and 64 - 25 = 39.
    EXPECT_EQ(calls(), (std::vector<std::string>{"touch began 10 44", "touch moved 12 40", "touch ended 13 39"}));
}

TEST_F(LayerInputBindingsTest, ModePriorityAndSwallowingRebuildTheListenerWhileTouchIsOn)
{
    run("layer:registerScriptTouchHandler(record('touch', true)) layer:setTouchEnabled(true)");
    EventListener* oneByOne = input()->touchOneByOne();
    ASSERT_NE(oneByOne, nullptr);

    // Mode 1 is the one-by-one mode already in force, so the same listener must stay. A needless
    // rebuild would show as a different pointer.
    run("layer:setTouchMode(1)");
    EXPECT_EQ(input()->touchOneByOne(), oneByOne) << "the stored mode changes nothing";

    // Multi-touch: the listener is replaced at once, and the handler gets
    // every touch as x, y and the engine's id for the finger.
    run("layer:registerScriptTouchHandler(record('touches'), true)");
    EXPECT_EQ(input()->touchOneByOne(), nullptr);
    EXPECT_FALSE(oneByOne->isRegistered());
    ASSERT_NE(input()->touchAllAtOnce(), nullptr);
    EXPECT_EQ(value("layer:getTouchMode()"), "0");
    touch("began", 30, 4, 7);
    // The injected id 7 arrives as 0, because the engine hands out its own small ids for fingers.
    // The y is 64 - 4 = 60.
    EXPECT_EQ(calls(), std::vector<std::string>{"touches began {30,60,0}"});
    touch("ended", 30, 4, 7);
    // Throws the logged end of the touch away, so that it cannot turn up in a later check.
    calls();

    // The second argument goes back to one touch at a time and the third sets a fixed priority.
    // Such a listener is ordered by its number alone, so no node is attached to it.
    run("layer:registerScriptTouchHandler(record('touch'), false, -5)");
    auto* fixed = dynamic_cast<EventListenerTouchOneByOne*>(input()->touchOneByOne());
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->getFixedPriority(), -5);
    EXPECT_EQ(fixed->getAssociatedNode(), nullptr);

    // Changing only the swallowing must carry the other settings over to the listener in use, so
    // the priority is still -5.
    run("layer:setSwallowsTouches(false)");
    auto* open = dynamic_cast<EventListenerTouchOneByOne*>(input()->touchOneByOne());
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(open->isSwallowTouches());
    EXPECT_EQ(open->getFixedPriority(), -5);
    EXPECT_EQ(value("layer:isSwallowsTouches()"), "false");

    // The mode set last wins: the listener becomes the all-at-once kind, although the last
    // registration asked for single touches.
    run("layer:setTouchMode(0)");
    EXPECT_EQ(input()->touchOneByOne(), nullptr);
    EXPECT_NE(input()->touchAllAtOnce(), nullptr);
}

TEST_F(LayerInputBindingsTest, SettingsChangedWhileTouchIsOffWaitForItToBeSwitchedOn)
{
    run("layer:registerScriptTouchHandler(record('touch', true), true)");
    // The wish for multi-touch is stored, but neither kind of listener is built until touch is
    // switched on.
    EXPECT_EQ(input()->touchAllAtOnce(), nullptr);
    EXPECT_EQ(input()->touchOneByOne(), nullptr);
    touch("began", 1, 1);
    EXPECT_TRUE(calls().empty()) << "registering does not switch touch on";
    // Ends the injected touch, so that no finger stays down in the view.
    touch("ended", 1, 1);
}

TEST_F(LayerInputBindingsTest, KeypadHandlerHearsTheBackAndMenuKeysComingUp)
{
    // Switching on twice must not add a second listener, or each key would be reported twice
    // below.
    run("layer:registerScriptKeypadHandler(record('key')) layer:setKeyboardEnabled(true)"
        " layer:setKeyboardEnabled(true)");
    EXPECT_EQ(value("layer:isKeyboardEnabled()"), "true");
    key(KeyCode::KEY_BACK, true);
    EXPECT_TRUE(calls().empty()) << "a key going down sends nothing";
    key(KeyCode::KEY_BACK, false);
    key(KeyCode::KEY_MENU, false);
    key(KeyCode::KEY_A, false);
    EXPECT_EQ(calls(), (std::vector<std::string>{"key backClicked", "key menuClicked"})) << "one listener";

    // Switching off takes the listener out but keeps the handler, so no new registration is needed
    // to hear keys again.
    run("layer:setKeyboardEnabled(false)");
    key(KeyCode::KEY_BACK, false);
    EXPECT_TRUE(calls().empty());
    run("layer:setKeyboardEnabled(true)");
    key(KeyCode::KEY_BACK, false);
    EXPECT_EQ(calls(), std::vector<std::string>{"key backClicked"}) << "switching on again reaches the same handler";
}

TEST_F(LayerInputBindingsTest, UnregisteringTakesTheListenersOutAndLeavesTheSwitches)
{
    run("layer:registerScriptTouchHandler(record('touch', true)) layer:setTouchEnabled(true)"
        " layer:registerScriptKeypadHandler(record('key')) layer:setKeyboardEnabled(true)");
    const int held = functionReferences();
    run("layer:unregisterScriptTouchHandler() layer:unregisterScriptKeypadHandler()");
    // One reference goes for the touch handler and one for the keypad handler. Keeping either
    // would stop Lua from ever collecting the function.
    EXPECT_EQ(functionReferences(), held - 2);
    // The listener objects stay in the settings after they have left the dispatcher, so a non-null
    // pointer does not mean that input is still heard.
    ASSERT_NE(input()->touchOneByOne(), nullptr);
    EXPECT_FALSE(input()->touchOneByOne()->isRegistered());
    EXPECT_FALSE(input()->keyboard()->isRegistered());
    EXPECT_EQ(value("layer:isTouchEnabled()"), "true");
    EXPECT_EQ(value("layer:isKeyboardEnabled()"), "true");

    // The next switch builds fresh listeners for the new handlers.
    run("layer:registerScriptTouchHandler(record('again', true)) layer:setTouchEnabled(true)");
    touch("began", 5, 5);
    touch("ended", 5, 5);
    // Switching on while the switch is already on has to build a new listener, or the new handler
    // would stay silent. The y is 64 - 5 = 59, and the old handler adds no line.
    EXPECT_EQ(calls(), (std::vector<std::string>{"again began 5 59", "again ended 5 59"}));
}

TEST_F(LayerInputBindingsTest, AccelerometerHandlerGetsEachSampleWhileOn)
{
    run("layer:registerScriptAccelerateHandler(record('acc')) layer:setAccelerometerEnabled(true)"
        " layer:setAccelerometerInterval(0.5)");
    // The sensor is shared by the whole process, so its state outlasts the layer. The test
    // switches it off again at its end.
    host::AccelerometerSource* sensor = host::AccelerometerSource::getInstance();
    EXPECT_TRUE(sensor->isActive());
    EXPECT_EQ(sensor->getUpdateInterval(), 0.5);
    // The values have exact binary forms, so their text can be compared without rounding.
    tilt(0.25, -0.5, 1, 3);
    EXPECT_EQ(calls(), std::vector<std::string>{"acc 0.25 -0.5 1 3"});

    // Unregistering drops only the handler. The sensor keeps running until the layer's own switch
    // turns it off.
    run("layer:unregisterScriptAccelerateHandler()");
    EXPECT_TRUE(sensor->isActive()) << "the device stays switched as it was";
    EXPECT_EQ(value("layer:isAccelerometerEnabled()"), "true");
    run("layer:setAccelerometerEnabled(false)");
    EXPECT_FALSE(sensor->isActive());
    EXPECT_EQ(value("layer:isAccelerometerEnabled()"), "false");
}

TEST_F(LayerInputBindingsTest, AnotherUserObjectIsNeverTakenForTheSettings)
{
    // The script takes the place where the settings would be kept. Readers then find no settings,
    // and setters refuse instead of replacing the script's object.
    run("other = fw.Node:create() layer:setUserObject(other)");
    EXPECT_EQ(value("layer:isTouchEnabled()"), "nil");
    EXPECT_NE(
        errorOf("layer:setTouchEnabled(true)").find("fw.Layer:setTouchEnabled: the layer's user object is in use"),
        std::string::npos);
    EXPECT_NE(errorOf("layer:registerScriptTouchHandler(print)").find("user object is in use"), std::string::npos);
    // The lookup checks what kind of object it finds, so a plain node is not mistaken for the
    // settings.
    EXPECT_EQ(input(), nullptr);
    EXPECT_EQ(std::string(typeid(*layer()->getUserObject()).name()), typeid(Node).name());

    // Handlers that keep no settings still register, and unregistering finds
    // no listener to take out.
    EXPECT_EQ(errorOf("layer:registerScriptKeypadHandler(print) layer:unregisterScriptKeypadHandler()"), "");
}

TEST_F(LayerInputBindingsTest, ListenersGoWithTheirLayerWhateverTheirPriority)
{
    // This layer never joins the scene, so no parent keeps it alive. With a fixed priority its
    // listener has no node to be removed with, so the settings must take it out when the layer
    // dies.
    run("gone = fw.Layer:create() gone:registerScriptTouchHandler(record('gone', true), false, -5)"
        " gone:setTouchEnabled(true) gone:setKeyboardEnabled(true)");
    auto* gone = global<Layer>("gone");
    EventListener* listener = LayerScriptInput::of(gone)->touchOneByOne();
    // The extra reference keeps the listener alive past its layer, so that it can still be asked
    // below whether it is registered.
    listener->retain();
    ASSERT_TRUE(listener->isRegistered());

    run("gone = nil");
    // The layer from create() is still held by the autorelease pool after the script has dropped
    // its name. Emptying the pool gives that reference up now instead of at the end of a frame.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_FALSE(listener->isRegistered()) << "a fixed-priority listener does not outlive its layer";
    listener->release();

    // A layer made now may sit where the old one was: it hears nothing meant
    // for the other.
    run("fresh = fw.Layer:create() scene:addChild(fresh)");
    touch("began", 3, 3);
    touch("ended", 3, 3);
    key(KeyCode::KEY_BACK, false);
    EXPECT_TRUE(calls().empty());
}

} // namespace
} // namespace fw::test
