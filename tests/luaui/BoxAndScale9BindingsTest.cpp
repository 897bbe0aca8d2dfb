// The boxes and the nine-slice sprite driven from Lua: the creators' forms
// chosen by count and by order, the sprite's settings copied and resliced,
// and the texts of wrong counts and values.
#include <string>

#include "PictureFileTest.h"
#include "UiScriptTest.h"
#include "ui/Scale9Sprite.h"

namespace fw::test {
namespace {

// Runs short Lua scripts against the box containers and the nine-slice sprite, and compares what
// comes back as text. A test first runs a script that leaves its objects in Lua globals, then
// walks a table of expressions through value(), or of faulty calls through errorOf(), so the
// tables depend on that script having run. Cases that slice a real picture use a second fixture,
// which builds on PictureFileTest.
class BoxAndScale9BindingsTest : public UiScriptTest {};

TEST_F(BoxAndScale9BindingsTest, BoxesAreMadeWithOrWithoutASize)
{
    // HBox gets its size from the creator, while RelativeBox goes through new() and then
    // initWithSize(), whose result is kept in sized so that the table can check it too.
    run("h = fwui.HBox:create({width = 30, height = 20})\n"
        "v = fwui.VBox:create()\n"
        "r = fwui.RelativeBox:new()\n"
        "sized = r:initWithSize({width = 7, height = 9})");
    // Results are compared as text, so a pair of numbers is joined in Lua first: width 30 and
    // height 20 become "30 20", without a decimal part.
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"tolua.type(h)", "fwui.HBox"},
        {"h:getContentSize().width .. ' ' .. h:getContentSize().height", "30 20"},
        {"tolua.type(v)", "fwui.VBox"},
        {"tolua.type(r)", "fwui.RelativeBox"},
        {"sized", "true"},
        {"r:getContentSize().width .. ' ' .. r:getContentSize().height", "7 9"},
    };
    // EXPECT_EQ lets the remaining rows run after a failure, and the streamed expression tells
    // which row failed.
    for (const Case& c : cases) {
        EXPECT_EQ(value(c.expression), c.expected) << c.expression;
    }
}

TEST_F(BoxAndScale9BindingsTest, WrongCountsAndWrongValuesRaiseTheirTexts)
{
    run("s = fwui.Scale9Sprite:create()\nrect = {x = 0, y = 0, width = 1, height = 1}");
    // The expected text is a std::string because it is composed from a name and two counts, so the
    // row has to own it.
    struct Case {
        const char* code;
        std::string expected;
    };
    // wrongCount() takes the name, the count passed, the count the message asks for and the
    // ending, which is empty for creators and " \n" for methods. A wrong value in an overloaded
    // call is reported the same way: init() does accept four arguments, but 1 is no boolean, so
    // the text says 4 passed and 6 expected.
    const Case cases[] = {
        {"fwui.HBox:create('x')", wrongCount("fwui.HBox:create", 1, 0, "")},
        {"fwui.RelativeBox:create(rect, rect)", wrongCount("fwui.RelativeBox:create", 2, 0, "")},
        {"fwui.Scale9Sprite:create('a', 'b')", wrongCount("fwui.Scale9Sprite:create", 2, 1, "")},
        {"fwui.Scale9Sprite:create({})", wrongCount("fwui.Scale9Sprite:create", 1, 1, "")},
        {"fwui.Scale9Sprite:createWithSpriteFrameName()",
         wrongCount("fwui.Scale9Sprite:createWithSpriteFrameName", 0, 1, "")},
        {"fwui.Scale9Sprite:createWithSpriteFrame('f')",
         wrongCount("fwui.Scale9Sprite:createWithSpriteFrame", 1, 1, "")},
        {"s:initWithFile('a', rect)", wrongCount("fwui.Scale9Sprite:initWithFile", 2, 3, " \n")},
        {"s:initWithFile('a')", wrongCount("fwui.Scale9Sprite:initWithFile", 1, 3, " \n")},
        {"s:init(s, rect, true, rect, rect)", wrongCount("fwui.Scale9Sprite:init", 5, 6, " \n")},
        {"s:init(s, rect, 1, rect)", wrongCount("fwui.Scale9Sprite:init", 4, 6, " \n")},
        {"s:init(nil, rect, rect)", wrongCount("fwui.Scale9Sprite:init", 3, 6, " \n")},
        {"s:updateWithSprite(nil, rect, true, rect)", wrongCount("fwui.Scale9Sprite:updateWithSprite", 4, 4, " \n")},
        {"s:setSpriteFrame(nil)", wrongCount("fwui.Scale9Sprite:setSpriteFrame", 1, 2, " \n")},
        {"s:copyTo(nil)", invalidArguments("lua_fw_ui_Scale9Sprite_copyTo")},
        {"s:setCapInsets('x')", invalidArguments("lua_fw_ui_Scale9Sprite_setCapInsets")},
        {"fwui.HBox:new():initWithSize(3)", invalidArguments("lua_fw_ui_HBox_initWithSize")},
    };
    for (const Case& c : cases) {
        const std::string error = errorOf(std::string("local r = ") + c.code);
        // Only the end is compared, so a position that Lua puts before the message does not
        // matter.
        EXPECT_TRUE(endsWith(error, c.expected)) << c.code << "\n  raised: " << error;
    }
}

// For cases that need the picture pic, which measures 16 by 16 when used whole.
class MadeScale9BindingsTest : public PictureFileTest {};

// The order of the types picks the form. A table before the name means cap insets, so inset still
// reports 16 by 16; a table after the name means the part to use, so part reports 8 by 6.
TEST_F(MadeScale9BindingsTest, TwoArgumentsAreInsetsAndFileOrFileAndPart)
{
    // With three arguments the first table is the part and the second the insets. Insets at x 4
    // and 8 wide in a part 16 wide leave 4 on the left and 16 - 4 - 8 = 4 on the right.
    run("inset = fwui.Scale9Sprite:create({x = 2, y = 3, width = 4, height = 5}, pic)\n"
        "part = fwui.Scale9Sprite:create(pic, {x = 0, y = 0, width = 8, height = 6})\n"
        "whole = fwui.Scale9Sprite:create(pic)\n"
        "sliced = fwui.Scale9Sprite:create(pic, {x = 0, y = 0, width = 16, height = 16}, {x = 4, y = 4, width = 8, "
        "height = 8})");
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"tolua.type(inset)", "fwui.Scale9Sprite"},
        {"rect(inset:getCapInsets())", "2 3 4 5"},
        {"size(inset:getOriginalSize())", "16 16"},
        {"size(part:getOriginalSize())", "8 6"},
        {"size(whole:getOriginalSize())", "16 16"},
        {"rect(sliced:getCapInsets())", "4 4 8 8"},
        {"sliced:getInsetLeft() .. ' ' .. sliced:getInsetRight()", "4 4"},
        {"tolua.type(whole:getSprite())", "fwui.Scale9Sprite"},
        {"tostring(fwui.Scale9Sprite:create(pic .. '.missing'))", "nil"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value(c.expression), c.expected) << c.expression;
    }
}

// copyTo() writes into its argument, so a is the source and b must end up with a's insets,
// preferred size and state.
TEST_F(MadeScale9BindingsTest, SettingsAreCopiedIntoTheArgumentAndResliced)
{
    // The size and state of a are set before copyTo(), because b is checked for them. The sprites
    // made after the copy get insets that differ from each other and from a's, so a value landing
    // in the wrong sprite or argument shows up.
    run("a = fwui.Scale9Sprite:create({x = 2, y = 2, width = 6, height = 6}, pic)\n"
        "a:setPreferredSize({width = 40, height = 30})\n"
        "a:setState(1)\n"
        "b = fwui.Scale9Sprite:create(pic)\n"
        "a:copyTo(b)\n"
        "c = a:resizableSpriteWithCapInsets({x = 1, y = 1, width = 3, height = 3})\n"
        "d = fwui.Scale9Sprite:new()\n"
        "inited = d:init(b, {x = 0, y = 0, width = 16, height = 16}, false, {x = 5, y = 5, width = 2, height = 2})\n"
        "e = fwui.Scale9Sprite:create(pic)\n"
        "updated = e:updateWithSprite(a, {x = 0, y = 0, width = 16, height = 16}, false, {x = 0, y = 0}, "
        "{width = 16, height = 16}, {x = 3, y = 3, width = 4, height = 4})\n"
        "f = fwui.Scale9Sprite:createWithSpriteFrame(a:getSpriteFrame(), {x = 1, y = 1, width = 2, height = 2})\n"
        "g = fwui.Scale9Sprite:create()\n"
        "g:setSpriteFrame(a:getSpriteFrame(), {x = 6, y = 6, width = 1, height = 1})");
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"rect(b:getCapInsets())", "2 2 6 6"},
        {"size(b:getPreferredSize())", "40 30"},
        {"b:getState()", "1"},
        {"rect(a:getCapInsets())", "2 2 6 6"},
        {"tolua.type(c)", "fwui.Scale9Sprite"},
        {"rect(c:getCapInsets())", "1 1 3 3"},
        {"inited", "true"},
        {"rect(d:getCapInsets())", "5 5 2 2"},
        {"updated", "true"},
        {"rect(e:getCapInsets())", "3 3 4 4"},
        {"rect(f:getCapInsets()) .. ', ' .. size(f:getOriginalSize())", "1 1 2 2, 16 16"},
        {"rect(g:getCapInsets()) .. ', ' .. size(g:getOriginalSize())", "6 6 1 1, 16 16"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value(c.expression), c.expected) << c.expression;
    }
}

} // namespace
} // namespace fw::test
