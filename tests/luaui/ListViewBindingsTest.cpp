// A list view and a page view built and driven from Lua: items from a model,
// the margin reaching the layout, the selection, jumps to items, and pages
// with the indicator settings.
#include "UiScriptTest.h"
#include "ui/scrollviews/PageView.h"

namespace fw::test {
namespace {

class ListViewBindingsTest : public UiScriptTest {};

TEST_F(ListViewBindingsTest, AScriptFillsAListFromAModelAndJumpsToAnItem)
{
    // Four copies of the 40-high model are pushed. The insert at 9 lies beyond the count of 4 and
    // is ignored, so the list stays at four items. doLayout comes before the jump because the
    // jump's target depends on the laid-out height.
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
    // The inner height is four items and three gaps: 4 * 40 + 3 * 5 = 175, so the margin reached
    // the layout and no gap follows the last item. Indices start at 0, so item 3 is the last one;
    // a jump to it with both anchors at the bottom puts the container's y at 0, the lower end of
    // the scroll. getItem(4) is nil because the late insert was dropped.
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
    // The pages are laid out before the page is set, since the offset is worked out from their
    // places. The indicator is never enabled, so the last call has nothing to act on.
    run("p = fwui.PageView:create()\n"
        "p:setContentSize({ width = 200, height = 100 })\n"
        "for i = 1, 3 do p:addPage(fwui.Widget:create()) end\n"
        "p:doLayout()\n"
        "p:setCurrentPageIndex(2)\n"
        "p:setIndicatorSpaceBetweenIndexNodes(40)");
    // Page 2 is the third page, and each is as wide as the view, so x is -2 * 200 = -400. The
    // spacing still reads 23 although 40 was set. The epsilon is compared with a bound because a
    // float printed as text need not match its decimal form. The case that removes a page stands
    // last, as it changes p: two pages are left, at 0 and 1, so index 2 gives nil.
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

TEST_F(ListViewBindingsTest, ItemsComeBackDenseAndIndicesOutsideTheListGiveNothing)
{
    // Three different widget types, so that the returned table shows both the order of the items
    // and that each keeps its own Lua type.
    run("l = fwui.ListView:create()\n"
        "l:setContentSize({ width = 200, height = 100 })\n"
        "l:pushBackCustomItem(fwui.Widget:create())\n"
        "l:pushBackCustomItem(fwui.Button:create())\n"
        "l:pushBackCustomItem(fwui.Layout:create())");
    // The cases share one list and depend on their order. Lua tables start at 1 and list indices
    // at 0, so t[2] must be the same userdata as getItem(1). The inserts at -1 and 4 leave 3
    // items; the one at 3, equal to the count, appends and gives 4. That is why getItem(3) is nil
    // early on and not nil after the two ignored removals.
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"#fwui.ListView:create():getItems()", "0"},
        {"(function() local t = l:getItems(); return #t .. ' ' .. tolua.type(t[1]) .. ' ' .. tolua.type(t[2]) .. "
         "' ' .. tolua.type(t[3]) .. ' ' .. tostring(rawequal(t[2], l:getItem(1))) end)()",
         "3 fwui.Widget fwui.Button fwui.Layout true"},
        {"l:getItem(-1)", "nil"},
        {"l:getItem(3)", "nil"},
        {"l:getIndex(nil)", "-1"},
        {"l:getIndex(fwui.Widget:create())", "-1"},
        // Inserts outside 0 to the count are ignored.
        {"#l:insertCustomItem(fwui.Widget:create(), -1):insertCustomItem(fwui.Widget:create(), 4):getItems()", "3"},
        {"#l:insertCustomItem(fwui.Widget:create(), 3):getItems()", "4"},
        {"l:removeItem(-1):removeItem(99):getItem(3) ~= nil", "true"},
        {"l:scrollToItem(0, { x = 0, y = 0 }, { x = 0, y = 0 }) == l", "true"},
        {"l:scrollToItem(0, { x = 0, y = 0 }, { x = 0, y = 0 }, 0.5) == l", "true"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value(c.expression), c.expected) << c.expression;
    }
    struct Error {
        const char* code;
        std::string expected;
    };
    // scrollToItem has an optional fourth argument, yet its text names 3. A wrong value in its
    // first place ends in the count text too, with 3 and 3, while the push and insert functions
    // have one form and raise invalid arguments for nil. The static create ends in "\n " and the
    // methods in " \n".
    const Error errors[] = {
        {"l:scrollToItem(0, { x = 0, y = 0 })", wrongCount("fwui.ListView:scrollToItem", 2, 3, " \n")},
        {"l:scrollToItem('x', { x = 0, y = 0 }, { x = 0, y = 0 })",
         wrongCount("fwui.ListView:scrollToItem", 3, 3, " \n")},
        {"l:pushBackCustomItem(nil)", invalidArguments("lua_fw_ui_ListView_pushBackCustomItem")},
        {"l:insertCustomItem(nil, 0)", invalidArguments("lua_fw_ui_ListView_insertCustomItem")},
        {"l:getClosestItemToPosition({ x = 0, y = 0 })",
         wrongCount("fwui.ListView:getClosestItemToPosition", 1, 2, " \n")},
        {"fwui.ListView:create(1)", wrongCount("fwui.ListView:create", 1, 0, "\n ")},
    };
    for (const Error& e : errors) {
        const std::string error = errorOf(std::string("local r = ") + e.code);
        EXPECT_TRUE(endsWith(error, e.expected)) << e.code << "\n  raised: " << error;
    }
}

// The renderers are made once: a script's second call keeps the container,
// so the items still scroll with it.
TEST_F(ListViewBindingsTest, InitRendererAgainKeepsTheContainerAndItsItems)
{
    // inner is kept as a global so that later chunks can compare the container by identity, not
    // just by type or size.
    run("l = fwui.ListView:create()\n"
        "l:setContentSize({ width = 200, height = 100 })\n"
        "for i = 1, 3 do local w = fwui.Widget:create() w:setContentSize({ width = 200, height = 60 }) "
        "l:pushBackCustomItem(w) end\n"
        "inner = l:getInnerContainer()");
    lua_getglobal(L(), "l");
    // The userdata gives an untyped pointer; it is taken as a Ref and cast down to the list from
    // there.
    auto* list = static_cast<ui::ListView*>(static_cast<Ref*>(tolua_tousertype(L(), -1, nullptr)));
    lua_pop(L(), 1);
    ASSERT_NE(list, nullptr);
    // The number itself does not matter: a second set of renderers would raise it, so it is
    // compared before and after the call.
    const size_t protectedChildren = list->getProtectedChildren().size();

    EXPECT_EQ(value("l:initRenderer() == l"), "true");
    EXPECT_EQ(list->getProtectedChildren().size(), protectedChildren);
    EXPECT_EQ(value("rawequal(l:getInnerContainer(), inner)"), "true");
    EXPECT_EQ(value("#l:getItems()"), "3");
    // The list could keep its three items while they hung in a dropped container, so the parent of
    // one is checked as well.
    EXPECT_EQ(value("rawequal(l:getItem(2):getParent(), inner)"), "true");
    // A new layout must still measure into the same container: 3 * 60 = 180, with no margin set.
    run("l:doLayout()");
    EXPECT_EQ(value("l:getInnerContainerSize().height"), "180");
    // The refused call carries one argument too many; the count check comes first, so the
    // renderers are not touched.
    const std::string error = errorOf("l:initRenderer(1)");
    EXPECT_TRUE(endsWith(error, wrongCount("fwui.ListView:initRenderer", 1, 0, " \n"))) << error;
}

// The jumps are found in the scroll view's table but run the list's own,
// which lays the items out first.
TEST_F(ListViewBindingsTest, AJumpOnAListLaysItsItemsOutFirst)
{
    // doLayout is left out on purpose: the only call that can lay the items out before the checks
    // is the jump itself. setContentSize answers the widget, which lets it stand inside the push.
    run("l = fwui.ListView:create()\n"
        "l:setContentSize({ width = 200, height = 100 })\n"
        "for i = 1, 3 do l:pushBackCustomItem(fwui.Widget:create():setContentSize({ width = 200, height = 50 })) end\n"
        "l:jumpToTop()");
    // rawget does not follow metatables, so nil here proves that the name is inherited and not set
    // in the list's own table.
    EXPECT_EQ(value("rawget(fwui.ListView, 'jumpToTop') == nil"), "true");
    EXPECT_EQ(value("l:getInnerContainerSize().height"), "150");
    // The top of a 150-high container meets the top of a 100-high view at y = 100 - 150 = -50.
    // Without the layout first there would be no height to scroll over.
    EXPECT_EQ(value("l:getInnerContainerPosition().y"), "-50");
}

} // namespace
} // namespace fw::test
