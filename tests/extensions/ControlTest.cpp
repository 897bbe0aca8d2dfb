// The control base: colour conversions and the other shared helpers,
// target-action pairs and their removal, the script events a send makes,
// visibility of the ancestors and the hit test of a touch.
#include <cmath>
#include <functional>

#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "ControlTestSupport.h"
#include "FakeScriptEngine.h"
#include "extensions/controls/ControlUtils.h"

namespace fw::test {
namespace {

using extension::ControlHelpers;
using extension::HSV;
using extension::RGBA;

// Drives the control base class and its static helpers through tables of inputs and small scripted
// scenes. The plain helper tests need no scene: they pass values in and compare what comes out.
// The fixture tests build a control, register pairs of target and action on it, send a mask of
// events and then read what the actions left in the log or in a call counter. Where a script
// engine takes part, the order of installing it and creating the control decides whether script
// events are sent at all, and the fixture removes the engine afterwards.
const double kNaN = std::nan("");

// The row with hue 30, saturation 0.5 and value 0.8 shows the arithmetic: the hue lies halfway
// through the first sector, red takes the value 0.8, blue falls to 0.8 * (1 - 0.5) = 0.4, and
// green lies halfway between them at 0.6.
TEST(ControlHelpers, RgbFromHsvFollowsTheHueSectors)
{
    struct Case {
        HSV in;
        RGBA out;
    } cases[] = {
        {{0, 1, 1}, {1, 0, 0, 1}},
        {{60, 1, 1}, {1, 1, 0, 1}},
        {{120, 1, 1}, {0, 1, 0, 1}},
        {{180, 1, 1}, {0, 1, 1, 1}},
        {{240, 1, 1}, {0, 0, 1, 1}},
        {{300, 1, 1}, {1, 0, 1, 1}}, // the sector past the named ones
        {{360, 1, 1}, {1, 0, 0, 1}}, // counts as 0
        {{30, 0.5, 0.8}, {0.8, 0.6, 0.4, 1}},
        {{90, 0, 0.7}, {0, 0, 0, 1}},         // no saturation, a hue: black
        {{kNaN, 0, 0.5}, {0.5, 0.5, 0.5, 1}}, // a grey's hue
        {{kNaN, 1, 1}, {1, 0, 0, 1}},         // saturated without a hue: as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hsv " << c.in.h << " " << c.in.s << " " << c.in.v);
        const RGBA out = ControlHelpers::rgbFromHsv(c.in);
        EXPECT_NEAR(out.r, c.out.r, 1e-9);
        EXPECT_NEAR(out.g, c.out.g, 1e-9);
        EXPECT_NEAR(out.b, c.out.b, 1e-9);
        // An HSV has no alpha to pass on, so the conversion has to fill in full opacity; the
        // constant is compared exactly, without the tolerance the channels get.
        EXPECT_EQ(out.a, 1.0);
    }
}

// For red 1, green 0, blue 0.5 the hue is 60 * (0 - 0.5) / 1 = -30, which has to come out as 330.
// Alpha plays no part: the blue row has alpha 0 and still gives hue 240. Black is told from grey
// by its hue of -1.
TEST(ControlHelpers, HsvFromRgbGivesBlackNoHueAndGreyANaNHue)
{
    struct Case {
        RGBA in;
        HSV out; // a NaN hue stands for "not a number"
    } cases[] = {
        {{1, 0, 0, 1}, {0, 1, 1}},
        {{1, 1, 0, 1}, {60, 1, 1}},
        {{0, 0, 1, 0}, {240, 1, 1}},
        {{1, 0, 0.5, 1}, {330, 1, 1}}, // a negative sector wraps
        {{0.5, 0.5, 0.5, 1}, {kNaN, 0, 0.5}},
        {{0, 0, 0, 1}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rgb " << c.in.r << " " << c.in.g << " " << c.in.b);
        const HSV out = ControlHelpers::hsvFromRgb(c.in);
        // A NaN is unequal to everything, itself included, so a comparison with a tolerance would
        // fail even on the right answer. It needs its own check.
        if (std::isnan(c.out.h)) {
            EXPECT_TRUE(std::isnan(out.h)) << out.h;
        } else {
            EXPECT_NEAR(out.h, c.out.h, 1e-9);
        }
        EXPECT_NEAR(out.s, c.out.s, 1e-9);
        EXPECT_NEAR(out.v, c.out.v, 1e-9);
    }
}

// Grey and black are the delicate rows. Their hues come out as NaN and -1, and the way back has to
// accept both markers: a NaN hue without saturation gives the grey of its value, while an ordinary
// number without saturation gives black.
TEST(ControlHelpers, AColourGoesToHsvAndBackUnchanged)
{
    for (const RGBA& in : {RGBA{0.2, 0.4, 0.9, 1}, RGBA{0.9, 0.1, 0.3, 1}, RGBA{0.5, 0.5, 0.5, 1}, RGBA{0, 0, 0, 1},
                           RGBA{0.1, 0.8, 0.2, 1}}) {
        const RGBA out = ControlHelpers::rgbFromHsv(ControlHelpers::hsvFromRgb(in));
        EXPECT_NEAR(out.r, in.r, 1e-9);
        EXPECT_NEAR(out.g, in.g, 1e-9);
        EXPECT_NEAR(out.b, in.b, 1e-9);
    }
}

// An empty rectangle still counts as a point. Joining Rect::ZERO with (10, 10, 5, 5) therefore
// stretches to the origin and gives 15 x 15. In the third row the left edge is -4, the bottom -1,
// the right max(2, 3) = 3 and the top max(5, 1) = 5, hence a size of 7 x 6.
TEST(ControlHelpers, UnionOfRectsKeepsEmptyRectangles)
{
    struct Case {
        Rect a, b, out;
    } cases[] = {
        {Rect::ZERO, Rect(10, 10, 5, 5), Rect(0, 0, 15, 15)},
        {Rect(10, 10, 5, 5), Rect::ZERO, Rect(0, 0, 15, 15)},
        {Rect(-4, 2, 6, 3), Rect(1, -1, 2, 2), Rect(-4, -1, 7, 6)},
        {Rect(1, 1, 10, 10), Rect(2, 2, 3, 3), Rect(1, 1, 10, 10)},
    };
    for (const Case& c : cases) {
        const Rect out = ControlHelpers::unionOfRects(c.a, c.b);
        EXPECT_TRUE(out.equals(c.out)) << out.origin.x << " " << out.origin.y << " " << out.size.width << " "
                                       << out.size.height;
    }
}

// Truncation shows in 0.5 * 255 = 127.5 becoming 127 and 0.999 * 255 = 254.745 becoming 254;
// rounding would give 128 and 255. Values outside 0 to 1 are limited first, as -0.5 and 1.5 show.
// Alpha is dropped.
TEST(ControlHelpers, Color3BFromRgbClampsAndTruncatesEachChannel)
{
    struct Case {
        RGBA in;
        Color3B out;
    } cases[] = {
        {{0.0, 0.5, 1.0, 0.0}, Color3B(0, 127, 255)},
        {{-0.5, 1.5, 0.999, 1.0}, Color3B(0, 255, 254)},
        {{0.2, 0.4, 0.6, 0.3}, Color3B(51, 102, 153)},
    };
    for (const Case& c : cases) {
        const Color3B out = ControlHelpers::color3BFromRgb(c.in);
        EXPECT_EQ(out.r, c.out.r);
        EXPECT_EQ(out.g, c.out.g);
        EXPECT_EQ(out.b, c.out.b);
    }
}

class ControlTest : public ControlSceneTest {
protected:
    // The engine is held by a manager shared by the whole process, so one left installed would
    // reach the tests that follow. It goes before the base class tears down its part.
    void TearDown() override
    {
        if (ScriptEngineManager::peekScriptEngine()) {
            ScriptEngineManager::getInstance()->removeScriptEngine();
        }
        ControlSceneTest::TearDown();
    }

    // The action targets write here through a pointer, so it has to outlive the sends. Tests that
    // send more than once clear it in between.
    Log log;
};

TEST_F(ControlTest, AddSpriteAtPlacesACachedFrameAndRefusesAnUnknownOne)
{
    Node* target = Node::create();
    EXPECT_EQ(ControlHelpers::addSpriteAt("no such frame", target, Vec2(1, 2), Vec2(0, 1)), nullptr);
    EXPECT_TRUE(target->getChildren().empty());

    auto* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFrame(SpriteFrame::createWithTexture(solidTexture(4, 4, Color4B::RED), Rect(0, 0, 4, 4)),
                          "control-test-dot");
    Sprite* sprite = ControlHelpers::addSpriteAt("control-test-dot", target, Vec2(1, 2), Vec2(0, 1));
    // The frame cache is shared too. Removing the frame before the first assertion that can leave
    // the test means a failure leaves nothing behind under this name.
    cache->removeSpriteFrameByName("control-test-dot");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getParent(), target);
    EXPECT_EQ(sprite->getPosition(), Vec2(1, 2));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0, 1));
}

TEST_F(ControlTest, StartsEnabledAndNormalAndTheStateFollowsEnabling)
{
    Control* control = Control::create();
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isEnabled());
    EXPECT_FALSE(control->isSelected());
    EXPECT_FALSE(control->isHighlighted());
    EXPECT_EQ(control->getState(), Control::NORMAL);
    control->setEnabled(false);
    EXPECT_EQ(control->getState(), Control::DISABLED);
    // In the base class the state follows enabling alone. Neither flag moves it away from
    // DISABLED, and although both were set to true, enabling again gives NORMAL.
    control->setHighlighted(true);
    control->setSelected(true);
    EXPECT_EQ(control->getState(), Control::DISABLED);
    control->setEnabled(true);
    EXPECT_EQ(control->getState(), Control::NORMAL);
}

// One registration with the mask 1 | 32 is stored under both bits. A send walks the bits from the
// lowest up, so the log shows 1 before 32, and the action receives the single bit rather than the
// mask. DRAG_EXIT is sent as well, but has no pair and adds nothing.
TEST_F(ControlTest, APairForSeveralEventsBecomesOneInvocationPerBit)
{
    Control* control = Control::create();
    ActionTarget target("t", &log, control);
    control->addTargetForEvents(&target, ActionTarget::firstAction(), Control::TOUCH_DOWN | Control::TOUCH_UP_INSIDE);
    control->sendActionsForControlEvents(Control::TOUCH_DOWN | Control::TOUCH_UP_INSIDE | Control::DRAG_EXIT);
    EXPECT_EQ(log, (Log{"t.first:1", "t.first:32"}));

    log.clear();
    control->sendActionsForControlEvents(Control::TOUCH_UP_INSIDE);
    EXPECT_EQ(log, (Log{"t.first:32"}));

    // Registered twice, it runs twice; one removal takes both.
    log.clear();
    control->addTargetForEvents(&target, ActionTarget::firstAction(), Control::VALUE_CHANGED);
    control->addTargetForEvents(&target, ActionTarget::firstAction(), Control::VALUE_CHANGED);
    control->sendActionsForControlEvents(Control::VALUE_CHANGED);
    EXPECT_EQ(log, (Log{"t.first:256", "t.first:256"}));
    control->removeTargetForEvents(&target, ActionTarget::firstAction(), Control::VALUE_CHANGED);
    log.clear();
    control->sendActionsForControlEvents(Control::VALUE_CHANGED);
    EXPECT_TRUE(log.empty());
}

// A null target or a null action matches whatever is stored in its place, and two nulls empty the
// list of the event. Removing the first action of any target, for example, leaves a.second and
// b.second. The remaining pairs keep the order in which they were registered.
TEST_F(ControlTest, RemovalMatchesByTargetByActionOrEmptiesTheList)
{
    struct Case {
        const char* what;
        bool byTarget;
        bool byAction;
        int events;
        Log left;
    } cases[] = {
        {"target and action", true, true, Control::TOUCH_DOWN, {"a.second:1", "b.first:1", "b.second:1"}},
        {"every action of a target", true, false, Control::TOUCH_DOWN, {"b.first:1", "b.second:1"}},
        {"an action of every target", false, true, Control::TOUCH_DOWN, {"a.second:1", "b.second:1"}},
        {"everything", false, false, Control::TOUCH_DOWN, {}},
        {"another event", false, false, Control::DRAG_INSIDE, {"a.first:1", "a.second:1", "b.first:1", "b.second:1"}},
        {"bits above the events", false, false, 512, {"a.first:1", "a.second:1", "b.first:1", "b.second:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Control* control = Control::create();
        ActionTarget a("a", &log);
        ActionTarget b("b", &log);
        for (ActionTarget* target : {&a, &b}) {
            control->addTargetForEvents(target, ActionTarget::firstAction(), Control::TOUCH_DOWN);
            control->addTargetForEvents(target, ActionTarget::secondAction(), Control::TOUCH_DOWN);
        }
        control->removeTargetForEvents(c.byTarget ? &a : nullptr, c.byAction ? ActionTarget::firstAction() : nullptr,
                                       c.events);
        log.clear();
        control->sendActionsForControlEvents(Control::TOUCH_DOWN);
        EXPECT_EQ(log, c.left);
    }
}

// The events occupy bits 0 to 8, the last being VALUE_CHANGED at 256, so 512 is the first value
// outside. It is ignored both when registering and when sending; the loop runs one bit too far on
// purpose to cover that.
TEST_F(ControlTest, BitsAboveTheNineEventsAreIgnored)
{
    Control* control = Control::create();
    ActionTarget target("t", &log);
    control->addTargetForEvents(&target, ActionTarget::firstAction(), 512);
    for (int bit = 0; bit < 10; ++bit) {
        control->sendActionsForControlEvents(1 << bit);
    }
    EXPECT_TRUE(log.empty());

    control->addTargetForEvents(&target, ActionTarget::firstAction(), Control::TOUCH_DOWN);
    control->sendActionsForControlEvents(512);
    EXPECT_TRUE(log.empty());
}

// Actions that change the pairs of the event being sent, or drop the
// control, during the send.
class Meddler : public Ref {
public:
    std::function<void()> onCall;
    int calls = 0;
    // Counts before it runs the hook, so the call is recorded whatever the hook does to the pairs
    // or the control.
    void act(Ref*, Control::EventType)
    {
        ++calls;
        if (onCall) {
            onCall();
        }
    }
    // The cast turns a member function of Meddler into the general handler type. Calling it is
    // valid only on an object that really is a Meddler, so register it with no other target.
    static Control::Handler action() { return static_cast<Control::Handler>(&Meddler::act); }
};

// The first action empties the list and adds itself again while the send is under way. The second
// target still runs, because it was in the list when the send began, and the new pair waits for
// the next send. That next send finds the new pair alone: first rises to 2, second stays at 1.
TEST_F(ControlTest, ASendRunsThePairsItStartedWithWhatTheActionsChange)
{
    Control* control = Control::create();
    Meddler first;
    Meddler second;
    control->addTargetForEvents(&first, Meddler::action(), Control::TOUCH_DOWN);
    control->addTargetForEvents(&second, Meddler::action(), Control::TOUCH_DOWN);
    first.onCall = [&] {
        control->removeTargetForEvents(nullptr, nullptr, Control::TOUCH_DOWN);
        control->addTargetForEvents(&first, Meddler::action(), Control::TOUCH_DOWN);
    };
    control->sendActionsForControlEvents(Control::TOUCH_DOWN);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);

    first.onCall = nullptr;
    control->sendActionsForControlEvents(Control::TOUCH_DOWN);
    EXPECT_EQ(first.calls, 2);
    EXPECT_EQ(second.calls, 1);
}

TEST_F(ControlTest, AnActionMayTakeTheControlOffItsOnlyOwner)
{
    // Creating it with new gives the test one reference and addChild gives the scene another.
    // After the release, removeFromParent drops the last one in the middle of the send. The send
    // has to keep the control alive itself, or handling the second bit would touch a destroyed
    // object.
    auto* control = new Control();
    control->init();
    scene->addChild(control);
    control->release(); // the scene holds it alone now
    Meddler remover;
    Meddler later;
    remover.onCall = [&] { control->removeFromParent(); };
    control->addTargetForEvents(&remover, Meddler::action(), Control::TOUCH_DOWN);
    control->addTargetForEvents(&later, Meddler::action(), Control::TOUCH_DOWN | Control::TOUCH_UP_INSIDE);
    control->sendActionsForControlEvents(Control::TOUCH_DOWN | Control::TOUCH_UP_INSIDE);
    EXPECT_EQ(remover.calls, 1);
    // Once for TOUCH_DOWN, after the control left its parent, and once for TOUCH_UP_INSIDE.
    EXPECT_EQ(later.calls, 2);
}

TEST_F(ControlTest, TheScriptEngineGetsTheWholeMaskOncePerSetBit)
{
    // Has to come before the control is created; a control made earlier sends no script events.
    FakeScriptEngine* engine = FakeScriptEngine::install();
    Control* control = Control::create();
    ActionTarget target("t", &log);
    control->addTargetForEvents(&target, ActionTarget::firstAction(), Control::TOUCH_DOWN | Control::DRAG_EXIT);
    std::vector<size_t> actionsBefore;
    engine->onEvent = [&](const FakeScriptEngine::Received& r) {
        if (r.kind == kControlEvent) {
            actionsBefore.push_back(log.size());
        }
    };

    // Three of these bits are events and 1024 is not. The engine therefore hears three times, yet
    // the code it gets is the full mask with 1024 still in it. VALUE_CHANGED counts although no
    // native action is registered for it.
    const int mask = Control::TOUCH_DOWN | Control::DRAG_EXIT | Control::VALUE_CHANGED | 1024;
    control->sendActionsForControlEvents(mask);
    std::vector<FakeScriptEngine::Received> controlEvents;
    for (const auto& r : engine->events) {
        if (r.kind == kControlEvent) {
            controlEvents.push_back(r);
        }
    }
    ASSERT_EQ(controlEvents.size(), 3u);
    for (const auto& r : controlEvents) {
        EXPECT_EQ(r.object, static_cast<Ref*>(control));
        EXPECT_EQ(r.code, mask);
    }
    // Each after its own bit's native actions.
    EXPECT_EQ(actionsBefore, (std::vector<size_t>{1, 2, 2}));
}

TEST_F(ControlTest, AControlMadeBeforeTheScriptEngineNeverSendsScriptEvents)
{
    Control* control = Control::create();
    FakeScriptEngine* engine = FakeScriptEngine::install();
    control->sendActionsForControlEvents(Control::TOUCH_DOWN | Control::VALUE_CHANGED);
    for (const auto& r : engine->events) {
        EXPECT_NE(r.kind, kControlEvent);
    }
}

// The answer is about the ancestors alone: a control that is hidden itself still has visible
// parents, and so does one without a parent.
TEST_F(ControlTest, AnyHiddenAncestorHidesTheControl)
{
    struct Case {
        const char* what;
        int hidden; // 0: none; 1: the control itself; 2: the parent; 3: the grandparent
        bool attached;
        bool visibleParents;
    } cases[] = {
        {"no parent", 0, false, true},
        {"all visible", 0, true, true},
        {"itself hidden", 1, true, true},
        {"parent hidden", 2, true, false},
        {"grandparent hidden, parent visible", 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* grandparent = Node::create();
        Node* parent = Node::create();
        grandparent->addChild(parent);
        Control* control = Control::create();
        if (c.attached) {
            parent->addChild(control);
        }
        // Indexed by the hidden column of the table; slot 0 is a filler for rows that hide
        // nothing.
        Node* nodes[] = {nullptr, control, parent, grandparent};
        if (c.hidden) {
            nodes[c.hidden]->setVisible(false);
        }
        EXPECT_EQ(control->hasVisibleParents(), c.visibleParents);
    }
}

// The parent at (4, 6) and the control at (10, 10) put the 20 x 10 box at x 14 to 34 and y 16 to
// 26 of the view. Points on the border and on its corners count as inside, points one unit beyond
// it do not.
TEST_F(ControlTest, ATouchOnTheEdgeOfTheBoundingBoxIsInside)
{
    // The border rows leave no room for rounding, so the touch has to map back to the view
    // exactly.
    flat();
    Node* parent = Node::create();
    parent->setPosition(4, 6);
    scene->addChild(parent);
    Control* control = Control::create();
    control->setContentSize(Size(20, 10));
    control->setPosition(10, 10); // a layer ignores its anchor for its position
    parent->addChild(control);

    struct Case {
        Vec2 at; // in the view
        bool inside;
    } cases[] = {
        {{24, 21}, true},  {{14, 16}, true},  {{34, 26}, true},  {{14, 26}, true},
        {{13, 21}, false}, {{35, 21}, false}, {{24, 15}, false}, {{24, 27}, false},
    };
    Touch finger;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        place(finger, c.at);
        EXPECT_EQ(control->isTouchInside(&finger), c.inside);
    }
    place(finger, Vec2(24, 21));
    // The location is relative to the control's own corner: 24 - 14 = 10 and 21 - 16 = 5.
    EXPECT_EQ(control->getTouchLocation(&finger), Vec2(10, 5));
}

} // namespace
} // namespace fw::test
