// The image view, the text, the character-map label and the loading bar
// driven from Lua: the creators' forms, the effects' defaults, the records
// coming back and the texts of wrong counts and values.
#include <string>

#include "UiScriptTest.h"

namespace fw::test {
namespace {

// Checks the image view, the text, the character-map label and the loading bar from Lua, with
// weight on what happens when arguments are left out. The first table holds calls that must raise,
// and the others compare the results of good calls as text. The text effects share three widgets
// made by one script, while the later test makes a new widget inside each row, so its rows do not
// affect one another.
class DisplayWidgetBindingsTest : public UiScriptTest {};

TEST_F(DisplayWidgetBindingsTest, WrongCountsAndWrongValuesRaiseTheirTexts)
{
    run("t = fwui.Text:create()\nbar = fwui.LoadingBar:create()\ni = fwui.ImageView:create()");
    struct Case {
        const char* code;
        std::string expected;
    };
    // The count in the message is one accepted count, not the only one: LoadingBar's creator asks
    // for 2 but also works with none, one or three. disableEffect('x') has a permitted number of
    // arguments and still reports counts, because the method is overloaded, while enableOutline(3)
    // and enableShadow(1) name the binding function for a value that is not a colour.
    const Case cases[] = {
        {"fwui.LoadingBar:create('bar.png', 1, 50, 2)", wrongCount("fwui.LoadingBar:create", 4, 2, "")},
        {"fwui.LoadingBar:create('bar.png', {})", wrongCount("fwui.LoadingBar:create", 2, 2, "")},
        {"fwui.TextAtlas:create('1', 'map.png', 8, 8)", wrongCount("fwui.TextAtlas:create", 4, 0, "")},
        {"fwui.Text:create('a', 'b')", wrongCount("fwui.Text:create", 2, 0, "")},
        {"fwui.ImageView:create('a', 0, 1)", wrongCount("fwui.ImageView:create", 3, 0, "")},
        {"fwui.Text:createInstance(1)", wrongCount("fwui.Text:createInstance", 1, 0, "\n ")},
        {"t:init('a', 'b')", wrongCount("fwui.Text:init", 2, 3, " \n")},
        {"t:disableEffect('x')", wrongCount("fwui.Text:disableEffect", 1, 0, " \n")},
        {"t:enableShadow({r = 1}, {width = 1, height = 1}, 0, 0)", wrongCount("fwui.Text:enableShadow", 4, 0, " \n")},
        {"t:enableOutline()", wrongCount("fwui.Text:enableOutline", 0, 1, " \n")},
        {"t:enableOutline(3)", invalidArguments("lua_fw_ui_Text_enableOutline")},
        {"t:enableShadow(1)", invalidArguments("lua_fw_ui_Text_enableShadow")},
        {"bar:setPercent('x')", invalidArguments("lua_fw_ui_LoadingBar_setPercent")},
        {"i:loadTexture()", wrongCount("fwui.ImageView:loadTexture", 0, 1, " \n")},
    };
    for (const Case& c : cases) {
        // The raised text is kept in a variable so that a failing row can print it whole beside
        // its code.
        const std::string error = errorOf(std::string("local r = ") + c.code);
        EXPECT_TRUE(endsWith(error, c.expected)) << c.code << "\n  raised: " << error;
    }
}

TEST_F(DisplayWidgetBindingsTest, TextEffectsTakeTheirDefaults)
{
    // The variables hold what the effect calls return, not what create() returns, so these calls
    // must give back the text widget or the rows below have nothing to read.
    run("plain = fwui.Text:create('Hi', '', 20):enableShadow()\n"
        "red = fwui.Text:create('Hi', '', 20):enableShadow({r = 255, g = 0, b = 0})\n"
        "lined = fwui.Text:create('Hi', '', 20):enableOutline({r = 0, g = 0, b = 255})");
    // Defaults are filled in separately: red names its colour without a, gets 255 for it, and
    // still has the offset 2 -2 that plain gets with no arguments. The outline size of 1 is read
    // before disableEffect() is called on lined, so keep those rows in this order. "Hi2" is the
    // string "Hi" followed by its length.
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"tolua.type(plain)", "fwui.Text"},
        {"plain:isShadowEnabled()", "true"},
        {"string.format('%d %d %d %d', plain:getShadowColor().r, plain:getShadowColor().g, plain:getShadowColor().b, "
         "plain:getShadowColor().a)",
         "0 0 0 255"},
        {"plain:getShadowOffset().width .. ' ' .. plain:getShadowOffset().height", "2 -2"},
        {"plain:getShadowBlurRadius()", "0"},
        {"red:getShadowColor().r .. ' ' .. red:getShadowColor().a", "255 255"},
        {"red:getShadowOffset().width .. ' ' .. red:getShadowOffset().height", "2 -2"},
        {"lined:getOutlineSize()", "1"},
        {"lined:disableEffect() == lined and lined:disableEffect(1) == lined", "true"},
        {"plain:setTextColor({r = 1, g = 2, b = 3}):getTextColor().a", "255"},
        {"plain:setTextAreaSize({width = 30, height = 40}):getTextAreaSize().height", "40"},
        {"plain:getString() .. plain:getStringLength()", "Hi2"},
        {"tolua.type(fwui.Text:createInstance())", "fwui.Text"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value(c.expression), c.expected) << c.expression;
    }
}

// A number in second place means different things by widget and count. For a loading bar,
// create('bar.png', 1) sets the percent to 1 and leaves the type 0, and only with three arguments
// is the middle one the source. For an image view, create('pic', 1) sets the type to 1.
TEST_F(DisplayWidgetBindingsTest, ALoadingBarTakesItsSourceOnlyBeforeAPercent)
{
    // Rows that read several values of one widget wrap the work in a function called on the spot,
    // because value() is given an expression and a local needs a function body. The row with
    // setPercent(150) shows the upper limit: it comes back as 100.
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        // The number after a name is a percent, the image a file.
        {"(function() local b = fwui.LoadingBar:create('bar.png', 1); return b:getPercent() .. ' ' .. "
         "b:getRenderFile().type .. ' ' .. b:getRenderFile().file end)()",
         "1 0 bar.png"},
        // A source before the percent.
        {"(function() local b = fwui.LoadingBar:create('bar.png', 0, 50); return b:getPercent() .. ' ' .. "
         "b:getRenderFile().file end)()",
         "50 bar.png"},
        {"fwui.LoadingBar:create('bar.png'):getPercent()", "0"},
        {"fwui.LoadingBar:create():setPercent(150):getPercent()", "100"},
        {"tolua.type(fwui.LoadingBar:createInstance())", "fwui.LoadingBar"},
        {"fwui.LoadingBar:create():setDirection(1):getDirection()", "1"},
        // The other widgets' image records.
        {"(function() local i = fwui.ImageView:create('pic', 1); return i:getRenderFile().type .. ' ' .. "
         "i:getRenderFile().file end)()",
         "1 pic"},
        {"fwui.ImageView:create():loadTexture('pic.png'):getRenderFile().file", "pic.png"},
        {"tolua.type(fwui.ImageView:createInstance())", "fwui.ImageView"},
        {"fwui.TextAtlas:create():getRenderFile().file", ""},
        {"tolua.type(fwui.TextAtlas:createInstance())", "fwui.TextAtlas"},
        {"fwui.TextAtlas:create():setString('42'):getString()", "42"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value(c.expression), c.expected) << c.expression;
    }
}

} // namespace
} // namespace fw::test
