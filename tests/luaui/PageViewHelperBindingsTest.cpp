// The page view's timed and untimed page turns and the widget helpers called
// on their class table: searches, UTF-8 cuts, cap insets and the layout
// switch.
#include <string>

#include "UiScriptTest.h"
#include "ui/Helper.h"

namespace fw::test {
namespace {

class PageViewHelperBindingsTest : public UiScriptTest {
protected:
    // Done here and not at the end of the test that switches it off, because TearDown runs even
    // when an assertion has left that test early.
    void TearDown() override
    {
        // The layout switch is process-wide: leave it as a new process has it.
        ui::Helper::changeLayoutSystemActiveState(true);
        UiScriptTest::TearDown();
    }
};

// Three pages of 200 by 100, the list's own duration 1 s.
const char* const kPagesMaker = "local function pages()\n"
                                "  local p = fwui.PageView:create()\n"
                                "  p:setContentSize({ width = 200, height = 100 })\n"
                                "  for i = 1, 3 do p:addPage(fwui.Widget:create()) end\n"
                                "  p:doLayout()\n"
                                "  p:setScrollDuration(1)\n"
                                "  return p\n"
                                "end\n";

TEST_F(PageViewHelperBindingsTest, PageTurnsTakeTheListDurationOrTheirOwn)
{
    // The maker is put in front of the script because its function is local and can be seen only
    // within the same chunk. Each call builds its own page view, so the three scrolls do not
    // disturb one another, and all are then moved on by half a second.
    run(std::string(kPagesMaker) + "untimed = pages():scrollToPage(1)\n"
                                   "timed = pages():scrollToPage(1, 0.5)\n"
                                   "item = pages():scrollToItem(2, 0.5)\n"
                                   "for _, p in ipairs({ untimed, timed, item }) do p:update(0.5) end");
    // After 0.5 s of the list's 1 s the turn is still under way, so x is only required to lie
    // short of -200; the exact place depends on the easing. The turns with their own 0.5 s have
    // arrived, at -1 * 200 and -2 * 200.
    EXPECT_EQ(value("untimed:getInnerContainerPosition().x > -200"), "true");
    EXPECT_EQ(value("timed:getInnerContainerPosition().x"), "-200");
    EXPECT_EQ(value("item:getInnerContainerPosition().x"), "-400");
    // Another half second completes the full second, and the untimed turn lands on the same page
    // as the timed one.
    EXPECT_EQ(value("(function() untimed:update(0.5); return untimed:getInnerContainerPosition().x end)()"), "-200");

    // A page view without pages is enough, since the calls below are refused for their arguments.
    run("p = fwui.PageView:create()");
    struct Case {
        const char* code;
        std::string expected;
    };
    // The duration is optional, and the texts name the smaller count of 1 even where two arguments
    // are accepted. A value of the wrong type ends in the count text too, as in 1 given and 1
    // expected for 'x'.
    const Case cases[] = {
        {"p:scrollToPage(1, 0.5, 1)", wrongCount("fwui.PageView:scrollToPage", 3, 1, " \n")},
        {"p:scrollToPage('x')", wrongCount("fwui.PageView:scrollToPage", 1, 1, " \n")},
        {"p:scrollToPage(1, 'x')", wrongCount("fwui.PageView:scrollToPage", 2, 1, " \n")},
        {"p:scrollToItem()", wrongCount("fwui.PageView:scrollToItem", 0, 1, " \n")},
        {"p:insertPage(fwui.Widget:create())", wrongCount("fwui.PageView:insertPage", 1, 2, " \n")},
        {"p:setIndicatorIndexNodesTexture()", wrongCount("fwui.PageView:setIndicatorIndexNodesTexture", 0, 1, " \n")},
    };
    for (const Case& c : cases) {
        const std::string error = errorOf(std::string("local r = ") + c.code);
        EXPECT_TRUE(endsWith(error, c.expected)) << c.code << "\n  raised: " << error;
    }
}

TEST_F(PageViewHelperBindingsTest, HelpersAnswerOnTheirClassTable)
{
    // The tree is root, mid, leaf, each inside the one before, so finding leaf takes a search two
    // levels deep. Its action tag 7 differs from its tag 3, so a search by the wrong one would
    // miss it. The rectangles are turned into text here, as rect is local to this chunk.
    run("root = fwui.Layout:create()\n"
        "root:setTag(1):setName('root')\n"
        "mid = fwui.Layout:create()\n"
        "mid:setTag(2):setName('mid')\n"
        "leaf = fwui.Button:create()\n"
        "leaf:setTag(3):setName('leaf'):setActionTag(7)\n"
        "root:addChild(mid)\n"
        "mid:addChild(leaf)\n"
        "local function rect(r) return string.format('%g %g %g %g', r.x, r.y, r.width, r.height) end\n"
        "cut = rect(fwui.Helper:restrictCapInsetRect({ x = 10, y = 10, width = 40, height = 40 }, "
        "{ width = 30, height = 60 }))\n"
        "empty = rect(fwui.Helper:restrictCapInsetRect({ x = 10, y = 10, width = 40, height = 40 }, "
        "{ width = 0, height = 0 }))\n"
        "screen = rect(fwui.Helper:convertBoundingBoxToScreen(leaf))");
    // The inset is 40 wide but the texture only 30, so it shrinks to 1 at the middle, 30 / 2 = 15;
    // its height of 40 fits into 60 and stays. A texture without size gives all zeros. In the
    // UTF-8 cases 'a\195\169b' is four bytes but three characters, and start and length count
    // characters: 1, 1 gives the two-byte one whole, and 3 is already past the end. Byte 255
    // cannot occur in UTF-8, so that text gives an empty result.
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"cut", "15 10 1 40"},
        {"empty", "0 0 0 0"},
        // No GL view in this test: nothing to measure against.
        {"screen", "0 0 0 0"},
        {"rawequal(fwui.Helper:seekWidgetByTag(root, 1), root)", "true"},
        {"rawequal(fwui.Helper:seekWidgetByTag(root, 3), leaf)", "true"},
        {"tolua.type(fwui.Helper:seekWidgetByTag(root, 3))", "fwui.Button"},
        {"fwui.Helper:seekWidgetByTag(root, 99)", "nil"},
        {"fwui.Helper:seekWidgetByTag(nil, 1)", "nil"},
        {"rawequal(fwui.Helper:seekWidgetByName(root, 'mid'), mid)", "true"},
        {"rawequal(fwui.Helper:seekActionWidgetByActionTag(root, 7), leaf)", "true"},
        {"fwui.Helper:getSubStringOfUTF8String('a\\195\\169b', 1, 1)", "\xC3\xA9"},
        {"fwui.Helper:getSubStringOfUTF8String('a\\195\\169b', 0, 2)", "a\xC3\xA9"},
        {"fwui.Helper:getSubStringOfUTF8String('a\\195\\169b', 3, 1)", ""},
        {"fwui.Helper:getSubStringOfUTF8String('a\\255b', 0, 1)", ""},
        {"fwui.Helper.new == nil and fwui.Helper.create == nil", "true"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value(c.expression), c.expected) << c.expression;
    }
    // The same struct is used again, but here expected holds the end of an error. The texts are
    // written out in full, with the tail "\n ".
    const Case errors[] = {
        {"fwui.Helper:restrictCapInsetRect({})", "fwui.Helper:restrictCapInsetRect has wrong number of arguments: 1, "
                                                 "was expecting 2\n "},
        {"fwui.Helper:getSubStringOfUTF8String('a', 0)",
         "fwui.Helper:getSubStringOfUTF8String has wrong number of arguments: 2, was expecting 3\n "},
        {"fwui.Helper:doLayout()", "fwui.Helper:doLayout has wrong number of arguments: 0, was expecting 1\n "},
    };
    for (const Case& c : errors) {
        const std::string error = errorOf(std::string("local r = ") + c.expression);
        EXPECT_TRUE(endsWith(error, c.expected)) << c.expression << "\n  raised: " << error;
    }
}

TEST_F(PageViewHelperBindingsTest, DoLayoutFollowsTheLayoutSwitch)
{
    // The child is put back to 0 after its percent is set, so any later change of x must come from
    // doLayout.
    run("parent = fw.Node:create()\n"
        "parent:setContentSize({ width = 200, height = 100 })\n"
        "child = fw.Node:create()\n"
        "parent:addChild(child)\n"
        "c = fwui.LayoutComponent:bindLayoutComponent(child)\n"
        "c:setPositionPercentXEnabled(true)\n"
        "c:setPositionPercentX(0.5)\n"
        "child:setPosition(0, 0)");
    // Both helpers answer their own class table, on and off alike, which is what lets the calls be
    // chained below.
    EXPECT_EQ(value("rawequal(fwui.Helper:changeLayoutSystemActiveState(false), fwui.Helper)"), "true");
    EXPECT_EQ(value("rawequal(fwui.Helper:doLayout(parent), fwui.Helper)"), "true");
    // With the switch off doLayout leaves the child where it was.
    EXPECT_EQ(value("child:getPositionX()"), "0");
    run("fwui.Helper:changeLayoutSystemActiveState(true):doLayout(parent)");
    // Half of the parent's width, 0.5 * 200 = 100. The same call moved nothing before, so the
    // switch alone makes the difference.
    EXPECT_EQ(value("child:getPositionX()"), "100");
}

} // namespace
} // namespace fw::test
