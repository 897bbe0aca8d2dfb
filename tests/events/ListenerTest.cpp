// The listener families: identifiers, what each needs to be registered,
// how each forwards its event, and clones.
#include <memory>

#include "EventsTestSupport.h"
#include "FakeWidget.h"
#include "base/EventAcceleration.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerFocus.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerMouse.h"
#include "base/EventListenerTouch.h"
#include "base/EventMouse.h"
#include "base/EventTouch.h"
#include "base/Touch.h"

namespace fw::test {
namespace {

using Listeners = EventsTest;

// Each row pairs a fresh listener with its type and identifier. For a custom listener the
// identifier is the event name itself.
TEST_F(Listeners, FamiliesStartUnregisteredPausedAndUnderTheirIdentifiers)
{
    struct Case {
        // The pointers own nothing: create() leaves the only reference to the autorelease pool, so
        // they hold as long as the pool is not drained.
        EventListener* listener;
        EventListener::Type type;
        const char* id;
    } cases[] = {
        {EventListenerTouchOneByOne::create(), EventListener::Type::TOUCH_ONE_BY_ONE, "__fw_touch_one_by_one"},
        {EventListenerTouchAllAtOnce::create(), EventListener::Type::TOUCH_ALL_AT_ONCE, "__fw_touch_all_at_once"},
        {EventListenerKeyboard::create(), EventListener::Type::KEYBOARD, "__fw_keyboard"},
        {EventListenerMouse::create(), EventListener::Type::MOUSE, "__fw_mouse"},
        {EventListenerAcceleration::create(nullptr), EventListener::Type::ACCELERATION, "__fw_acceleration"},
        {EventListenerFocus::create(), EventListener::Type::FOCUS, "__fw_focus_event"},
        {EventListenerCustom::create("Hit", nullptr), EventListener::Type::CUSTOM, "Hit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.listener->getType(), c.type);
        EXPECT_EQ(c.listener->getListenerID(), c.id);
        EXPECT_FALSE(c.listener->isRegistered());
        // Paused and enabled are separate flags: a new listener is paused and yet enabled.
        EXPECT_TRUE(c.listener->isPaused());
        EXPECT_TRUE(c.listener->isEnabled());
        EXPECT_EQ(c.listener->getFixedPriority(), 0);
        EXPECT_EQ(c.listener->getAssociatedNode(), nullptr);
    }
}

// checkAvailable() decides whether the dispatcher takes a listener. One that is refused stays
// unregistered and gains no reference.
TEST_F(Listeners, OnlyListenersWithTheirCallbacksCanBeRegistered)
{
    // onTouchEnded is set in both variants, so the refused one shows that another callback does
    // not make up for a missing onTouchBegan.
    auto oneByOne = [](bool began) {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchEnded = [](Touch*, Event*) {};
        if (began) {
            l->onTouchBegan = [](Touch*, Event*) { return true; };
        }
        return l;
    };
    // Any single callback is enough for this family. The cancelled one is set alone to show that
    // began is not required here.
    auto allAtOnce = [](bool any) {
        auto* l = EventListenerTouchAllAtOnce::create();
        if (any) {
            l->onTouchesCancelled = [](const std::vector<Touch*>&, Event*) {};
        }
        return l;
    };
    // Released alone is enough to register. The reverse case, pressed alone, is used by the
    // keyboard test further down.
    auto keyboard = [](bool released) {
        auto* l = EventListenerKeyboard::create();
        if (released) {
            l->onKeyReleased = [](EventKeyboard::KeyCode, Event*) {};
        }
        return l;
    };
    auto focus = [](bool set) {
        auto* l = EventListenerFocus::create();
        if (set) {
            l->onFocusChanged = [](Ref*, Ref*) {};
        }
        return l;
    };
    // Mouse and acceleration listeners count as available even with no callback set, unlike the
    // other families, so their rows expect true.
    struct Case {
        const char* what;
        EventListener* listener;
        bool available;
    } cases[] = {
        {"one by one without began", oneByOne(false), false},
        {"one by one with began", oneByOne(true), true},
        {"all at once without callbacks", allAtOnce(false), false},
        {"all at once with cancelled only", allAtOnce(true), true},
        {"keyboard without callbacks", keyboard(false), false},
        {"keyboard with released only", keyboard(true), true},
        {"mouse without callbacks", EventListenerMouse::create(), true},
        {"acceleration without callback", EventListenerAcceleration::create(nullptr), true},
        {"focus without callback", focus(false), false},
        {"focus with callback", focus(true), true},
        {"custom without callback", EventListenerCustom::create("c", nullptr), false},
        {"custom with callback", EventListenerCustom::create("c", [](EventCustom*) {}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.listener->checkAvailable(), c.available);
        // Refused listeners are added too, since the point is that the call leaves them as they
        // were.
        dispatcher->addEventListenerWithFixedPriority(c.listener, 1);
        EXPECT_EQ(c.listener->isRegistered(), c.available);
        // One reference comes from create() and waits in the pool; the second is the dispatcher's.
        EXPECT_EQ(c.listener->getReferenceCount(), c.available ? 2u : 1u) << "retained only when registered";
        // Keeps the rows independent. For refused listeners this is a removal of something that
        // was never added, which has to pass without effect.
        dispatcher->removeEventListener(c.listener);
    }
}

TEST_F(Listeners, KeyboardListenerWithOnlyPressedIgnoresReleases)
{
    Log keys;
    auto* l = EventListenerKeyboard::create();
    l->onKeyPressed = [&](EventKeyboard::KeyCode code, Event*) {
        keys.push_back(std::to_string(static_cast<int>(code)));
    };
    dispatcher->addEventListenerWithFixedPriority(l, 1);
    // The release goes first, while onKeyReleased is still empty. Calling an empty std::function
    // would throw, so the listener has to check before it forwards.
    EventKeyboard release(EventKeyboard::KeyCode::KEY_BACK, false);
    dispatcher->dispatchEvent(&release);
    EventKeyboard press(EventKeyboard::KeyCode::KEY_MENU, true);
    dispatcher->dispatchEvent(&press);
    // 18 is the numeric value of KEY_MENU. The release of KEY_BACK, value 6, left no entry.
    EXPECT_EQ(keys, (Log{"18"}));

    // Set after registration on purpose: the listener looks at its callbacks when an event
    // arrives, so the same release event is now heard.
    l->onKeyReleased = [&](EventKeyboard::KeyCode code, Event*) {
        keys.push_back("up" + std::to_string(static_cast<int>(code)));
    };
    dispatcher->dispatchEvent(&release);
    EXPECT_EQ(keys, (Log{"18", "up6"}));
}

TEST_F(Listeners, MouseEventTypesReachTheirCallbackOnly)
{
    Log calls;
    auto* l = EventListenerMouse::create();
    l->onMouseDown = [&](EventMouse*) { calls.push_back("down"); };
    l->onMouseUp = [&](EventMouse*) { calls.push_back("up"); };
    l->onMouseMove = [&](EventMouse*) { calls.push_back("move"); };
    l->onMouseScroll = [&](EventMouse* e) {
        calls.push_back("scroll " + std::to_string(static_cast<int>(e->getScrollY())));
    };
    dispatcher->addEventListenerWithFixedPriority(l, -1);
    // The types are plain ints so that values without a callback can be tried as well. 0, 5 and -1
    // must call nothing, and 1 to 4 call exactly one callback each.
    struct Case {
        int type;
        Log expected;
    } cases[] = {{0, {}}, {1, {"down"}}, {2, {"up"}}, {3, {"move"}}, {4, {"scroll 7"}}, {5, {}}, {-1, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        calls.clear();
        EventMouse event(static_cast<EventMouse::MouseEventType>(c.type));
        // Set for every type, though only the scroll callback reads it; the 7 comes back in
        // "scroll 7".
        event.setScrollData(0.0f, 7.0f);
        dispatcher->dispatchEvent(&event);
        EXPECT_EQ(calls, c.expected);
    }
}

TEST_F(Listeners, MouseEventKeepsItsStartPointFromTheFirstCursorPosition)
{
    EventMouse event(EventMouse::MouseEventType::MOUSE_MOVE);
    // -1 stands for no button until one is set.
    EXPECT_EQ(event.getMouseButton(), -1);
    EXPECT_TRUE(event.getLocationInView().isZero());
    EXPECT_TRUE(event.getStartLocationInView().isZero());

    event.setCursorPosition(10.0f, 20.0f);
    EXPECT_EQ(event.getStartLocationInView(), Vec2(10.0f, 20.0f));
    // The previous point is whatever the position was before the call, so after the first call it
    // is still the initial (0,0). Touch behaves differently, as the next test shows.
    EXPECT_EQ(event.getPreviousLocationInView(), Vec2(0.0f, 0.0f));
    event.setCursorPosition(15.0f, 30.0f);
    EXPECT_EQ(event.getStartLocationInView(), Vec2(10.0f, 20.0f));
    // The second call moves (10,20) from current to previous, while the start point stays where
    // the first call put it.
    EXPECT_EQ(event.getPreviousLocationInView(), Vec2(10.0f, 20.0f));
    EXPECT_EQ(event.getLocationInView(), Vec2(15.0f, 30.0f));
    EXPECT_EQ(event.getCursorX(), 15.0f);
    EXPECT_EQ(event.getCursorY(), 30.0f);
}

TEST_F(Listeners, TouchInfoSetsStartAndPreviousOnTheFirstCall)
{
    Touch touch;
    // The first call has no earlier position to keep, so start and previous both take the new one
    // and a new touch does not seem to have jumped from the origin.
    touch.setTouchInfo(3, 5.0f, 6.0f);
    EXPECT_EQ(touch.getID(), 3);
    EXPECT_EQ(touch.getStartLocationInView(), Vec2(5.0f, 6.0f));
    EXPECT_EQ(touch.getPreviousLocationInView(), Vec2(5.0f, 6.0f));
    // The longer form also takes the current and the maximum force. The start stays at (5,6), and
    // the previous point is (5,6) because that was the position before this call.
    touch.setTouchInfo(3, 7.0f, 9.0f, 0.5f, 1.0f);
    EXPECT_EQ(touch.getStartLocationInView(), Vec2(5.0f, 6.0f));
    EXPECT_EQ(touch.getPreviousLocationInView(), Vec2(5.0f, 6.0f));
    EXPECT_EQ(touch.getLocationInView(), Vec2(7.0f, 9.0f));
    EXPECT_EQ(touch.getCurrentForce(), 0.5f);
    EXPECT_EQ(touch.getMaxForce(), 1.0f);
    touch.setTouchInfo(3, 8.0f, 9.0f);
    EXPECT_EQ(touch.getCurrentForce(), 0.0f) << "the short form clears the forces";
}

TEST_F(Listeners, AccelerationListenerGetsTheEventsOwnCopy)
{
    Acceleration sample;
    sample.x = 0.25;
    sample.timestamp = 2.0;
    EventAcceleration event(sample);
    // Changed after the event was built. The listener must still see 0.25, which proves that the
    // event does not refer to the caller's sample.
    sample.x = 9.0;
    // The copy is a member of the event and has a reference count of its own.
    EXPECT_EQ(event._acc.getReferenceCount(), 1u);

    Acceleration* seen = nullptr;
    double seenX = 0.0;
    auto* l = EventListenerAcceleration::create([&](Acceleration* a, Event*) {
        // The pointer leads into the event and is good only as long as the event lives, so the
        // value is read inside the callback.
        seen = a;
        seenX = a->x;
    });
    dispatcher->addEventListenerWithFixedPriority(l, 1);
    dispatcher->dispatchEvent(&event);
    EXPECT_EQ(seen, &event._acc);
    EXPECT_EQ(seenX, 0.25);

    // Cleared after registration: the sample is skipped, nothing throws.
    l->onAccelerationEvent = nullptr;
    dispatcher->dispatchEvent(&event);
}

TEST_F(Listeners, FocusChangeReachesListenersAsLosingThenGetting)
{
    Log calls;
    FakeWidget a("A", &calls);
    FakeWidget b("B", &calls);
    auto* l = EventListenerFocus::create();
    l->onFocusChanged = [&](Ref* lose, Ref* get) {
        calls.push_back(std::string("listener:") + (lose == &a ? "A" : "?") + (get == &b ? "B" : "?"));
    };
    dispatcher->addEventListenerWithFixedPriority(l, 1);

    FakeWidget::dispatchFocusEvent(&a, &b);
    // Both widgets are told before the event is dispatched, the losing one first, so the listener
    // comes last.
    EXPECT_EQ(calls, (Log{"A:onFocusChange", "B:onFocusChange", "listener:AB"}));

    calls.clear();
    // The same widget on both sides returns before any hook or event.
    FakeWidget::dispatchFocusEvent(&a, &a);
    EXPECT_TRUE(calls.empty()) << "no change, no event";
}

TEST_F(Listeners, CustomListenersHearExactlyTheirName)
{
    Log heard;
    dispatcher->addCustomEventListener("Hit", [&](EventCustom* e) { heard.push_back(e->getEventName()); });
    // Wrong case, a trailing space and a mere prefix all miss, since the whole name has to match.
    // The exact name comes last and gives the single entry.
    for (const char* name : {"hit", "HIT", "Hit ", "Hi", "Hit"}) {
        dispatcher->dispatchCustomEvent(name);
    }
    EXPECT_EQ(heard, (Log{"Hit"}));
}

TEST_F(Listeners, CloneOfOneByOneKeepsClaimsAndSwallowButStartsAfresh)
{
    // Scene-graph listeners receive touches only while a scene runs, and the source needs one
    // touch to claim before it is cloned.
    Scene* scene = runScene();
    Node* node = addNode(scene);
    auto* source = EventListenerTouchOneByOne::create();
    source->onTouchBegan = [](Touch*, Event*) { return true; };
    source->setSwallowTouches(true);
    dispatcher->addEventListenerWithSceneGraphPriority(source, node);

    // Claims are kept as touch pointers, so this object has to outlive the checks on both
    // listeners.
    Touch touch;
    touch.setTouchInfo(0, 1.0f, 1.0f);
    EventTouch began;
    began.setEventCode(EventTouch::EventCode::BEGAN);
    began.addTouch(&touch);
    dispatcher->dispatchEvent(&began);
    ASSERT_EQ(source->getClaimedTouches(), (std::vector<Touch*>{&touch}));

    EventListenerTouchOneByOne* copy = source->clone();
    ASSERT_NE(copy, nullptr);
    // The list is copied, not the touch: source and copy now point at the same object.
    EXPECT_EQ(copy->getClaimedTouches(), (std::vector<Touch*>{&touch}));
    EXPECT_TRUE(copy->isSwallowTouches());
    EXPECT_TRUE(copy->onTouchBegan != nullptr);
    // The source is registered with a node at this moment. None of that carries over, so the copy
    // has to be added to a dispatcher before it hears anything.
    EXPECT_TRUE(copy->isPaused());
    EXPECT_FALSE(copy->isRegistered());
    EXPECT_EQ(copy->getAssociatedNode(), nullptr);
    EXPECT_EQ(copy->getFixedPriority(), 0);
    EXPECT_EQ(copy->getReferenceCount(), 1u) << "autoreleased, owned by nobody yet";

    // The other families copy their callbacks and identifiers.
    auto* custom = EventListenerCustom::create("name", [](EventCustom*) {});
    EventListenerCustom* customCopy = custom->clone();
    EXPECT_EQ(customCopy->getListenerID(), "name");
    EXPECT_TRUE(customCopy->checkAvailable());
}

} // namespace
} // namespace fw::test
