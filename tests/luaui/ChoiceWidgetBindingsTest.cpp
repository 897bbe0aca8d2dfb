// The slider, the radio buttons and the tab control built and driven from
// Lua: their classes, what the setters reach, and the selection coming back.
#include "UiScriptTest.h"

namespace fw::test {
namespace {

// Builds sliders, radio groups and tab controls wholly from Lua, then checks their state and the
// events they send. The first test reads values back through getters, while the second lets Lua
// listeners append to one shared log and compares the joined text. That comparison covers the
// order of the events as well as their arguments.
class ChoiceWidgetBindingsTest : public UiScriptTest {};

TEST_F(ChoiceWidgetBindingsTest, AScriptBuildsASliderRadioButtonsAndTabs)
{
    // The maximum is lowered first, so setPercent(80) is cut to 50. The header width loses its
    // fraction, 60.9 coming back as 60, and a header index beyond the two tabs gives nil.
    run("s = fwui.Slider:create()\n"
        "s:setMaxPercent(50)\n"
        "s:setPercent(80)\n"
        "g = fwui.RadioButtonGroup:create()\n"
        "a = fwui.RadioButton:create()\n"
        "b = fwui.RadioButton:create()\n"
        "g:addRadioButton(a)\n"
        "g:addRadioButton(b)\n"
        "g:setSelectedButton(b)\n"
        "t = fwui.TabControl:create()\n"
        "t:setHeaderWidth(60.9)\n"
        "t:insertTab(0, fwui.TabHeader:create(), fwui.Layout:create())\n"
        "t:insertTab(1, fwui.TabHeader:create(), fwui.Layout:create())\n"
        "t:setSelectTab(1)\n"
        "t:getTabHeader(1):setTitleText('Items')");
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"tolua.type(s)", "fwui.Slider"},
        {"s:getPercent()", "50"},
        {"tolua.type(g:getRadioButtonByIndex(1))", "fwui.RadioButton"},
        {"g:getSelectedButtonIndex()", "1"},
        {"g:getNumberOfRadioButtons()", "2"},
        {"tostring(a:isSelected()) .. ',' .. tostring(b:isSelected())", "false,true"},
        {"t:getHeaderWidth()", "60"},
        {"t:getSelectedTabIndex()", "1"},
        {"tolua.type(t:getTabContainer(0))", "fwui.Layout"},
        {"t:getTabHeader(1):getTitleText()", "Items"},
        {"t:getTabHeader(1):getIndexInTabControl()", "1"},
        {"tostring(t:getTabHeader(5))", "nil"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value(c.expression), c.expected) << c.expression;
    }
}

TEST_F(ChoiceWidgetBindingsTest, TheListenersHearTheSelection)
{
    // The tab listener is set before the first tab goes in, so that it hears the selection this
    // causes.
    run("log = {}\n"
        "g = fwui.RadioButtonGroup:create()\n"
        "a = fwui.RadioButton:create()\n"
        "b = fwui.RadioButton:create()\n"
        "g:addRadioButton(a)\n"
        "g:addRadioButton(b)\n"
        "a:addEventListener(function(sender, kind) log[#log + 1] = 'a ' .. tolua.type(sender) .. ' ' .. kind end)\n"
        "g:addEventListener(function(button, index, kind)\n"
        "  log[#log + 1] = 'group ' .. tostring(rawequal(button, b)) .. ' ' .. index .. ' ' .. kind\n"
        "end)\n"
        "g:setSelectedButton(1)\n"
        "t = fwui.TabControl:create()\n"
        "t:setTabChangedEventListener(function(index, kind) log[#log + 1] = 'tab ' .. index .. ' ' .. kind end)\n"
        "t:insertTab(0, fwui.TabHeader:create(), fwui.Layout:create())\n"
        "t:setSelectTab(4)\n"
        "s = fwui.Slider:create()\n"
        "s:addEventListener(function(sender, kind) log[#log + 1] = 'slider ' .. tolua.type(sender) .. ' ' .. kind "
        "end)");
    // Selecting index 1 logs a's own event and then the group's, with button b. Inserting the
    // first tab logs index 0, and setSelectTab(4), with only one tab present, logs -1. Nothing
    // moves the slider after its listener is added, so it leaves no entry.
    EXPECT_EQ(value("table.concat(log, ' | ')"), "a fwui.RadioButton 1 | group true 1 0 | tab 0 0 | tab -1 0");
}

} // namespace
} // namespace fw::test
