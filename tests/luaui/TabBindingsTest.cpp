// The tab control and its headers driven from Lua: the header creators'
// forms, selection by header, index or nil, the header geometry and the
// texts of wrong counts and values.
#include <string>

#include "PictureFileTest.h"
#include "UiScriptTest.h"

namespace fw::test {
namespace {

// Every test starts with a control of two tabs, `a` at 0 and `b` at 1, and a third header,
// `loose`, that belongs to no control.
class TabBindingsTest : public UiScriptTest {
protected:
    void SetUp() override
    {
        UiScriptTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The second insert uses an index equal to the number of tabs, which appends.
        run("t = fwui.TabControl:create()\n"
            "a = fwui.TabHeader:create()\n"
            "b = fwui.TabHeader:create()\n"
            "loose = fwui.TabHeader:create()\n"
            "t:insertTab(0, a, fwui.Layout:create())\n"
            "t:insertTab(1, b, fwui.Layout:create())");
    }
};

TEST_F(TabBindingsTest, SelectionTakesAHeaderAnIndexOrNil)
{
    // The rows run in order on one control, and each expected index differs from the one before,
    // so a call that did nothing would fail. Nil, -1 and index 2, which is past the last tab, all
    // clear the selection and give -1.
    struct Case {
        const char* code;
        const char* selected;
    } cases[] = {
        {"t:setSelectTab(b)", "1"},   {"t:setSelectTab(0)", "0"},  {"t:setSelectTab(nil)", "-1"},
        {"t:setSelectTab(1)", "1"},   {"t:setSelectTab(2)", "-1"}, {"t:setSelectTab(a)", "0"},
        {"t:setSelectTab(-1)", "-1"},
    };
    for (const Case& c : cases) {
        run(c.code);
        EXPECT_EQ(value("t:getSelectedTabIndex()"), c.selected) << c.code;
    }
}

TEST_F(TabBindingsTest, TabsAreFoundByIndexAndHeader)
{
    // The width and height lose their fractions, 40.7 becoming 40 and 22.9 becoming 22, while the
    // zoom keeps its own. Index 9 is past the end, so `loose` is not inserted; the count and its
    // own index show this below.
    run("t:setHeaderWidth(40.7)\nt:setHeaderHeight(22.9)\nt:setHeaderSelectedZoom(0.25)\n"
        "t:setHeaderDockPlace(2)\nt:ignoreHeadersTextureSize(true)\n"
        "t:insertTab(9, loose, fwui.Layout:create())\n"
        "a:setTitleText('One'):setTitleColor({r = 1, g = 2, b = 3, a = 4}):setTitleFontSize(18)");
    // Looking up a tab outside the range, on either side, gives nil rather than an error; a header
    // that is not in the control has index -1. rawequal checks that the same Lua object comes
    // back, not a second wrapper of it.
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"t:getHeaderWidth()", "40"},
        {"t:getHeaderHeight()", "22"},
        {"t:getHeaderSelectedZoom()", "0.25"},
        {"t:getHeaderDockPlace()", "2"},
        {"t:isIgnoreHeadersTextureSize()", "true"},
        {"t:getTabCount()", "2"},
        {"rawequal(t:getTabHeader(1), b)", "true"},
        {"tostring(t:getTabHeader(2))", "nil"},
        {"tostring(t:getTabContainer(2))", "nil"},
        {"tostring(t:getTabHeader(-1))", "nil"},
        {"tolua.type(t:getTabContainer(0))", "fwui.Layout"},
        {"t:indexOfTabHeader(b)", "1"},
        {"t:indexOfTabHeader(loose)", "-1"},
        {"loose:getIndexInTabControl()", "-1"},
        {"b:getIndexInTabControl()", "1"},
        {"a:getTitleText()", "One"},
        {"tolua.type(a:getTitleRenderer())", "fw.Label"},
        {"a:getTitleRenderer():getString()", "One"},
        {"a:getTitleColor().b .. ' ' .. a:getTitleColor().a", "3 4"},
        {"a:getTitleFontSize()", "18"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value(c.expression), c.expected) << c.expression;
    }
    // Removing tab 0 moves `b` from index 1 to 0; index 5 names no tab and changes nothing.
    run("t:removeTab(0)\nt:removeTab(5)");
    EXPECT_EQ(value("t:getTabCount() .. ' ' .. b:getIndexInTabControl()"), "1 0");
}

TEST_F(TabBindingsTest, WrongCountsAndWrongValuesRaiseTheirTexts)
{
    struct Case {
        const char* code;
        std::string expected;
    };
    // When no overload fits, the count text is raised even if the count is a legal one:
    // create('a', {}, 'c') has three arguments, as a valid call may, but a table in place of a
    // file name. The inserts at 2 use an index that would append, so what is refused is the nil or
    // the swapped arguments.
    const Case cases[] = {
        {"fwui.TabHeader:create('a', 'b', 'c', 'd', 'e')", wrongCount("fwui.TabHeader:create", 5, 6, "")},
        {"fwui.TabHeader:create('a', {}, 'c')", wrongCount("fwui.TabHeader:create", 3, 6, "")},
        {"fwui.TabControl:create(1)", wrongCount("fwui.TabControl:create", 1, 0, "\n ")},
        {"t:setSelectTab({})", wrongCount("fwui.TabControl:setSelectTab", 1, 1, " \n")},
        {"t:setSelectTab()", wrongCount("fwui.TabControl:setSelectTab", 0, 1, " \n")},
        {"t:insertTab(2, nil, fwui.Layout:create())", invalidArguments("lua_fw_ui_TabControl_insertTab")},
        {"t:insertTab(2, loose, nil)", invalidArguments("lua_fw_ui_TabControl_insertTab")},
        {"t:insertTab(loose, 2, fwui.Layout:create())", invalidArguments("lua_fw_ui_TabControl_insertTab")},
        {"t:setHeaderWidth('wide')", invalidArguments("lua_fw_ui_TabControl_setHeaderWidth")},
        {"a:setTitleColor(3)", invalidArguments("lua_fw_ui_TabHeader_setTitleColor")},
    };
    for (const Case& c : cases) {
        // The prefix turns each expression into a statement that Lua can run.
        const std::string error = errorOf(std::string("local r = ") + c.code);
        EXPECT_TRUE(endsWith(error, c.expected)) << c.code << "\n  raised: " << error;
    }
    // The refused inserts added no tab.
    EXPECT_EQ(value("t:getTabCount()"), "2");
}

// The base supplies the GL context and the picture `pic`, from which these headers are made.
class MadeTabHeaderBindingsTest : public PictureFileTest {};

TEST_F(MadeTabHeaderBindingsTest, HeaderImagesAreFilesUnlessTheTypeSaysOtherwise)
{
    // The short form gives a title, a background and a cross. The long one gives five pictures and
    // then their type, 0.
    run("three = fwui.TabHeader:create('Tab', pic, pic)\n"
        "six = fwui.TabHeader:create('Six', pic, pic, pic, pic, pic, 0)");
    // Type 0 marks a picture file, and `three` gets it without asking. Paths are compared inside
    // Lua because the folder's name is only known at run time.
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"tolua.type(three)", "fwui.TabHeader"},
        {"three:getTitleText()", "Tab"},
        {"three:getBackNormalFile().type", "0"},
        {"three:getBackNormalFile().file == pic", "true"},
        {"three:getCrossNormalFile().file == pic", "true"},
        {"six:getBackDisabledFile().file == pic", "true"},
        {"six:getBackDisabledFile().type", "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value(c.expression), c.expected) << c.expression;
    }
}

} // namespace
} // namespace fw::test
