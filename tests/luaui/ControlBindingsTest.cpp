// The slider, the text field and the bitmap-font label driven from Lua: the
// creators' forms, the texture loaders' sources, the records coming back and
// the texts of wrong counts and values.
#include <string>

#include "2d/text/TextFieldTTF.h"
#include "UiScriptTest.h"
#include "ui/widgets/TextField.h"

namespace fw::test {
namespace {

// Exercises the slider, the text field and the bitmap-font label through their Lua bindings.
// Faulty calls are matched against the end of the raised text; good calls are checked by reading
// the values back with getters. Texture loaders are followed through the records they leave, each
// a source type and a file name. One value, the text field's cursor character, is read in C++ from
// the object behind the Lua global.
class ControlBindingsTest : public UiScriptTest {};

TEST_F(ControlBindingsTest, WrongCountsAndWrongValuesRaiseTheirTexts)
{
    // The three globals serve the method rows; the creator rows need none of them.
    run("s = fwui.Slider:create()\nf = fwui.TextField:create()\nb = fwui.TextBMFont:create()");
    struct Case {
        const char* code;
        std::string expected;
    };
    // For calls with several forms the message names a single count, not the whole range:
    // loadSlidBallTextures() asks for 1, though four arguments are accepted in the loader test
    // below. When the count is right, the text depends on the method. setPlaceHolderColor(5) still
    // reports counts, 1 and 1, while setTextColor(5) and loadBarTexture('a', 'b'), whose second
    // argument should be a number, name the binding function.
    const Case cases[] = {
        {"fwui.Slider:create('bar.png')", wrongCount("fwui.Slider:create", 1, 0, "")},
        {"fwui.Slider:create('bar.png', {})", wrongCount("fwui.Slider:create", 2, 0, "")},
        {"fwui.Slider:createInstance(1)", wrongCount("fwui.Slider:createInstance", 1, 0, "\n ")},
        {"s:loadBarTexture()", wrongCount("fwui.Slider:loadBarTexture", 0, 1, " \n")},
        {"s:loadBarTexture('a', 'b')", invalidArguments("lua_fw_ui_Slider_loadBarTexture")},
        {"s:loadSlidBallTextures()", wrongCount("fwui.Slider:loadSlidBallTextures", 0, 1, " \n")},
        {"s:loadSlidBallTextures('a', 'b', 'c', 0, 1)", wrongCount("fwui.Slider:loadSlidBallTextures", 5, 1, " \n")},
        {"s:setCapInsetsBarRenderer(1)", invalidArguments("lua_fw_ui_Slider_setCapInsetsBarRenderer")},
        {"s:getBackFile(1)", wrongCount("fwui.Slider:getBackFile", 1, 0, " \n")},
        {"fwui.TextField:create('a', 'b')", wrongCount("fwui.TextField:create", 2, 0, "")},
        {"fwui.TextField:create('a', 'b', 'c')", wrongCount("fwui.TextField:create", 3, 0, "")},
        {"f:setPlaceHolderColor(5)", wrongCount("fwui.TextField:setPlaceHolderColor", 1, 1, " \n")},
        {"f:setCursorFromPoint({x = 1, y = 1})", wrongCount("fwui.TextField:setCursorFromPoint", 1, 2, " \n")},
        {"f:setTextColor(5)", invalidArguments("lua_fw_ui_TextField_setTextColor")},
        {"f:attachWithIME(1)", wrongCount("fwui.TextField:attachWithIME", 1, 0, " \n")},
        {"f:setTouchSize()", wrongCount("fwui.TextField:setTouchSize", 0, 1, " \n")},
        {"fwui.TextBMFont:create('a')", wrongCount("fwui.TextBMFont:create", 1, 0, "")},
        {"b:setFntFile({})", invalidArguments("lua_fw_ui_TextBMFont_setFntFile")},
        {"b:resetRender(1)", wrongCount("fwui.TextBMFont:resetRender", 1, 0, " \n")},
    };
    for (const Case& c : cases) {
        const std::string error = errorOf(std::string("local r = ") + c.code);
        EXPECT_TRUE(endsWith(error, c.expected)) << c.code << "\n  raised: " << error;
    }
}

// "type file" of a texture record.
const char* const kRecord = "local function rec(r) return r.type .. ' ' .. r.file end\n";

TEST_F(ControlBindingsTest, SliderLoadersPassTheirSourceAndEmptyBallNames)
{
    // rec() is a Lua local and is visible only inside this chunk, so it goes in front of the
    // script and the joined texts are stored in the globals one, two and three. Each text is taken
    // before the next loader call replaces the records it describes.
    run(std::string(kRecord) +
        "s = fwui.Slider:create()\n"
        "s:loadBarTexture('bar.png')\n"
        "s:loadProgressBarTexture('progress', 1)\n"
        "s:loadSlidBallTextures('ball.png')\n"
        "one = rec(s:getBackFile()) .. '|' .. rec(s:getProgressBarFile()) .. '|' .. rec(s:getBallNormalFile()) .. "
        "'|' .. rec(s:getBallPressedFile()) .. '|' .. rec(s:getBallDisabledFile())\n"
        "s:loadSlidBallTextures('n', 'p', 'd', 1)\n"
        "two = rec(s:getBallNormalFile()) .. '|' .. rec(s:getBallPressedFile()) .. '|' .. "
        "rec(s:getBallDisabledFile())\n"
        "s:loadSlidBallTexturePressed('q.png')\n"
        "three = rec(s:getBallPressedFile())");
    // A single ball name fills only the normal image. The pressed and disabled records keep an
    // empty name, which is why their texts are "0 " with a trailing space.
    EXPECT_EQ(value("one"), "0 bar.png|1 progress|0 ball.png|0 |0 ");
    // With three names, the final 1 applies to all three ball images.
    EXPECT_EQ(value("two"), "1 n|1 p|1 d");
    // Leaving out the source means 0, not the source used before: the pressed record goes from "1
    // p" to "0 q.png".
    EXPECT_EQ(value("three"), "0 q.png");
}

TEST_F(ControlBindingsTest, SliderRecordsAndRenderersComeBack)
{
    // The progress bar's setter is spelled with CapInset and its getter with CapInsets, so a
    // script has to use both spellings.
    run("s = fwui.Slider:create()\n"
        "s:setCapInsetsBarRenderer({x = 1, y = 2, width = 3, height = 4})\n"
        "s:setCapInsetProgressBarRenderer({x = 5, y = 6, width = 7, height = 8})\n"
        "made = fwui.Slider:create('bar.png', 'ball.png')");
    // The rows for made show the order of the two-name creator: the bar first, then the normal
    // ball.
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        // Without pictures the insets are cut to nothing.
        {"s:getCapInsetsBarRenderer().x .. ' ' .. s:getCapInsetsBarRenderer().height", "0 0"},
        {"s:getCapInsetsProgressBarRenderer().y .. ' ' .. s:getCapInsetsProgressBarRenderer().width", "0 0"},
        {"tolua.type(s:getSlidBallNormalRenderer())", "fw.Sprite"},
        {"tolua.type(s:getSlidBallPressedRenderer()) .. ' ' .. tolua.type(s:getSlidBallDisabledRenderer())",
         "fw.Sprite fw.Sprite"},
        {"tolua.type(s:getSlidBallRenderer())", "fw.Node"},
        {"tolua.type(fwui.Slider:createInstance())", "fwui.Slider"},
        {"made:getBackFile().type .. ' ' .. made:getBackFile().file", "0 bar.png"},
        {"made:getBallNormalFile().file", "ball.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value(c.expression), c.expected) << c.expression;
    }
}

TEST_F(ControlBindingsTest, TextFieldValuesReachTheFieldAndComeBack)
{
    // Most of these setters are called in chains, so a setter that stopped giving back the field
    // would make the script itself fail. The placeholder colour has no a and must come back with
    // 255, whereas the text colour's a of 4 is kept. The doubled backslash lets Lua see \0, so z
    // is given five bytes with a zero in the middle.
    run("f = fwui.TextField:create('name', '', 20)\n"
        "f:setPlaceHolderColor({r = 255, g = 0, b = 0})\n"
        "f:setCursorChar(0x141)\n"
        "f:setTouchSize({width = 100, height = 40})\n"
        "f:setString('x'):setTextColor({r = 1, g = 2, b = 3, a = 4})\n"
        "f:setMaxLengthEnabled(true):setMaxLength(3)\n"
        "f:setPasswordEnabled(true):setPasswordStyleText('#')\n"
        "f:setTextHorizontalAlignment(2):setTextVerticalAlignment(1)\n"
        "f:setAttachWithIME(true):setDeleteBackward(true)\n"
        "z = fwui.TextField:create()\n"
        "z:setString('ab\\0cd')");
    // The length limit of 3 was switched on by the script, so setString('abcdef') keeps "abc" with
    // length 3, and getString() gives the plain text even with the password style on. For z only
    // "ab" returns, because the text ends at the zero byte.
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"tolua.type(f)", "fwui.TextField"},
        {"f:getPlaceHolder() .. ' ' .. f:getFontSize()", "name 20"},
        {"string.format('%d %d %d %d', f:getPlaceHolderColor().r, f:getPlaceHolderColor().g, "
         "f:getPlaceHolderColor().b, f:getPlaceHolderColor().a)",
         "255 0 0 255"},
        {"string.format('%d %d %d %d', f:getTextColor().r, f:getTextColor().g, f:getTextColor().b, "
         "f:getTextColor().a)",
         "1 2 3 4"},
        {"f:getTouchSize().width .. ' ' .. f:getTouchSize().height", "100 40"},
        {"tostring(f:isMaxLengthEnabled()) .. ' ' .. f:getMaxLength()", "true 3"},
        {"tostring(f:isPasswordEnabled()) .. ' ' .. f:getPasswordStyleText()", "true #"},
        {"f:getTextHorizontalAlignment() .. ' ' .. f:getTextVerticalAlignment()", "2 1"},
        {"tostring(f:getAttachWithIME()) .. ' ' .. tostring(f:getDeleteBackward()) .. ' ' .. "
         "tostring(f:getInsertText())",
         "true true false"},
        {"f:setString('abcdef'):getString() .. ' ' .. f:getStringLength()", "abc 3"},
        {"z:getString()", "ab"},
        {"f:didNotSelectSelf() == f", "true"},
        {"tolua.type(fwui.TextField:createInstance())", "fwui.TextField"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value(c.expression), c.expected) << c.expression;
    }
    // Only the low byte of the number reaches the cursor.
    lua_getglobal(L(), "f");
    // tolua_tousertype() returns a void pointer, so nothing checks this cast; it is right because
    // the script above made f as a TextField.
    auto* field = static_cast<ui::TextField*>(tolua_tousertype(L(), -1, nullptr));
    // Takes off the value pushed by lua_getglobal() and leaves the stack level; the global f still
    // refers to the field.
    lua_pop(L(), 1);
    // ASSERT_NE ends the test on null, since the next line dereferences the pointer.
    ASSERT_NE(field, nullptr);
    // 0x141 is 321, and its low byte is 0x41, or 65, the code of 'A'. The renderer has to be cast
    // to TextFieldTTF to reach getCursorChar().
    EXPECT_EQ(static_cast<TextFieldTTF*>(field->getVirtualRenderer())->getCursorChar(), 'A');
}

TEST_F(ControlBindingsTest, BitmapFontLabelKeepsItsTextAndFont)
{
    // The font file does not exist on purpose to the test's name for it: the label must still keep
    // the text and the file name it was given.
    run("b = fwui.TextBMFont:create()\n"
        "b:setFntFile('missing.fnt')\n"
        "b:setString('score')");
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"b:getString() .. ' ' .. b:getStringLength()", "score 5"},
        {"b:getRenderFile().type .. ' ' .. b:getRenderFile().file", "0 missing.fnt"},
        {"b:resetRender() == b", "true"},
        {"tolua.type(fwui.TextBMFont:createInstance())", "fwui.TextBMFont"},
        {"tolua.type(fwui.TextBMFont:create('x', 'missing.fnt'))", "fwui.TextBMFont"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value(c.expression), c.expected) << c.expression;
    }
}

} // namespace
} // namespace fw::test
