// The widget's enabled, bright and highlighted state and the looks it asks
// its subclass to show; creation and the per-frame hooks.
#include <functional>

#include "UiTestSupport.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"

namespace fw::test {
namespace {

using Style = Widget::BrightStyle;
using WidgetState = UiTest;

// The log is read straight after create, so it holds initialisation alone: the renderer is made
// first, and the normal look is asked for once, after it.
TEST_F(WidgetState, InitSetsUpTheRenderersTheNormalLookAndTheDefaults)
{
    Log log;
    RecordingWidget* w = RecordingWidget::create("w", &log);
    EXPECT_EQ(log, (Log{"w:initRenderer", "w:normal"}));
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(w->isBright());
    EXPECT_EQ(w->getBrightStyle(), Style::NORMAL);
    EXPECT_FALSE(w->isTouchEnabled());
    EXPECT_TRUE(w->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(w->getContentSize(), Size(30, 20)) << "ignoring, it takes the renderer's size";
    EXPECT_EQ(w->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(w->isFocusEnabled());
    EXPECT_TRUE(w->isPropagateTouchEvents());
    EXPECT_EQ(w->getDescription(), "Widget");

    // A widget made by a script's constructor is not initialised: no looks.
    auto* bare = new Widget();
    EXPECT_EQ(bare->getBrightStyle(), Style::NONE);
    EXPECT_FALSE(bare->isIgnoreContentAdaptWithSize());
    // Made with new and not handed to a pool or a parent, so this test owns the single reference
    // and must drop it.
    bare->release();
}

// Each row gets a fresh widget, applies before, empties the log and applies change, so looks lists
// only what the change itself asked for. Style and brightness are checked apart because they move
// apart: disabling shows the disabled look and clears bright, yet the style stays NORMAL.
TEST_F(WidgetState, EachChangeShowsTheLookItCalls)
{
    struct Case {
        const char* what;
        // May be empty; the row then starts from the state create leaves: enabled, bright and
        // NORMAL.
        std::function<void(Widget*)> before;
        std::function<void(Widget*)> change;
        Log looks;
        Style style;
        bool bright;
    } cases[] = {
        {"disable", {}, [](Widget* w) { w->setEnabled(false); }, {"w:disabled"}, Style::NORMAL, false},
        {"enable again even when enabled",
         {},
         [](Widget* w) { w->setEnabled(true); },
         {"w:normal"},
         Style::NORMAL,
         true},
        {"enable from highlighted",
         [](Widget* w) { w->setBrightStyle(Style::HIGHLIGHT); },
         [](Widget* w) { w->setEnabled(true); },
         {"w:normal"},
         Style::NORMAL,
         true},
        {"style none calls nothing", {}, [](Widget* w) { w->setBrightStyle(Style::NONE); }, {}, Style::NONE, true},
        {"same style calls nothing", {}, [](Widget* w) { w->setBrightStyle(Style::NORMAL); }, {}, Style::NORMAL, true},
        {"highlight",
         {},
         [](Widget* w) { w->setBrightStyle(Style::HIGHLIGHT); },
         {"w:pressed"},
         Style::HIGHLIGHT,
         true},
        {"highlighted", {}, [](Widget* w) { w->setHighlighted(true); }, {"w:pressed"}, Style::HIGHLIGHT, true},
        {"highlighted twice",
         [](Widget* w) { w->setHighlighted(true); },
         [](Widget* w) { w->setHighlighted(true); },
         {},
         Style::HIGHLIGHT,
         true},
        {"unhighlighted",
         [](Widget* w) { w->setHighlighted(true); },
         [](Widget* w) { w->setHighlighted(false); },
         {"w:normal"},
         Style::NORMAL,
         true},
        {"highlighted while not bright",
         [](Widget* w) { w->setBright(false); },
         [](Widget* w) { w->setHighlighted(true); },
         {"w:disabled"},
         Style::NORMAL,
         false},
        {"bright again",
         [](Widget* w) { w->setBright(false); },
         [](Widget* w) { w->setBright(true); },
         {"w:normal"},
         Style::NORMAL,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log log;
        RecordingWidget* w = RecordingWidget::create("w", &log);
        // Calling an empty std::function throws, so rows without a preparation skip it.
        if (c.before) {
            c.before(w);
        }
        // For "highlighted twice" the log holds initRenderer, normal and pressed at this point.
        // Clearing it lets the second call prove that it adds nothing.
        log.clear();
        c.change(w);
        EXPECT_EQ(log, c.looks);
        // Highlighting a widget that is not bright repeats the disabled look and keeps NORMAL, so
        // the style alone does not tell which look is showing.
        EXPECT_EQ(w->getBrightStyle(), c.style);
        EXPECT_EQ(w->isBright(), c.bright);
    }
}

using WidgetLook = UiGLTest;

// The lookups are static, so plain function pointers reach them without a widget. Each state must
// wrap the very program cached under the name, and a second call must return the same pointer.
TEST_F(WidgetLook, SubclassesDrawWithTheSharedNormalAndGreyProgramStates)
{
    struct Case {
        GLProgramState* (*lookup)(Texture2D*);
        const char* program;
    } cases[] = {
        {&RecordingWidget::getNormalProgramState, "ShaderPositionTextureColor_noMVP"},
        {&RecordingWidget::getGrayProgramState, "ShaderUIGrayScale"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        GLProgramState* state = c.lookup(nullptr);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->getGLProgram(), GLProgramCache::getInstance()->getGLProgram(c.program));
        EXPECT_EQ(c.lookup(nullptr), state) << "shared";
    }
}

TEST_F(WidgetLook, OnlyAVisibleWidgetFitsItsRenderersBeforeDrawingAndLeavingStopsItsUpdate)
{
    Log log;
    RecordingWidget* w = RecordingWidget::create("w", &log);
    scene->addChild(w);
    // Drops what creation and entering the scene logged, so the next entries belong to one frame.
    log.clear();
    director->mainLoop();
    EXPECT_EQ(log, (Log{"w:adapt"}));

    log.clear();
    w->setVisible(false);
    director->mainLoop();
    EXPECT_TRUE(log.empty());

    // Leaving the scene stops the per-frame update for good: coming back
    // does not start it again.
    w->setVisible(true);
    // Both hooks now run in one frame, update before adapt. This shows that the schedule works
    // before the test takes it away.
    w->scheduleUpdate();
    log.clear();
    director->mainLoop();
    ASSERT_EQ(log, (Log{"w:update", "w:adapt"}));
    // Removal gives up the scene's reference, which may be the last one. This extra reference
    // carries the widget over to the second addChild, and the release after it hands ownership
    // back to the scene.
    w->retain();
    // Passing false skips the cleanup, so the update missing from the last frame is due to leaving
    // the scene.
    w->removeFromParentAndCleanup(false);
    scene->addChild(w);
    w->release();
    log.clear();
    director->mainLoop();
    EXPECT_EQ(log, (Log{"w:adapt"}));
}

} // namespace
} // namespace fw::test
