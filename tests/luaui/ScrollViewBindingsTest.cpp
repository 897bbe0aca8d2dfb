// A scroll view built and moved from Lua: its class, what the setters reach,
// the container's geometry coming back, and jumps and scrolls.
#include "2d/core/Director.h"
#include "HeadlessGL.h"
#include "HeadlessGLView.h"
#include "UiScriptTest.h"
#include "ui/scrollviews/ScrollView.h"

namespace fw::test {
namespace {

// Needs no GL context: it reads geometry and flags, and nothing of how the bars look.
class ScrollViewBindingsTest : public UiScriptTest {};

// The bars are drawn pictures: they need a GL context to exist.
class ScrollBarBindingsTest : public UiScriptTest {
protected:
    void SetUp() override
    {
        // A skip returns from here before the base is set up, yet TearDown still runs; it looks at
        // the context to tell the two cases apart.
        if (!gl.open(64, 64)) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << gl.why << ")";
        }
        UiScriptTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The view starts with one reference, held here, and that is given up only once the
        // director has the view.
        auto* view = new HeadlessGLView();
        view->setFrameSize(64, 64);
        Director::getInstance()->setOpenGLView(view);
        view->release();
    }
    void TearDown() override
    {
        if (gl.context) {
            // The base goes first, so that whatever it frees can still reach the GL context, which
            // closes last.
            UiScriptTest::TearDown();
            gl.close();
        }
    }

    HeadlessGL gl;
};

TEST_F(ScrollViewBindingsTest, AScriptBuildsAScrollViewAndMovesItsContainer)
{
    // A 200 x 100 view over a 400 x 300 container leaves 200 to scroll on each axis. Half way is
    // therefore x = -100 and, from the top at 100 - 300 = -200 up to the bottom at 0, y = -100.
    run("v = fwui.ScrollView:create()\n"
        "v:setContentSize({ width = 200, height = 100 })\n"
        "v:setDirection(3)\n"
        "v:setInnerContainerSize({ width = 400, height = 300 })\n"
        "v:setBounceEnabled(true)\n"
        "v:setScrollBarEnabled(true)\n"
        "v:jumpToPercentBothDirection({ x = 50, y = 50 })");
    // The rows run in order on one view, and two of them move it. The jump to the top gives y =
    // -200; the scroll to the bottom is stopped before it has moved anything, so y stays there
    // instead of becoming 0.
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"tolua.type(v)", "fwui.ScrollView"},
        {"tolua.type(v:getInnerContainer())", "fwui.Layout"},
        {"v:getDirection()", "3"},
        {"v:isBounceEnabled()", "true"},
        {"v:isScrollBarEnabled()", "true"},
        {"v:getInnerContainerSize().height", "300"},
        {"v:getInnerContainerPosition().x .. ',' .. v:getInnerContainerPosition().y", "-100,-100"},
        {"(function() v:jumpToTop(); return v:getInnerContainerPosition().y end)()", "-200"},
        {"(function() v:scrollToBottom(0, true); v:stopAutoScroll(); return v:getInnerContainerPosition().y end)()",
         "-200"},
        {"tolua.type(fwui.ScrollView:createInstance())", "fwui.ScrollView"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value(c.expression), c.expected) << c.expression;
    }
    EXPECT_TRUE(endsWith(errorOf("v:scrollToPercentVertical(50)"),
                         wrongCount("fwui.ScrollView:scrollToPercentVertical", 1, 3, " \n")));
}

TEST_F(ScrollBarBindingsTest, ScrollBarSettingsReachOnlyTheBarsTheViewHas)
{
    // Direction 1 is vertical, which gives the view a vertical bar only.
    run("v = fwui.ScrollView:create()\n"
        "v:setContentSize({ width = 200, height = 100 })\n"
        "v:setDirection(1)\n"
        "v:setScrollBarEnabled(true)");
    // Opacity is kept in one byte, so 256 becomes 0 and 300 becomes 44. The last row must stay
    // last because it removes the bars: the 10 then reaches nothing, and the getter answers 255,
    // neither the 10 nor the 44 set earlier.
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"v:setScrollBarOpacity(256):getScrollBarOpacity()", "0"},
        {"v:setScrollBarOpacity(255):getScrollBarOpacity()", "255"},
        {"v:setScrollBarOpacity(300):getScrollBarOpacity()", "44"},
        // A vertical view has no horizontal bar: the setter does nothing.
        {"(function() v:setScrollBarPositionFromCornerForHorizontal({ x = 9, y = 9 }); "
         "local p = v:getScrollBarPositionFromCornerForHorizontal(); return p.x .. ',' .. p.y end)()",
         "0,0"},
        {"v:setScrollBarPositionFromCornerForVertical({ x = 7, y = 8 }):getScrollBarPositionFromCornerForVertical().y",
         "8"},
        {"v:setScrollBarColor({ r = 1, g = 2, b = 3 }):getScrollBarColor().g", "2"},
        {"v:setScrollBarAutoHideTime(0.5):getScrollBarAutoHideTime()", "0.5"},
        {"v:setTouchTotalTimeThreshold(0.25):getTouchTotalTimeThreshold()", "0.25"},
        {"(function() v:setScrollBarEnabled(false); v:setScrollBarOpacity(10); return v:getScrollBarOpacity() end)()",
         "255"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value(c.expression), c.expected) << c.expression;
    }
    // Called with a dot, the function misses the class that a colon would pass. The class is not
    // counted as an argument, so the count comes out as -1.
    EXPECT_TRUE(endsWith(errorOf("fwui.ScrollView.create()"), wrongCount("fwui.ScrollView:create", -1, 0, "\n ")));
    EXPECT_TRUE(endsWith(errorOf("v:scrollToTopLeft(1)"), wrongCount("fwui.ScrollView:scrollToTopLeft", 1, 2, " \n")));
    // Here the count is right and the value is not, which gives the other kind of text.
    EXPECT_TRUE(
        endsWith(errorOf("v:setScrollBarOpacity('x')"), invalidArguments("lua_fw_ui_ScrollView_setScrollBarOpacity")));
}

} // namespace
} // namespace fw::test
