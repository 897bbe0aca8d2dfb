// A list view and a page view built and driven from Lua: items from a model,
// the margin reaching the layout, the selection, jumps to items, and pages
// with the indicator settings.
#include "UiScriptTest.h"
#include "ui/PageView.h"

namespace fw::test {
namespace {

class ListViewBindingsTest : public UiScriptTest {};

TEST_F(ListViewBindingsTest, AScriptFillsAListFromAModelAndJumpsToAnItem)
{
    run("l = fwui.ListView:create()\n"
        "l:setContentSize({ width = 200, height = 100 })\n"
        "m = fwui.Widget:create()\n"
        "m:setContentSize({ width = 200, height = 40 })\n"
        "l:setItemModel(m)\n"
        "l:setItemsMargin(5)\n"
        "for i = 1, 4 do l:pushBackDefaultItem() end\n"
        "l:insertCustomItem(fwui.Widget:create(), 9)\n"
        "l:setCurSelectedIndex(2)\n"
        "l:doLayout()\n"
        "l:jumpToItem(3, { x = 0.5, y = 0 }, { x = 0.5, y = 0 })");
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"tolua.type(l)", "fwui.ListView"},
        {"tolua.type(l:getItem(0))", "fwui.Widget"},
        {"l:getItem(4)", "nil"},
        {"l:getIndex(l:getItem(3))", "3"},
        {"l:getItemsMargin()", "5"},
        {"l:getCurSelectedIndex()", "2"},
        {"l:getInnerContainerSize().height", "175"},
        {"l:getInnerContainerPosition().y", "0"},
        {"l:getMagneticType()", "0"},
        {"tolua.type(fwui.ListView:createInstance())", "fwui.ListView"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value(c.expression), c.expected) << c.expression;
    }
}

TEST_F(ListViewBindingsTest, AScriptTurnsPagesAndShowsTheIndicator)
{
    run("p = fwui.PageView:create()\n"
        "p:setContentSize({ width = 200, height = 100 })\n"
        "for i = 1, 3 do p:addPage(fwui.Widget:create()) end\n"
        "p:doLayout()\n"
        "p:setCurrentPageIndex(2)\n"
        "p:setIndicatorSpaceBetweenIndexNodes(40)");
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"tolua.type(p)", "fwui.PageView"},
        {"p:getCurrentPageIndex()", "2"},
        {"p:getInnerContainerPosition().x", "-400"},
        // Off: the setter reaches nothing and the getters give the defaults.
        {"p:getIndicatorEnabled()", "false"},
        {"p:getIndicatorSpaceBetweenIndexNodes()", "23"},
        {"p:getIndicatorSelectedIndexColor().b", "255"},
        {"p:getIndicatorPosition().x .. ',' .. p:getIndicatorPosition().y", "100,10"},
        {"p:getAutoScrollStopEpsilon() < 0.0011", "true"},
        {"(function() p:removePageAtIndex(0); return p:getItem(2) end)()", "nil"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value(c.expression), c.expected) << c.expression;
    }
}

} // namespace
} // namespace fw::test
