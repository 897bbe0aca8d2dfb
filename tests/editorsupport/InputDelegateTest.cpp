// The input delegate's listeners: which it registers and at what priority,
// when it replaces them, and that it never leaves the accelerometer on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../director/DirectorTestSupport.h"
#include "2d/core/EventDispatcher.h"
#include "base/Acceleration.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerTouch.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "editor-support/atelier/InputDelegate.h"
#include "plat/MainQueue.h"
#include "platform/Device.h"
#include "platform/ios/FWAccelerometerDispatcher.h"
#include "platform/linux-host/AccelerometerSource.h"

namespace fw::test {
namespace editorsupport_input_delegate_test {

namespace {

using Code = EventTouch::EventCode;
using KeyCode = EventKeyboard::KeyCode;

// Logs which handler the delegate's listeners reach. handleTouchBegan also forwards to the base
// class, so the value returned to the dispatcher is the real default claim and swallowing can be
// observed; the other overrides only log.
class RecordingDelegate : public atelier::InputDelegate {
public:
    explicit RecordingDelegate(Log* log) : _log(log) {}
    bool handleTouchBegan(Touch* t, Event* e) override
    {
        _log->push_back("began");
        return InputDelegate::handleTouchBegan(t, e);
    }
    void handleTouchesBegan(const std::vector<Touch*>&, Event*) override { _log->push_back("touches began"); }
    void handleKeyReleased(KeyCode, Event*) override { _log->push_back("key up"); }
    void handleAcceleration(Acceleration*, Event*) override { _log->push_back("acceleration"); }

private:
    // Borrowed, not owned: the log must outlive the delegate.
    Log* _log;
};

class InputDelegateTest : public DirectorTest {
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        resetSensor();
        input = std::make_unique<RecordingDelegate>(&got);
    }
    // The delegate goes first because its destructor takes its listeners out of the dispatcher and
    // switches the accelerometer off, so the director and the sensor must still be there. The
    // sensor is reset last, after that final use.
    void TearDown() override
    {
        input.reset();
        DirectorTest::TearDown();
        resetSensor();
    }
    static void resetSensor()
    {
        FWAccelerometerDispatcher::destroySharedAccelerometerDispatcher();
        host::AccelerometerSource::destroyInstance();
        // Runs whatever is still queued, so a reading fed in one test cannot turn up in the next
        // one's log.
        plat::MainQueue::drain();
    }
    static host::AccelerometerSource* sensor() { return host::AccelerometerSource::getInstance(); }

    // Starts from an empty log and returns a copy, so the result holds just what this one dispatch
    // caused and later calls don't alter it. The event can live on the stack because the dispatch
    // is over before the function returns.
    Log touch(Code code)
    {
        got.clear();
        EventTouch event;
        event.setEventCode(code);
        event.setTouches({&finger});
        director->getEventDispatcher()->dispatchEvent(&event);
        return got;
    }
    Log key(KeyCode code, bool pressed)
    {
        got.clear();
        EventKeyboard event(code, pressed);
        director->getEventDispatcher()->dispatchEvent(&event);
        return got;
    }
    // A one-by-one listener after the delegate's, logging what reaches it.
    void addLowerListener()
    {
        auto* lower = EventListenerTouchOneByOne::create();
        lower->onTouchBegan = [this](Touch*, Event*) {
            got.push_back("lower began");
            return true;
        };
        // Lower numbers are served first among fixed priorities, so 10 comes after the delegate's
        // default of -1 when both listeners are one-by-one.
        director->getEventDispatcher()->addEventListenerWithFixedPriority(lower, 10);
    }

    // Declared before input, which holds a pointer to it: members are destroyed in reverse order,
    // so the log goes last.
    Log got;
    Touch finger;
    std::unique_ptr<RecordingDelegate> input;
};

TEST_F(InputDelegateTest, DefaultTouchIsAllAtOnceAtPriorityMinusOne)
{
    input->setTouchEnabled(true);
    auto* listener = dynamic_cast<EventListenerTouchAllAtOnce*>(input->getTouchListener());
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(listener->getFixedPriority(), -1);
    EXPECT_EQ(touch(Code::BEGAN), Log{"touches began"});
    input->setTouchEnabled(false);
    EXPECT_EQ(input->getTouchListener(), nullptr);
    EXPECT_EQ(touch(Code::BEGAN), Log{});
}

TEST_F(InputDelegateTest, ModeOneSwapsInASwallowingOneByOneListener)
{
    addLowerListener();
    input->setTouchEnabled(true);
    // One-by-one listeners hear a touch before all-at-once ones.
    EXPECT_EQ(touch(Code::BEGAN), (Log{"lower began", "touches began"}));

    // Touch is already on, so changing the mode has to replace the live listener at once, without
    // an off and on in between.
    input->setTouchMode(1);
    auto* listener = dynamic_cast<EventListenerTouchOneByOne*>(input->getTouchListener());
    ASSERT_NE(listener, nullptr);
    EXPECT_TRUE(listener->isSwallowTouches());
    EXPECT_EQ(listener->getFixedPriority(), -1);
    // The default handler claims the touch, so the lower listener hears nothing.
    EXPECT_EQ(touch(Code::BEGAN), Log{"began"});
}

// Unchanged pointers show that no listener was swapped, and the single "touches began" shows that
// no second one was registered beside it, which would log the touch twice.
TEST_F(InputDelegateTest, SettingTheSameValueAgainCreatesNothing)
{
    input->setTouchEnabled(true);
    input->setKeyboardEnabled(true);
    EventListener* touchListener = input->getTouchListener();
    EventListener* keyboardListener = input->getKeyboardListener();
    input->setTouchEnabled(true);
    input->setTouchMode(0);
    input->setTouchPriority(-1);
    input->setKeyboardEnabled(true);
    EXPECT_EQ(input->getTouchListener(), touchListener);
    EXPECT_EQ(input->getKeyboardListener(), keyboardListener);
    EXPECT_EQ(touch(Code::BEGAN), Log{"touches began"});
}

TEST_F(InputDelegateTest, PriorityChangedWhileOffIsStoredForTheNextListener)
{
    input->setTouchPriority(5);
    // Mode 2 also leads to a one-by-one listener, just as mode 1 does. With touch off, the mode
    // and priority are only remembered.
    input->setTouchMode(2);
    EXPECT_EQ(input->getTouchListener(), nullptr);
    EXPECT_EQ(input->getTouchPriority(), 5);
    input->setTouchEnabled(true);
    ASSERT_NE(dynamic_cast<EventListenerTouchOneByOne*>(input->getTouchListener()), nullptr);
    EXPECT_EQ(input->getTouchListener()->getFixedPriority(), 5);

    input->setTouchPriority(-3);
    // The listener is fetched again after the change, so the check holds whether the delegate
    // moves the existing listener or creates a new one.
    EXPECT_EQ(input->getTouchListener()->getFixedPriority(), -3);
}

TEST_F(InputDelegateTest, KeyboardOnOffOnLeavesOneListener)
{
    input->setKeyboardEnabled(true);
    input->setKeyboardEnabled(false);
    // Passing false makes this a release, the only key event the recording delegate logs; a press
    // would leave the log empty even with a listener in place.
    EXPECT_EQ(key(KeyCode::KEY_BACK, false), Log{});
    input->setKeyboardEnabled(true);
    EXPECT_EQ(input->getKeyboardListener()->getFixedPriority(), -1);
    // Exactly one entry is expected: a listener left over from the first switch-on would add a
    // second "key up".
    EXPECT_EQ(key(KeyCode::KEY_BACK, false), Log{"key up"});
}

TEST_F(InputDelegateTest, ListenersTheDispatcherDroppedAreReplacedSafely)
{
    input->setTouchEnabled(true);
    input->setKeyboardEnabled(true);
    director->getEventDispatcher()->removeAllEventListeners();
    EXPECT_EQ(touch(Code::BEGAN), Log{});
    // The delegate still counts itself as on after the dispatcher dropped its listeners, and
    // setting true again would change nothing. Switching off first makes it let go of the old
    // listeners, which must work although they are no longer registered.
    input->setTouchEnabled(false);
    input->setKeyboardEnabled(false);
    input->setTouchEnabled(true);
    input->setKeyboardEnabled(true);
    EXPECT_EQ(touch(Code::BEGAN), Log{"touches began"});
    EXPECT_EQ(key(KeyCode::KEY_MENU, false), Log{"key up"});
}

TEST_F(InputDelegateTest, AccelerometerReadingsReachTheHandlerWhileOn)
{
    input->setAccelerometerEnabled(true);
    ASSERT_TRUE(sensor()->isActive());
    EXPECT_EQ(input->getAccelerationListener()->getFixedPriority(), -1);
    got.clear();
    sensor()->feed({0.1, 0.2, 0.3, 1.0});
    // A fed reading reaches the handler by way of the main queue, so the queue must be drained
    // before the log is read.
    plat::MainQueue::drain();
    EXPECT_EQ(got, Log{"acceleration"});

    input->setAccelerometerEnabled(false);
    EXPECT_FALSE(sensor()->isActive());
    got.clear();
    sensor()->feed({0.1, 0.2, 0.3, 2.0});
    // Draining here as well makes the empty log meaningful: nothing arrived, as opposed to
    // something still waiting in the queue.
    plat::MainQueue::drain();
    EXPECT_EQ(got, Log{});
}

TEST_F(InputDelegateTest, DestroyingADelegateSwitchesTheAccelerometerOffEvenIfItNeverUsedIt)
{
    // Switches the sensor on directly and not through the delegate, so the delegate has no
    // acceleration listener of its own. Its destructor turns the sensor off regardless, which also
    // affects other users of the sensor.
    Device::setAccelerometerEnabled(true);
    ASSERT_TRUE(sensor()->isActive());
    input.reset();
    EXPECT_FALSE(sensor()->isActive());
}

TEST_F(InputDelegateTest, DestroyingADelegateRemovesItsListeners)
{
    addLowerListener();
    input->setTouchEnabled(true);
    input->setTouchMode(1);
    input->setKeyboardEnabled(true);
    input.reset();
    // Had the delegate's swallowing listener survived, it would be called first, on a destroyed
    // object. Hearing the lower listener also proves that dispatching itself still works.
    EXPECT_EQ(touch(Code::BEGAN), Log{"lower began"});
    EXPECT_EQ(key(KeyCode::KEY_BACK, false), Log{});
}

// Uses plain TEST because neither a director nor a dispatcher is needed: touch starts switched
// off, and the default handler returns true without needing a touch or an event.
TEST(InputDelegateAlone, TheDefaultHandlersClaimOneByOneTouchesOnly)
{
    atelier::InputDelegate input;
    EXPECT_TRUE(input.handleTouchBegan(nullptr, nullptr));
    EXPECT_FALSE(input.isTouchEnabled());
    EXPECT_EQ(input.getTouchMode(), 0);
    EXPECT_EQ(input.getTouchPriority(), -1);
}

} // namespace
} // namespace editorsupport_input_delegate_test

} // namespace fw::test
