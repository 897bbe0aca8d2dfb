// A layer's input: the listeners its setters register and replace, and what
// its default handlers hand to the script engine.
#include <memory>

#include "2d/menus/Layer.h"
#include "FakeScriptEngine.h"
#include "LayersTestSupport.h"
#include "base/Acceleration.h"
#include "base/EventKeyboard.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "plat/MainQueue.h"
#include "platform/ios/FWAccelerometerDispatcher.h"
#include "platform/linux-host/AccelerometerSource.h"

namespace fw::test {
namespace {

using Code = EventTouch::EventCode;
using KeyCode = EventKeyboard::KeyCode;

// Records each handler it is handed to, then runs the default.
class InputLayer : public Layer {
public:
    // The id and log are set after init() and before the layer is returned, so no handler can run
    // without a log: record() writes through the pointer unchecked. The layer is autoreleased, so
    // a test that needs it beyond its parent and the pool must retain it.
    static InputLayer* create(const std::string& id, Log* log)
    {
        auto* layer = new InputLayer();
        layer->init();
        layer->_id = id;
        layer->_log = log;
        layer->autorelease();
        return layer;
    }
    bool handleTouchBegan(Touch* t, Event* e) override
    {
        // Recorded before the default runs, so the log shows the call even when the default
        // declines the touch. The default's answer is passed on unchanged, because it decides
        // whether the touch is claimed.
        record("began");
        return Layer::handleTouchBegan(t, e);
    }
    void handleTouchMoved(Touch* t, Event* e) override
    {
        record("moved");
        Layer::handleTouchMoved(t, e);
    }
    void handleTouchEnded(Touch* t, Event* e) override
    {
        record("ended");
        Layer::handleTouchEnded(t, e);
    }
    void handleTouchesBegan(const std::vector<Touch*>& t, Event* e) override
    {
        record("touches began");
        Layer::handleTouchesBegan(t, e);
    }
    void handleTouchesEnded(const std::vector<Touch*>& t, Event* e) override
    {
        record("touches ended");
        Layer::handleTouchesEnded(t, e);
    }
    void handleAcceleration(Acceleration* a, Event* e) override
    {
        record("acceleration");
        Layer::handleAcceleration(a, e);
    }
    void handleKeyPressed(KeyCode k, Event* e) override
    {
        record("key down");
        Layer::handleKeyPressed(k, e);
    }
    void handleKeyReleased(KeyCode k, Event* e) override
    {
        record("key up");
        Layer::handleKeyReleased(k, e);
    }

private:
    // Joins id and call with a space: layer "L" handed a key press logs "L key down". Single
    // touches log "began", batches "touches began", so an entry also tells which kind of listener
    // delivered it.
    void record(const char* what) { _log->push_back(_id + " " + what); }
    std::string _id;
    Log* _log = nullptr;
};

// A script engine of another kind than Lua.
class OtherScriptEngine : public FakeScriptEngine {
public:
    // Only the reported type differs; events are still recorded by the base, so both kinds of
    // engine can be checked alike.
    int getScriptType() override { return kScriptTypeJavascript; }
};

class LayerInputTest : public DirectorTest {
protected:
    // The scene is run and one frame passes before the test body, so a layer added by a test
    // enters at once and can hear events without a further frame.
    void SetUp() override
    {
        DirectorTest::SetUp();
        resetSensor();
        scene = Scene::create();
        director->runWithScene(scene);
        frame();
    }
    void TearDown() override
    {
        DirectorTest::TearDown();
        resetSensor();
    }
    // Destroys the dispatcher and the source, then drains the queue, so no sample queued earlier
    // is delivered into the next test or case. A pointer obtained from sensor() before a reset
    // must not be used after it; ask again instead.
    static void resetSensor()
    {
        FWAccelerometerDispatcher::destroySharedAccelerometerDispatcher();
        host::AccelerometerSource::destroyInstance();
        plat::MainQueue::drain();
    }
    static host::AccelerometerSource* sensor() { return host::AccelerometerSource::getInstance(); }

    InputLayer* addLayer(const std::string& id)
    {
        InputLayer* layer = InputLayer::create(id, &got);
        scene->addChild(layer);
        return layer;
    }
    // Sends one touch event and returns just the entries it caused, since the log is cleared
    // first. An empty result means no layer heard it. Dispatch runs the handlers before it
    // returns, so the event can live on the stack.
    Log touch(Code code)
    {
        got.clear();
        EventTouch event;
        event.setEventCode(code);
        event.setTouches({&finger});
        director->getEventDispatcher()->dispatchEvent(&event);
        return got;
    }
    // Like touch(), for one key event: true sends a press and false a release, and earlier entries
    // are cleared first.
    Log key(KeyCode code, bool pressed)
    {
        got.clear();
        EventKeyboard event(code, pressed);
        director->getEventDispatcher()->dispatchEvent(&event);
        return got;
    }

    Scene* scene = nullptr;
    // The same Touch serves every event of a test, so a layer that claims it at BEGAN is
    // recognised as its owner at ENDED.
    Touch finger;
    // The layers write here through a raw pointer. As a fixture member it lasts beyond the test
    // body, while pooled layers may still be alive.
    Log got;
};

TEST_F(LayerInputTest, TouchModeSetWhileTouchIsOffIsOnlyStored)
{
    InputLayer* layer = addLayer("L");
    layer->setTouchMode(Layer::ONE_BY_ONE);
    EXPECT_EQ(layer->getTouchListener(), nullptr);
    EXPECT_EQ(touch(Code::BEGAN), Log{});

    // Switching on builds the listener from the stored mode: the entry is "L began", where the
    // default mode would have given "L touches began".
    layer->setTouchEnabled(true);
    EXPECT_EQ(touch(Code::BEGAN), Log{"L began"});
    EXPECT_EQ(touch(Code::ENDED), Log{"L ended"}) << "a layer without a script claims the touch";

    // Switching the mode while touch is on swaps the listener's kind.
    layer->setTouchMode(Layer::ALL_AT_ONCE);
    // The single entry also shows that the earlier listener is gone; were it still registered, "L
    // began" would be logged as well.
    EXPECT_EQ(touch(Code::BEGAN), Log{"L touches began"});
    EXPECT_EQ(touch(Code::ENDED), Log{"L touches ended"});
}

TEST_F(LayerInputTest, ChangingTheSwallowFlagReplacesTheListener)
{
    // Both layers have the same Z, so the one added later is drawn on top and is offered the touch
    // first.
    InputLayer* below = addLayer("below");
    InputLayer* above = addLayer("above");
    for (InputLayer* layer : {below, above}) {
        layer->setTouchMode(Layer::ONE_BY_ONE);
        layer->setTouchEnabled(true);
    }
    EXPECT_EQ(touch(Code::BEGAN), Log{"above began"}) << "swallowed by the layer drawn last";
    // Ends the claimed touch, so the next BEGAN with the same finger starts afresh.
    touch(Code::ENDED);

    EventListener* before = above->getTouchListener();
    above->setSwallowsTouches(false);
    // The old pointer is only compared, never followed, because the listener it named may be gone
    // after the replacement.
    EXPECT_NE(above->getTouchListener(), before);
    // The upper layer still claims the touch and is still asked first, but without swallowing the
    // touch goes on to the lower one.
    EXPECT_EQ(touch(Code::BEGAN), (Log{"above began", "below began"}));
    touch(Code::ENDED);

    above->setSwallowsTouches(false);
    EXPECT_EQ(touch(Code::BEGAN), (Log{"above began", "below began"})) << "the same value changes nothing";
}

TEST_F(LayerInputTest, EachInputHasOneListenerWhateverTheCalls)
{
    InputLayer* layer = addLayer("L");
    layer->setTouchEnabled(false); // before any enabling: harmless
    // Enabling twice must leave one listener. With two, a single event would log "L touches began"
    // twice and the comparison below would fail.
    layer->setTouchEnabled(true);
    layer->setTouchEnabled(true);
    layer->setKeyboardEnabled(true);
    layer->setKeyboardEnabled(true);
    EXPECT_EQ(touch(Code::BEGAN), Log{"L touches began"});
    EXPECT_EQ(key(KeyCode::KEY_BACK, true), Log{"L key down"});
    EXPECT_EQ(key(KeyCode::KEY_BACK, false), Log{"L key up"});

    // One switch-off undoes two switch-ons: the setters hold a state and do not count calls. The
    // second keyboard switch-off finds nothing to remove.
    layer->setTouchEnabled(false);
    layer->setKeyboardEnabled(false);
    layer->setKeyboardEnabled(false);
    EXPECT_EQ(touch(Code::BEGAN), Log{});
    EXPECT_EQ(key(KeyCode::KEY_BACK, false), Log{});
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_FALSE(layer->isKeyboardEnabled());
}

TEST_F(LayerInputTest, InputSwitchedOnBeforeTheLayerRunsStartsWhenItEnters)
{
    auto* layer = InputLayer::create("L", &got);
    // The layer has no parent yet, so the setters only remember the wish; the empty log below
    // shows that nothing is delivered.
    layer->setTouchEnabled(true);
    layer->setKeyboardEnabled(true);
    EXPECT_EQ(touch(Code::BEGAN), Log{});

    // The scene is already running, so adding the layer makes it enter, and both remembered inputs
    // begin to deliver.
    scene->addChild(layer);
    EXPECT_EQ(touch(Code::BEGAN), Log{"L touches began"});
    EXPECT_EQ(key(KeyCode::KEY_BACK, false), Log{"L key up"});

    // Removal drops the scene's reference, so the test holds its own while it goes on using the
    // layer.
    layer->retain();
    layer->removeFromParent();
    EXPECT_EQ(touch(Code::BEGAN), Log{}) << "a layer that left the scene hears nothing";
    // Leaving the scene stops delivery but keeps the flag, so being enabled does not by itself
    // mean that the layer is listening.
    EXPECT_TRUE(layer->isTouchEnabled());
    layer->release();
}

TEST_F(LayerInputTest, AListenerTheDispatcherDroppedIsForgottenSafely)
{
    InputLayer* layer = addLayer("L");
    layer->setTouchEnabled(true);
    layer->setKeyboardEnabled(true);
    // Behind the layer's back: the dispatcher lets go of both listeners.
    director->getEventDispatcher()->removeEventListenersForTarget(layer);
    EXPECT_EQ(touch(Code::BEGAN), Log{});

    // The layer still believes both inputs are on. Switching off has to cope with listeners that
    // are already removed, and switching on again has to register new ones.
    layer->setTouchEnabled(false);
    layer->setKeyboardEnabled(false);
    layer->setTouchEnabled(true);
    layer->setKeyboardEnabled(true);
    EXPECT_EQ(touch(Code::BEGAN), Log{"L touches began"});
    EXPECT_EQ(key(KeyCode::KEY_MENU, false), Log{"L key up"});
}

TEST_F(LayerInputTest, TheAccelerometerIsSwitchedOnOnceForOneListener)
{
    InputLayer* layer = addLayer("L");
    layer->setAccelerometerEnabled(true);
    ASSERT_TRUE(sensor()->isActive());
    // Feeding only queues the sample; the layer hears it when the main queue is drained.
    sensor()->feed({0.1, 0.2, 0.3, 1.0});
    // Switching the sensor on again would drop the sample already queued.
    layer->setAccelerometerEnabled(true);
    got.clear();
    plat::MainQueue::drain();
    // One entry shows two things: the queued sample survived the second switch-on, and that call
    // added no second listener.
    EXPECT_EQ(got, Log{"L acceleration"});

    layer->setAccelerometerEnabled(false);
    EXPECT_FALSE(sensor()->isActive());
    EXPECT_FALSE(layer->isAccelerometerEnabled());
    got.clear();
    // A sample fed while the sensor is off must not reach the layer, even after the queue is
    // drained.
    sensor()->feed({0.1, 0.2, 0.3, 2.0});
    plat::MainQueue::drain();
    EXPECT_EQ(got, Log{});
}

TEST_F(LayerInputTest, TheSampleIntervalReachesTheDeviceOnlyWhileOnAndRunning)
{
    const struct {
        const char* name;
        bool running;
        bool accelerometerOn;
        bool reachesDevice;
    } cases[] = {
        {"not running", false, true, false},
        {"accelerometer off", true, false, false},
        {"running and on", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with a fresh source, so an interval set by one case cannot pass for the
        // result of another.
        resetSensor();
        auto* layer = InputLayer::create("L", &got);
        if (c.running) {
            scene->addChild(layer);
        }
        layer->setAccelerometerEnabled(c.accelerometerOn);
        // Read after the accelerometer call, so whatever that call does to the interval is already
        // in the value compared against. With "accelerometer off" the interval must stay at this
        // value; with "running and on" it must become 0.25.
        const double before = sensor()->getUpdateInterval();
        layer->setAccelerometerInterval(0.25);
        EXPECT_EQ(sensor()->getUpdateInterval(), c.reachesDevice ? 0.25 : before);
        // Switched off before removal, so no case leaves a layer listening to a sensor that the
        // next one resets.
        layer->setAccelerometerEnabled(false);
        layer->removeFromParent();
    }
}

TEST_F(LayerInputTest, DefaultHandlersForwardToTheScriptByItsType)
{
    const struct {
        const char* name;
        int scriptType;
        // (kind, code) of each event the handlers sent, in call order.
        std::vector<std::pair<int, int>> sent;
        bool claimsTouch;
    } cases[] = {
        {"Lua", kScriptTypeLua, {{4, 0}, {4, 1}, {4, 2}, {4, 3}, {5, 0}, {5, 1}, {5, 2}, {5, 3}, {6, 6}, {7, 0}}, true},
        // Touches go to a Lua script only; keys and acceleration to any.
        {"another script", kScriptTypeJavascript, {{6, 6}, {7, 0}}, true},
        {"no script", kScriptTypeNone, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* manager = ScriptEngineManager::getInstance();
        if (c.scriptType == kScriptTypeLua) {
            manager->setScriptEngine(new FakeScriptEngine());
        } else if (c.scriptType == kScriptTypeJavascript) {
            manager->setScriptEngine(new OtherScriptEngine());
        } else {
            manager->removeScriptEngine();
        }
        // A plain Layer, created with new, so the test owns its only reference and gives it up at
        // the end of the case. The engine must be installed or removed before this line, as the
        // type is not taken again later.
        auto* layer = new Layer(); // takes its script type from the engine installed now
        layer->init();
        // Whatever the layer is, an engine is there to hear it.
        auto* engine = c.scriptType == kScriptTypeNone ? FakeScriptEngine::install()
                                                       : static_cast<FakeScriptEngine*>(manager->getScriptEngine());

        Touch* t = &finger;
        // Holds the one touch, so the batch handlers can be checked against the same pointer as
        // the single ones.
        const std::vector<Touch*> touches{t};
        Acceleration acceleration;
        // The call order fixes the expected table: four single touch calls, four batch calls, two
        // key calls, one acceleration. For Lua these eleven calls send ten events, because the two
        // key calls together send one, (6, 6).
        EXPECT_EQ(layer->handleTouchBegan(t, nullptr), c.claimsTouch);
        layer->handleTouchMoved(t, nullptr);
        layer->handleTouchEnded(t, nullptr);
        layer->handleTouchCancelled(t, nullptr);
        layer->handleTouchesBegan(touches, nullptr);
        layer->handleTouchesMoved(touches, nullptr);
        layer->handleTouchesEnded(touches, nullptr);
        layer->handleTouchesCancelled(touches, nullptr);
        layer->handleKeyPressed(KeyCode::KEY_BACK, nullptr);
        layer->handleKeyReleased(KeyCode::KEY_BACK, nullptr);
        layer->handleAcceleration(&acceleration, nullptr);

        std::vector<std::pair<int, int>> sent;
        for (const FakeScriptEngine::Received& r : engine->events) {
            sent.emplace_back(r.kind, r.code);
            EXPECT_EQ(r.object, layer);
            // The value depends on the kind: the acceleration itself, null for a key, and the
            // touch for the rest. A batch event is recorded with its touch, not with the vector.
            EXPECT_EQ(r.value, r.kind == kAccelerometerEvent ? static_cast<void*>(&acceleration)
                               : r.kind == kKeypadEvent      ? nullptr
                                                             : static_cast<void*>(t));
        }
        // Comparing whole lists checks order and absence too. With no script the list must be
        // empty although an engine is now installed, since the layer was built without one.
        EXPECT_EQ(sent, c.sent);
        layer->release();
    }
}

TEST_F(LayerInputTest, ALuaLayerClaimsATouchOnlyWhenItsScriptSaysSo)
{
    // Must come before the layer is created, since a layer takes its script type from the engine
    // installed at that moment.
    FakeScriptEngine* engine = FakeScriptEngine::install();
    InputLayer* layer = addLayer("L");
    layer->setTouchMode(Layer::ONE_BY_ONE);
    layer->setTouchEnabled(true);

    // With reply 0 the handler still runs and logs "L began", but the touch is not claimed, so its
    // ENDED never reaches the layer.
    engine->reply = 0;
    EXPECT_EQ(touch(Code::BEGAN), Log{"L began"});
    EXPECT_EQ(touch(Code::ENDED), Log{}) << "an unclaimed touch ends elsewhere";

    // The same layer now claims the touch, so the script's answer is asked for at each BEGAN and
    // not remembered.
    engine->reply = 1;
    EXPECT_EQ(touch(Code::BEGAN), Log{"L began"});
    EXPECT_EQ(touch(Code::ENDED), Log{"L ended"});
}

TEST_F(LayerInputTest, ANewLayerIsAnchoredAtItsCentreButPlacedByItsOrigin)
{
    Layer* layer = Layer::create();
    layer->setTag(9);
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(layer->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(layer->getContentSize(), director->getWinSize());
    EXPECT_EQ(layer->getDescription(), "<Layer | Tag = 9>");
    // Other tests lean on these defaults: a layer with no mode set logs "touches began", and an
    // upper layer in one-by-one mode hides a claimed touch from those below.
    EXPECT_EQ(layer->getTouchMode(), Layer::ALL_AT_ONCE);
    EXPECT_TRUE(layer->isSwallowsTouches());
}

} // namespace
} // namespace fw::test
