// The button, the check box and the radio buttons driven from Lua: their
// creators' forms, the texts of wrong counts and values, the records and
// sprites coming back, and the group's selection by index or by button.
#include <string>

#include "UiScriptTest.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "ui/widgets/Button.h"

namespace fw::test {
namespace {

// Drives buttons, check boxes, radio buttons and their group from Lua, checking both the messages
// for bad calls and the state left by good ones. Scripts store the widgets in Lua globals, and
// later expressions read or change those same widgets. Rows of a table can therefore depend on
// earlier rows, and their order has to be kept. Many setters give back their widget, which lets an
// expression set a value and read it in one chain.
class ButtonBindingsTest : public UiScriptTest {};

TEST_F(ButtonBindingsTest, WrongCountsAndWrongValuesRaiseTheirTexts)
{
    // One widget of each kind is enough for the method rows, since those calls are expected to
    // raise instead of changing anything the table looks at later.
    run("b = fwui.Button:create()\ng = fwui.RadioButtonGroup:create()\nc = fwui.CheckBox:create()");
    struct Case {
        const char* code;
        std::string expected;
    };
    // The ending depends on the kind of call: createInstance() and the group's create() end in "\n
    // ", while methods and new() end in " \n". The two counts can be equal, as in
    // setSelectedButton('x'), where one argument is right but its type is not. Although c is a
    // check box, its messages name AbstractCheckButton for init() and loadTextures(), so the class
    // in the text is not always that of the object.
    const Case cases[] = {
        // Creators of several forms end without a line break.
        {"fwui.Button:create('a', 'b', 'c', 0, 1)", wrongCount("fwui.Button:create", 5, 0, "")},
        {"fwui.Button:create({})", wrongCount("fwui.Button:create", 1, 0, "")},
        {"fwui.CheckBox:create('a')", wrongCount("fwui.CheckBox:create", 1, 2, "")},
        {"fwui.CheckBox:create('a', 'b', 'c', 'd')", wrongCount("fwui.CheckBox:create", 4, 2, "")},
        {"fwui.RadioButton:create('a', 'b', 'c', 'd')", wrongCount("fwui.RadioButton:create", 4, 2, "")},
        {"fwui.CheckBox:createInstance(1)", wrongCount("fwui.CheckBox:createInstance", 1, 0, "\n ")},
        {"fwui.RadioButtonGroup:create(1)", wrongCount("fwui.RadioButtonGroup:create", 1, 0, "\n ")},
        {"fwui.RadioButtonGroup:new(1)", wrongCount("fwui.RadioButtonGroup:RadioButtonGroup", 1, 0, " \n")},
        // Overloads report a value no form takes through the count.
        {"b:setTitleAlignment('x')", wrongCount("fwui.Button:setTitleAlignment", 1, 1, " \n")},
        {"g:setSelectedButton('x')", wrongCount("fwui.RadioButtonGroup:setSelectedButton", 1, 1, " \n")},
        {"g:setSelectedButtonWithoutEvent({})",
         wrongCount("fwui.RadioButtonGroup:setSelectedButtonWithoutEvent", 1, 1, " \n")},
        // One engine operation: a wrong value names the binding.
        {"b:setTitleLabel('x')", invalidArguments("lua_fw_ui_Button_setTitleLabel")},
        {"b:init({})", invalidArguments("lua_fw_ui_Button_init")},
        {"g:getRadioButtonByIndex('x')", invalidArguments("lua_fw_ui_RadioButtonGroup_getRadioButtonByIndex")},
        {"b:loadTextures('a')", wrongCount("fwui.Button:loadTextures", 1, 2, " \n")},
        {"b:loadTextureNormal()", wrongCount("fwui.Button:loadTextureNormal", 0, 1, " \n")},
        {"c:init('a', 'b')", wrongCount("fwui.AbstractCheckButton:init", 2, 5, " \n")},
        {"c:loadTextures('a', 'b', 'c', 'd', {})", invalidArguments("lua_fw_ui_AbstractCheckButton_loadTextures")},
    };
    for (const Case& c : cases) {
        // The prefix makes a whole statement of the entry, so a row can hold any expression.
        const std::string error = errorOf(std::string("local r = ") + c.code);
        EXPECT_TRUE(endsWith(error, c.expected)) << c.code << "\n  raised: " << error;
    }
}

TEST_F(ButtonBindingsTest, AButtonIsBuiltFromItsImagesAndGivesItsPartsBack)
{
    // These cover one name, three names with a source, and no argument at all. In frame the last
    // argument 1 must come back as the type of the image records.
    run("one = fwui.Button:create('ok.png')\n"
        "full = fwui.Button:create('ok.png', '', '', 0)\n"
        "frame = fwui.Button:create('ok', 'down', 'off', 1)\n"
        "b = fwui.Button:create()");
    // The rows share b and change it as they go. Its normal file must be read as empty before
    // init('n.png') in the last row, and getTitleLabel() is nil only until setTitleText('Go')
    // runs. In the last row Lua's "and" gives the file name only if init() returned a true value,
    // so one text checks both.
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"tolua.type(one)", "fwui.Button"},
        {"one:getNormalFile().type .. ' ' .. one:getNormalFile().file", "0 ok.png"},
        {"full:getNormalFile().file .. '|' .. full:getPressedFile().file .. '|' .. full:getDisabledFile().file",
         "ok.png||"},
        {"one:getPressedFile().file .. '|' .. one:getDisabledFile().file", "|"},
        {"frame:getPressedFile().type .. ' ' .. frame:getPressedFile().file", "1 down"},
        {"b:getNormalFile().file", ""},
        {"tolua.type(b:getRendererNormal()) .. ' ' .. tolua.type(b:getRendererClicked())",
         "fwui.Scale9Sprite fwui.Scale9Sprite"},
        {"b:getTitleLabel()", "nil"},
        {"tolua.type(b:setTitleText('Go'):getTitleRenderer())", "fw.Label"},
        {"b:getTitleText()", "Go"},
        {"b:setTitleAlignment(1) == b and b:setTitleAlignment(1, 2) == b", "true"},
        {"b:setTitleColor({r = 1, g = 2, b = 3}):getTitleColor().b", "3"},
        {"b:setZoomScale(0.5):getZoomScale()", "0.5"},
        {"tolua.type(fwui.Button:createInstance())", "fwui.Button"},
        {"tolua.type(fwui.CheckBox:createInstance())", "fwui.CheckBox"},
        {"tolua.type(fwui.RadioButton:createInstance())", "fwui.RadioButton"},
        {"b:init('n.png') and b:getNormalFile().file", "n.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value(c.expression), c.expected) << c.expression;
    }
}

TEST_F(ButtonBindingsTest, ExtendNodesAreMadeOnceAndSitBehindAndInFront)
{
    // The first call to each getter makes its node; keeping the results allows a later call to be
    // compared with them.
    run("b = fwui.Button:create()\nbehind = b:getExtendNode()\nfront = b:getExtendNode2()");
    // rawequal() skips any __eq metamethod, so this holds only if the second call hands Lua the
    // very same object.
    EXPECT_EQ(value("rawequal(b:getExtendNode(), behind) and not rawequal(behind, front)"), "true");
    EXPECT_EQ(typeOf("behind"), "fw.Node");
    // The node with the lower order, -3, is the one behind.
    EXPECT_EQ(value("behind:getLocalZOrder() .. ' ' .. front:getLocalZOrder()"), "-3 0");
}

TEST_F(ButtonBindingsTest, CheckButtonsLoadTheirImagesAndKeepTheSelection)
{
    // The number after two names is the source, so r's records have type 1. The chained
    // setSelected() works only because the texture loader gives the check box back.
    run("c = fwui.CheckBox:create('box.png', 'cross.png')\n"
        "r = fwui.RadioButton:create('off', 'on', 1)\n"
        "c:loadTextureBackGroundSelected('lit.png'):setSelected(true)");
    // The image set by loadTextureBackGroundSelected() is read back through getBackPressedFile().
    // The last row replaces c's five images, the fifth name going to the disabled cross, so it has
    // to stay behind the rows that read box.png, cross.png and lit.png.
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"c:getBackNormalFile().file .. ' ' .. c:getCrossNormalFile().file", "box.png cross.png"},
        {"c:getBackPressedFile().file", "lit.png"},
        {"r:getBackNormalFile().type .. ' ' .. r:getCrossNormalFile().file", "1 on"},
        {"c:isSelected()", "true"},
        {"tolua.type(c:getRendererBackground()) .. ' ' .. tolua.type(c:getRendererFrontCross())",
         "fw.Sprite fw.Sprite"},
        {"c:loadTextures('a', 'b', 'c', 'd', 'e') == c and c:getCrossDisabledFile().file", "e"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value(c.expression), c.expected) << c.expression;
    }
}

TEST_F(ButtonBindingsTest, AGroupSelectsByIndexOrButtonAndIgnoresIndicesOutsideIt)
{
    // The Lua table counts from 1 and the group from 0, so index 2 is buttons[3] and buttons[1] is
    // index 0.
    run("g = fwui.RadioButtonGroup:create()\n"
        "buttons = {}\n"
        "for i = 1, 3 do buttons[i] = fwui.RadioButton:create(); g:addRadioButton(buttons[i]) end\n"
        "g:setSelectedButton(2)");
    EXPECT_EQ(value("g:getSelectedButtonIndex()"), "2");
    EXPECT_EQ(value("buttons[3]:isSelected()"), "true");
    EXPECT_EQ(value("g:setSelectedButton(buttons[1]) == g and g:getSelectedButtonIndex()"), "0");
    // This leaves index 1 selected, which the loop below relies on as the value that must survive.
    EXPECT_EQ(value("g:setSelectedButtonWithoutEvent(1):getSelectedButtonIndex()"), "1");
    // Outside the group: nothing changes and nothing is reached.
    for (const char* index : {"-1", "3", "-2147483648"}) {
        // The three indices are one below the first, one past the last of three buttons, and the
        // smallest 32-bit integer. Even -1, which an empty group reports as its selection, does
        // not clear the choice here.
        EXPECT_EQ(value(std::string("g:setSelectedButton(") + index + "):getSelectedButtonIndex()"), "1") << index;
        EXPECT_EQ(value(std::string("g:getRadioButtonByIndex(") + index + ")"), "nil") << index;
    }
    EXPECT_EQ(value("fwui.RadioButtonGroup:create():getSelectedButtonIndex()"), "-1");
    // Adding and removing nil must neither raise nor break the chain, and the count stays at the
    // three buttons added above.
    EXPECT_EQ(value("g:addRadioButton(nil):removeRadioButton(nil):getNumberOfRadioButtons()"), "3");
}

} // namespace
} // namespace fw::test
