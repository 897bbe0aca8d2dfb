// A scroll view built and moved from Lua: its class, what the setters reach,
// the container's geometry coming back, and jumps and scrolls.
#include "UiScriptTest.h"
#include "ui/ScrollView.h"

namespace fw::test {
namespace {

class ScrollViewBindingsTest : public UiScriptTest {};

TEST_F(ScrollViewBindingsTest, AScriptBuildsAScrollViewAndMovesItsContainer)
{
    run("v = fwui.ScrollView:create()\n"
        "v:setContentSize({ width = 200, height = 100 })\n"
        "v:setDirection(3)\n"
        "v:setInnerContainerSize({ width = 400, height = 300 })\n"
        "v:setBounceEnabled(true)\n"
        "v:setScrollBarEnabled(true)\n"
        "v:jumpToPercentBothDirection({ x = 50, y = 50 })");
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

} // namespace
} // namespace fw::test
