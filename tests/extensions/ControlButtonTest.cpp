// The control button: its creators, the events of a finger's gesture, the
// zoom while highlighted, the background sized to the title or to a
// preferred size, the per-state looks and their fall-back to NORMAL, and
// the look it draws for each state.
#include <functional>
#include <string>

#include "2d/SpriteFrame.h"
#include "2d/actions/ActionTransform.h"
#include "2d/text/Label.h"
#include "ControlTestSupport.h"
#include "extensions/controls/ControlButton.h"
#include "ui/Scale9Sprite.h"

namespace fw::test {
namespace {

using extension::ControlButton;
using ui::Scale9Sprite;
using Code = EventTouch::EventCode;

// Both points are in the view. The button from shown() is centred on kIn and spans x 12 to 52 and
// y 22 to 42; zoomed by 1.1 it reaches 54 and 43, so kOut stays outside even while the button is
// enlarged.
const Vec2 kIn(32, 32);
const Vec2 kOut(60, 60);

// A nine-slice background of one opaque colour.
Scale9Sprite* solidBackground(const Color4B& color)
{
    return Scale9Sprite::createWithSpriteFrame(
        SpriteFrame::createWithTexture(solidTexture(8, 8, color), Rect(0, 0, 8, 8)));
}

// What the recording target logs for these events, in order.
Log sent(std::initializer_list<int> events)
{
    Log out;
    for (int event : events) {
        // The text must match what the fixture's target writes: "t" is the name it is given there,
        // "first" the action that shown() registers, and the number is the event's value.
        out.push_back("t.first:" + std::to_string(event));
    }
    return out;
}

class ControlButtonTest : public ControlSceneTest {
protected:
    // A 40 x 20 button in the middle of the view, every event recorded.
    ControlButton* shown(ControlButton* button)
    {
        // A preferred size turns off the fitting to the title, so the touch area is the same 40 x
        // 20 whatever text or font a test uses.
        button->setPreferredSize(Size(40, 20));
        button->setPosition(32, 32);
        scene->addChild(button);
        // Registered last, so the recording starts once the button is set up and in the scene.
        button->addTargetForEvents(&target, ActionTarget::firstAction(), 0x1FF);
        return button;
    }
    // Runs frames until the zoom (0.05 s) has surely ended.
    void settle() { frames(6); }

    // Declared before the target, which takes its address: members are built in this order and
    // destroyed in reverse, so the log outlives its writer.
    Log log;
    ActionTarget target{"t", &log};
};

TEST_F(ControlButtonTest, CreatorsChooseTheTitleFontAndTheSizing)
{
    struct Case {
        const char* what;
        // Wrapping each creator in a function delays the call to the loop, so one table can hold
        // different overloads and each button is made under its own trace.
        std::function<ControlButton*()> create;
        const char* font;
        float size;
        const char* title;
        bool adjust;
    } cases[] = {
        {"bare", [] { return ControlButton::create(); }, "Helvetica", 12, "", true},
        {"background", [] { return ControlButton::create(Scale9Sprite::create()); }, "Arial", 30, "", false},
        {"title", [] { return ControlButton::create("Go", "Arial", 20); }, "Arial", 20, "Go", true},
        {"label and background",
         [] { return ControlButton::create(Label::createWithSystemFont("Hi", "Arial", 14), Scale9Sprite::create()); },
         "Arial", 14, "Hi", true},
        {"label and fixed background",
         [] {
             return ControlButton::create(Label::createWithSystemFont("Hi", "Arial", 14), Scale9Sprite::create(),
                                          false);
         },
         "Arial", 14, "Hi", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlButton* button = c.create();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getTitleTTFForState(Control::NORMAL), c.font);
        EXPECT_EQ(button->getTitleTTFSizeForState(Control::NORMAL), c.size);
        EXPECT_EQ(button->getCurrentTitle(), c.title);
        EXPECT_EQ(button->doesAdjustBackgroundImage(), c.adjust);
        // From here on the checks do not depend on the case: all five creators must agree on these
        // defaults.
        EXPECT_TRUE(button->isEnabled());
        EXPECT_TRUE(button->getZoomOnTouchDown());
        EXPECT_FLOAT_EQ(button->getScaleRatio(), 1.1f);
        // The margins count on both sides, so a fitted background is 16 wider and 4 higher than
        // its title. The size tests below rely on this.
        EXPECT_EQ(button->getHorizontalOrigin(), 8);
        EXPECT_EQ(button->getVerticalMargin(), 2);
        EXPECT_EQ(button->getAnchorPoint(), Vec2(0.5f, 0.5f));
        EXPECT_FALSE(button->isIgnoreAnchorPointForPosition());
        EXPECT_EQ(button->getTitleLabel(), button->getTitleLabelForState(Control::NORMAL));
        EXPECT_TRUE(button->getTitleLabel()->isVisible());
    }
}

TEST_F(ControlButtonTest, ATitleNodeThatIsNoLabelHasNoText)
{
    Node* plain = Node::create();
    plain->setContentSize(Size(10, 6));
    ControlButton* button = ControlButton::create(plain, Scale9Sprite::create());
    EXPECT_EQ(button->getCurrentTitle(), "");
    EXPECT_EQ(button->getTitleLabel(), plain);
    EXPECT_EQ(button->getTitleTTFForState(Control::NORMAL), "");
    EXPECT_EQ(button->getTitleTTFSizeForState(Control::NORMAL), 0.0f);
    // The plain node is measured like a label: 10 + 2 * 8 = 26 wide and 6 + 2 * 2 = 10 high.
    EXPECT_TRUE(near(button->getContentSize(), Size(26, 10)));

    // Without a title node or a background there is nothing to lay out.
    ControlButton* bare = ControlButton::create(nullptr, nullptr);
    ASSERT_NE(bare, nullptr);
    // Both this call and the next one lay the button out again, so they have to cope with a null
    // title and a null background.
    bare->setHighlighted(true);
    bare->setPreferredSize(Size(10, 10));
    EXPECT_EQ(bare->getTitleLabel(), nullptr);
    EXPECT_EQ(bare->getBackgroundSprite(), nullptr);
    EXPECT_TRUE(near(bare->getContentSize(), Size::ZERO));
    // setHighlighted started a zoom, which cannot run out on a button outside the scene and would
    // keep it alive. Stopping it lets the button go.
    bare->stopAllActions();
}

TEST_F(ControlButtonTest, AGestureSendsTheTouchEvents)
{
    struct Case {
        const char* what;
        std::function<void(ControlButton*)> prepare;
        std::vector<Step> steps;
        // The events depend on the side of the edge before and after a move. Crossing sends
        // DRAG_EXIT or DRAG_ENTER; staying on one side sends DRAG_INSIDE or DRAG_OUTSIDE. In
        // "leave and return" the three moves go out, in and stay in, giving exit, enter and
        // inside. A selected button sends nothing for moves, and a finger that began outside is
        // ignored to its end.
        Log expected;
    } cases[] = {
        {"tap",
         nullptr,
         {{Code::BEGAN, kIn}, {Code::ENDED, kIn}},
         sent({Control::TOUCH_DOWN, Control::TOUCH_UP_INSIDE})},
        {"leave and return",
         nullptr,
         {{Code::BEGAN, kIn}, {Code::MOVED, kOut}, {Code::MOVED, kIn}, {Code::MOVED, kIn}, {Code::ENDED, kIn}},
         sent({Control::TOUCH_DOWN, Control::DRAG_EXIT, Control::DRAG_ENTER, Control::DRAG_INSIDE,
               Control::TOUCH_UP_INSIDE})},
        {"end outside",
         nullptr,
         {{Code::BEGAN, kIn}, {Code::MOVED, kOut}, {Code::MOVED, kOut}, {Code::ENDED, kOut}},
         sent({Control::TOUCH_DOWN, Control::DRAG_EXIT, Control::DRAG_OUTSIDE, Control::TOUCH_UP_OUTSIDE})},
        {"cancelled",
         nullptr,
         {{Code::BEGAN, kIn}, {Code::CANCELLED, kIn}},
         sent({Control::TOUCH_DOWN, Control::TOUCH_CANCEL})},
        {"begun outside", nullptr, {{Code::BEGAN, kOut}, {Code::MOVED, kIn}, {Code::ENDED, kIn}}, {}},
        {"disabled", [](ControlButton* b) { b->setEnabled(false); }, {{Code::BEGAN, kIn}, {Code::ENDED, kIn}}, {}},
        {"hidden", [](ControlButton* b) { b->setVisible(false); }, {{Code::BEGAN, kIn}, {Code::ENDED, kIn}}, {}},
        {"in a hidden parent",
         [](ControlButton* b) {
             Node* parent = Node::create();
             parent->setVisible(false);
             b->getParent()->addChild(parent);
             // Removing the button gives up its old parent's reference. The extra one keeps it
             // alive until the new parent holds it, and is then released.
             b->retain();
             b->removeFromParent();
             parent->addChild(b);
             b->release();
         },
         {{Code::BEGAN, kIn}, {Code::ENDED, kIn}},
         {}},
        {"selected: moves do nothing",
         [](ControlButton* b) { b->setSelected(true); },
         {{Code::BEGAN, kIn}, {Code::MOVED, kOut}, {Code::MOVED, kIn}, {Code::ENDED, kIn}},
         sent({Control::TOUCH_DOWN, Control::TOUCH_UP_INSIDE})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlButton* button = shown(ControlButton::create("Go", "Arial", 12));
        // A null entry in the table becomes an empty function, and calling that would throw.
        if (c.prepare) {
            c.prepare(button);
        }
        // Drops whatever the preparation may have logged, so the comparison covers the gesture
        // alone.
        log.clear();
        gesture(c.steps);
        EXPECT_EQ(log, c.expected);
        // However the gesture ended, and even if it was never accepted, no pressed state may
        // remain.
        EXPECT_FALSE(button->isPushed());
        EXPECT_FALSE(button->isHighlighted());
        // The next case places its button at the same spot, so this one must leave the scene first
        // or it could take the touches.
        button->removeFromParent();
        drainPool();
    }
}

TEST_F(ControlButtonTest, HighlightingZoomsToTheRatioAndBack)
{
    ControlButton* button = shown(ControlButton::create("Go", "Arial", 12));
    Touch finger;
    touch(finger, Code::BEGAN, kIn);
    EXPECT_TRUE(button->isPushed());
    EXPECT_EQ(button->getState(), Control::HIGHLIGHTED);
    // The tag is how the running zoom is found. The cast also checks that it is a scaling action,
    // whose duration can then be read.
    auto* zoom = dynamic_cast<ScaleTo*>(button->getActionByTag(ControlButton::kZoomActionTag));
    ASSERT_NE(zoom, nullptr);
    EXPECT_FLOAT_EQ(zoom->getDuration(), 0.05f);
    settle();
    EXPECT_FLOAT_EQ(button->getScale(), 1.1f);
    // A finished action is taken off its node, so a null here means the zoom has ended and not
    // merely reached its size.
    EXPECT_EQ(button->getActionByTag(ControlButton::kZoomActionTag), nullptr);

    touch(finger, Code::ENDED, kIn);
    EXPECT_EQ(button->getState(), Control::NORMAL);
    // Letting go starts a second zoom under the same tag, back to the scale of 1.
    ASSERT_NE(button->getActionByTag(ControlButton::kZoomActionTag), nullptr);
    settle();
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);

    // A selected button zooms back even when highlighted.
    button->setSelected(true);
    button->setHighlighted(true);
    settle();
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
}

TEST_F(ControlButtonTest, WithZoomOffTheScaleNeverChanges)
{
    ControlButton* button = shown(ControlButton::create("Go", "Arial", 12));
    button->setZoomOnTouchDown(false);
    Touch finger;
    touch(finger, Code::BEGAN, kIn);
    EXPECT_TRUE(button->isHighlighted());
    // With zooming off no action is started at all, so there is not even one that leaves the scale
    // as it is.
    EXPECT_EQ(button->getActionByTag(ControlButton::kZoomActionTag), nullptr);
    settle();
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    touch(finger, Code::ENDED, kIn);
    settle();
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    // The switch affects the scale alone; the touch events are sent as before.
    EXPECT_EQ(log, sent({Control::TOUCH_DOWN, Control::TOUCH_UP_INSIDE}));
}

TEST_F(ControlButtonTest, AdjustingSizesTheBackgroundToTheTitlePlusMargins)
{
    ControlButton* button = ControlButton::create("Wide title", "Arial", 16);
    // The size of the text depends on the platform's font, so the expected sizes are worked out
    // from the measured title instead of being fixed numbers.
    const Size title = button->getTitleLabel()->getBoundingBox().size;
    ASSERT_GT(title.width, 0);
    ASSERT_GT(title.height, 0);
    EXPECT_TRUE(near(button->getBackgroundSprite()->getContentSize(), Size(title.width + 16, title.height + 4)));
    EXPECT_TRUE(near(button->getContentSize(), Size(title.width + 16, title.height + 4)));
    // The title and the background sit in the middle.
    const Vec2 middle(button->getContentSize().width / 2, button->getContentSize().height / 2);
    // Children are placed in the button's own coordinates, so the middle is half its content size,
    // wherever the button itself stands.
    EXPECT_EQ(button->getTitleLabel()->getPosition(), middle);
    EXPECT_EQ(button->getBackgroundSprite()->getPosition(), middle);

    button->setMargins(3, 5);
    // The new margins take effect at once, again on both sides: 2 * 3 = 6 in width and 2 * 5 = 10
    // in height.
    EXPECT_TRUE(near(button->getBackgroundSprite()->getContentSize(), Size(title.width + 6, title.height + 10)));
}

TEST_F(ControlButtonTest, APreferredSizeTurnsAdjustingOffAndReachesEveryBackground)
{
    ControlButton* button = ControlButton::create("Go", "Arial", 12);
    Scale9Sprite* normal = button->getBackgroundSprite();
    Scale9Sprite* pressed = solidBackground(Color4B::BLUE);
    button->setBackgroundSpriteForState(pressed, Control::HIGHLIGHTED);

    button->setPreferredSize(Size(50, 30));
    EXPECT_FALSE(button->doesAdjustBackgroundImage());
    EXPECT_TRUE(near(normal->getContentSize(), Size(50, 30)));
    // This background is hidden, as the button is in the NORMAL state. It must be resized all the
    // same, or the button would change size when pressed.
    EXPECT_TRUE(near(pressed->getContentSize(), Size(50, 30)));
    EXPECT_TRUE(near(button->getContentSize(), Size(50, 30)));

    // A background set after the preferred size has to take that size on as it is added. It
    // becomes a child at once, but stays hidden until its state is the current one.
    Scale9Sprite* later = solidBackground(Color4B::GREEN);
    button->setBackgroundSpriteForState(later, Control::DISABLED);
    EXPECT_TRUE(near(later->getContentSize(), Size(50, 30)));
    EXPECT_FALSE(later->isVisible());
    EXPECT_EQ(later->getParent(), button);

    // A zero size withdraws the preference: fitting is on again and the background returns to the
    // title plus the default margins.
    button->setPreferredSize(Size::ZERO);
    EXPECT_TRUE(button->doesAdjustBackgroundImage());
    const Size title = button->getTitleLabel()->getBoundingBox().size;
    EXPECT_TRUE(near(normal->getContentSize(), Size(title.width + 16, title.height + 4)));
}

TEST_F(ControlButtonTest, AStateWithoutItsOwnLookShowsNormals)
{
    ControlButton* button = ControlButton::create("Go", "Arial", 12);
    // Off the scene a zoom would never run out and keep the button alive.
    button->setZoomOnTouchDown(false);
    button->setTitleColorForState(Color3B(10, 20, 30), Control::NORMAL);
    Node* normalLabel = button->getTitleLabel();
    Scale9Sprite* normalBackground = button->getBackgroundSprite();
    // 99 is a state for which nothing was set, so it must fall back in the same way as the two
    // named ones.
    for (Control::State state : {Control::HIGHLIGHTED, Control::DISABLED, static_cast<Control::State>(99)}) {
        EXPECT_EQ(button->getTitleForState(state), "Go");
        EXPECT_EQ(button->getTitleColorForState(state), Color3B(10, 20, 30));
        EXPECT_EQ(button->getTitleLabelForState(state), normalLabel);
        EXPECT_EQ(button->getBackgroundSpriteForState(state), normalBackground);
    }
    // The first half asks for states by argument. From here the button really is in HIGHLIGHTED,
    // and the getters for the current look must fall back too.
    button->setHighlighted(true);
    EXPECT_EQ(button->getCurrentTitle(), "Go");
    EXPECT_EQ(button->getCurrentTitleColor(), Color3B(10, 20, 30));
    EXPECT_EQ(button->getTitleLabel(), normalLabel);
    EXPECT_EQ(button->getBackgroundSprite(), normalBackground);

    // Its own title shows while it lasts; an empty one falls back again.
    button->setTitleForState("Pressed", Control::HIGHLIGHTED);
    EXPECT_EQ(button->getCurrentTitle(), "Pressed");
    // HIGHLIGHTED has a title but no label of its own, so its text is written into NORMAL's label.
    // When the title goes, the old text has to be written back.
    EXPECT_EQ(dynamic_cast<Label*>(normalLabel)->getString(), "Pressed");
    button->setTitleForState("", Control::HIGHLIGHTED);
    EXPECT_EQ(button->getCurrentTitle(), "Go");
    EXPECT_EQ(dynamic_cast<Label*>(normalLabel)->getString(), "Go");
}

TEST_F(ControlButtonTest, OnlyTheCurrentStatesLabelAndBackgroundShow)
{
    ControlButton* button = ControlButton::create("Go", "Arial", 12);
    button->setZoomOnTouchDown(false);
    Node* normalLabel = button->getTitleLabel();
    Label* pressedLabel = Label::createWithSystemFont("Down", "Arial", 12);
    Scale9Sprite* normalBackground = button->getBackgroundSprite();
    Scale9Sprite* pressedBackground = solidBackground(Color4B::BLUE);
    button->setTitleLabelForState(pressedLabel, Control::HIGHLIGHTED);
    button->setBackgroundSpriteForState(pressedBackground, Control::HIGHLIGHTED);
    // The label's higher order puts the title in front of the background, in whatever order the
    // two were added.
    EXPECT_EQ(pressedLabel->getLocalZOrder(), 1);
    EXPECT_EQ(pressedBackground->getLocalZOrder(), 0);

    // The rows run in order on one button: the first enters HIGHLIGHTED, the second returns to
    // NORMAL, so showing and hiding are checked in both directions.
    struct Case {
        bool highlighted;
        Node* label;
        Node* background;
        Node* hiddenLabel;
        Node* hiddenBackground;
    } cases[] = {
        {true, pressedLabel, pressedBackground, normalLabel, normalBackground},
        {false, normalLabel, normalBackground, pressedLabel, pressedBackground},
    };
    for (const Case& c : cases) {
        button->setHighlighted(c.highlighted);
        EXPECT_EQ(button->getTitleLabel(), c.label);
        EXPECT_EQ(button->getBackgroundSprite(), c.background);
        EXPECT_TRUE(c.label->isVisible());
        EXPECT_TRUE(c.background->isVisible());
        EXPECT_FALSE(c.hiddenLabel->isVisible());
        EXPECT_FALSE(c.hiddenBackground->isVisible());
    }

    // A state's own label set again stays; a new one replaces it as a child.
    button->setTitleLabelForState(pressedLabel, Control::HIGHLIGHTED);
    // Replacing a label removes the old one from the button. When old and new are the same node,
    // it must not end up without a parent.
    EXPECT_EQ(pressedLabel->getParent(), button);
    Label* another = Label::createWithSystemFont("Again", "Arial", 12);
    button->setTitleLabelForState(another, Control::HIGHLIGHTED);
    // The replaced label leaves the button altogether and is not just hidden, so a state does not
    // gather old labels.
    EXPECT_EQ(pressedLabel->getParent(), nullptr);
    EXPECT_EQ(another->getParent(), button);
}

TEST_F(ControlButtonTest, ADisabledButtonUnhighlightsOnTheNextMoveAndStillEnds)
{
    // Both ways to finish a touch are tried, as each sends its own closing event.
    for (Code end : {Code::ENDED, Code::CANCELLED}) {
        ControlButton* button = shown(ControlButton::create("Go", "Arial", 12));
        log.clear();
        Touch finger;
        touch(finger, Code::BEGAN, kIn);
        button->setEnabled(false);
        // Disabling changes the state but leaves the highlight flag set, so the two disagree until
        // the next move.
        EXPECT_EQ(button->getState(), Control::DISABLED);
        EXPECT_TRUE(button->isHighlighted());
        touch(finger, Code::MOVED, kIn);
        EXPECT_FALSE(button->isHighlighted());
        // Clearing the highlight also sets the state to NORMAL while the button is still disabled.
        // Code that needs to know whether it can be used must therefore ask isEnabled, not
        // getState.
        EXPECT_EQ(button->getState(), Control::NORMAL);
        EXPECT_FALSE(button->isEnabled());
        touch(finger, end, kIn);
        // The move sent no drag event, but the end is still reported, so a target that saw
        // TOUCH_DOWN also gets its counterpart.
        EXPECT_EQ(log,
                  sent({Control::TOUCH_DOWN, end == Code::ENDED ? Control::TOUCH_UP_INSIDE : Control::TOUCH_CANCEL}));
        button->removeFromParent();
    }
}

TEST_F(ControlButtonTest, ColourAndOpacityReachHiddenLooksToo)
{
    ControlButton* button = ControlButton::create("Go", "Arial", 12);
    Label* pressedLabel = Label::createWithSystemFont("Down", "Arial", 12);
    Scale9Sprite* pressedBackground = solidBackground(Color4B::BLUE);
    button->setTitleLabelForState(pressedLabel, Control::HIGHLIGHTED);
    button->setBackgroundSpriteForState(pressedBackground, Control::HIGHLIGHTED);
    // The button is in NORMAL here, so the two pressed looks are hidden while the values are set.
    // They must take them on now, or they would show the old ones when pressed.
    button->setOpacity(100);
    button->setColor(Color3B(200, 100, 50));
    // The casts give the list a single element type, which a loop over braces needs; Label and
    // Scale9Sprite pointers could not be mixed.
    for (Node* node : {static_cast<Node*>(pressedLabel), static_cast<Node*>(pressedBackground),
                       static_cast<Node*>(button->getBackgroundSprite())}) {
        EXPECT_EQ(node->getOpacity(), 100);
        EXPECT_EQ(node->getColor(), Color3B(200, 100, 50));
    }
}

TEST_F(ControlButtonTest, ItDrawsTheBackgroundOfItsCurrentState)
{
    ControlButton* button =
        ControlButton::create(Label::createWithSystemFont("", "Arial", 12), solidBackground(Color4B(255, 0, 0, 255)));
    button->setBackgroundSpriteForState(solidBackground(Color4B(0, 0, 255, 255)), Control::HIGHLIGHTED);
    // A zoom of 1.1 would make the pressed button 44 x 22 and move its edges by up to 2 points,
    // too close to the points read below.
    button->setZoomOnTouchDown(false);
    shown(button);
    frames();
    // The button spans x 12 to 52 and y 22 to 42.
    EXPECT_TRUE(about(at(14, 24), Pixel{255, 0, 0, 255}));
    EXPECT_TRUE(about(at(50, 40), Pixel{255, 0, 0, 255}));
    EXPECT_TRUE(about(at(10, 24), Pixel{0, 0, 0, 255}));
    EXPECT_TRUE(about(at(14, 44), Pixel{0, 0, 0, 255}));

    Touch finger;
    touch(finger, Code::BEGAN, kIn);
    // The touch changes the state at once, but the picture changes when frames are drawn, so they
    // must run before a pixel is read.
    frames();
    EXPECT_TRUE(about(at(14, 24), Pixel{0, 0, 255, 255}));
    touch(finger, Code::ENDED, kIn);
    frames();
    EXPECT_TRUE(about(at(14, 24), Pixel{255, 0, 0, 255}));
}

} // namespace
} // namespace fw::test
