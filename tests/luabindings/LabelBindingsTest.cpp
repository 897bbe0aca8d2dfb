// fw.Label as scripts see it: the text each signature shape raises, the
// defaults of the optional arguments, the forms the overloads pick, the
// convenience setters that complete a pair from the label's current value,
// and the letters of a TrueType label.
#include <string>

#include "../fonts/FontTestSupport.h"
#include "2d/text/Label.h"
#include "GLBindingTestSupport.h"
#include "LuaTestHelpers.h"

namespace fw::test {
namespace {

// Each test gets a picture of digits, a font path in the global SANS and a fresh label in the
// global label, so no test sees what another did to its label. The scripts drive the label, and
// many checks read it back through the C++ accessor, which shows that a call reached the engine
// object and not just the script side.
class LabelBindingsTest : public GLBindingTest {
protected:
    void SetUp() override
    {
        GLBindingTest::SetUp();
        // A skip in the base ends only the base's own SetUp. Without this test the lines below
        // would still run, on a fixture that was never completed.
        if (IsSkipped()) {
            return;
        }
        // Ten 4 x 8 items in a row: a digit map.
        writePicture("digits.png", 40, 8);
        // The path is pushed as a value rather than pasted into script source, so no character in
        // it needs escaping. lua_setglobal pops it again and leaves the stack as it was.
        lua_pushstring(L(), dejaVuSans().c_str());
        lua_setglobal(L(), "SANS");
        let("label", "fw.Label:create()");
    }

    // Asks for the object by its global's name at each call, so it follows a script that puts
    // another label there.
    Label* label() { return object<Label>("label"); }
};

TEST_F(LabelBindingsTest, EachSignatureShapeRaisesItsOwnText)
{
    // The numbers given to wrongCountText are the arguments passed, without self, and then the
    // count the text names. That count need not be the only one accepted: setAlignment(1, 2, 3)
    // reports 3 against 1, yet the two-argument form works in a later test.
    const struct {
        const char* call;
        std::string error;
    } cases[] = {
        {"label:setString()", wrongCountText("fw.Label:setString", 0, 1, " \n")},
        {"label:enableShadow(5)", "invalid arguments in function 'lua_fw_Label_enableShadow'"},
        {"label:enableShadow({}, {}, 1, 2)", wrongCountText("fw.Label:enableShadow", 4, 0, " \n")},
        // Overloads: a failed conversion ends in the count text.
        {"label:setAlignment('x')", wrongCountText("fw.Label:setAlignment", 1, 1, " \n")},
        {"label:setAlignment(1, 2, 3)", wrongCountText("fw.Label:setAlignment", 3, 1, " \n")},
        {"label:disableEffect(1, 2)", wrongCountText("fw.Label:disableEffect", 2, 0, " \n")},
        {"label:enableOutline()", wrongCountText("fw.Label:enableOutline", 0, 1, " \n")},
        {"label:setBMFontFilePath()", wrongCountText("fw.Label:setBMFontFilePath", 0, 1, " \n")},
        {"label:initWithTTF('text', SANS)", wrongCountText("fw.Label:initWithTTF", 2, 3, " \n")},
        {"label:setCharMap(1, 2)", wrongCountText("fw.Label:setCharMap", 2, 1, " \n")},
        {"label:getLetter('first')", "invalid arguments in function 'lua_fw_Label_getLetter'"},
        {"label:setTTFConfig('x')", "invalid arguments in function 'lua_fw_Label_setTTFConfig'"},
        // Statics: one signature ends in "\n ", several in nothing.
        {"fw.Label:createWithCharMap()", wrongCountText("fw.Label:createWithCharMap", 0, 1, "")},
        {"fw.Label:createWithCharMap('digits.png', 4, 8)", wrongCountText("fw.Label:createWithCharMap", 3, 1, "")},
        {"fw.Label:createWithSystemFont('text', 'Sans')", wrongCountText("fw.Label:createWithSystemFont", 2, 3, "\n ")},
        {"fw.Label:createWithBMFont('a.fnt')", wrongCountText("fw.Label:createWithBMFont", 1, 2, "\n ")},
        {"fw.Label:create(1)", wrongCountText("fw.Label:create", 1, 0, "\n ")},
        {"fw.Label.setString('x')", "invalid 'self' in function 'lua_fw_Label_setString'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string error = errorOf(c.call);
        // Only the end is compared, so a chunk name or position in front of the message does not
        // matter. The ending's exact line break and space do matter, because they differ between
        // signature shapes.
        EXPECT_TRUE(endsWith(error, c.error)) << error;
    }
}

TEST_F(LabelBindingsTest, TextsComeFromStringsNumbersAndNil)
{
    const struct {
        const char* given;
        const char* kept;
    } cases[] = {{"'Score'", "Score"}, {"12", "12"}, {"nil", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        // Comparing the result with label shows that the setter hands back the object it was
        // called on, which is what lets scripts chain calls.
        EXPECT_TRUE(boolean(std::string("return label:setString(") + c.given + ") == label"));
        EXPECT_EQ(label()->getString(), c.kept);
    }
    // This reads what the last row left behind: nil was stored as an empty text.
    EXPECT_EQ(text("return label:getString()"), "");
}

TEST_F(LabelBindingsTest, OmittedShadowAndOutlineArgumentsTakeTheEnginesDefaults)
{
    EXPECT_TRUE(boolean("return label:enableShadow() == label and label:isShadowEnabled()"));
    // The colour comes back as fractions from 0 to 1, although enableShadow takes bytes. The
    // joined strings rely on Lua writing whole numbers without a fraction, so 1.0 reads as 1.
    EXPECT_EQ(text("local c = label:getShadowColor() return c.r .. ',' .. c.g .. ',' .. c.b .. ',' .. c.a"), "0,0,0,1");
    EXPECT_EQ(text("local o = label:getShadowOffset() return o.width .. ',' .. o.height"), "2,-2");
    EXPECT_EQ(number("return label:getShadowBlurRadius()"), 0);
    // Bytes become fractions of 255: the red 255 gives 1 and the alpha 51 gives 51 / 255 = 0.2.
    run("label:enableShadow({r = 255, g = 0, b = 0, a = 51}, {width = 3, height = 4})");
    EXPECT_EQ(label()->getShadowColor(), Color4F(1, 0, 0, 0.2f));
    EXPECT_EQ(text("local o = label:getShadowOffset() return o.width .. ',' .. o.height"), "3,4");
    // Called without an argument, disableEffect takes the shadow away as well.
    run("label:disableEffect()");
    EXPECT_FALSE(boolean("return label:isShadowEnabled()"));

    // Without a size the outline keeps none; a fractional size is cut to whole points.
    run("label:enableOutline({r = 255, g = 0, b = 0, a = 255})");
    EXPECT_EQ(number("return label:getOutlineSize()"), 0);
    run("label:enableOutline({r = 255, g = 0, b = 0, a = 255}, 2.7)");
    EXPECT_EQ(number("return label:getOutlineSize()"), 2);
    // Colour and size are kept separately, so the red given with the outline reads back as 1 while
    // the size is 2.
    EXPECT_EQ(text("local c = label:getEffectColor() return c.r .. ',' .. c.g"), "1,0");
}

TEST_F(LabelBindingsTest, PairSettersKeepTheOtherHalf)
{
    // Both halves start at values other than zero, so a setter that clears its partner is caught:
    // setWidth(100) must leave 100x30, and setHeight(40) then 100x40.
    run("label:setDimensions(50, 30)");
    EXPECT_TRUE(boolean("return label:setWidth(100) == label"));
    EXPECT_EQ(label()->getDimensions(), Size(100, 30));
    EXPECT_EQ(text("return label:getWidth() .. 'x' .. label:getHeight()"), "100x30");
    run("label:setHeight(40)");
    EXPECT_EQ(text("local d = label:getDimensions() return d.width .. 'x' .. d.height"), "100x40");

    run("label:setAlignment(2, 1)");
    EXPECT_EQ(label()->getVerticalAlignment(), TextVAlignment::CENTER);
    // With one argument only the horizontal half changes. The vertical 1 from the call before
    // stays, so the pair reads 0,1.
    run("label:setAlignment(0)");
    EXPECT_EQ(text("return label:getTextAlignment() .. ',' .. label:getVerticalAlignment()"), "0,1");
    run("label:setHorizontalAlignment(1)");
    EXPECT_EQ(label()->getVerticalAlignment(), TextVAlignment::CENTER);
    // The vertical setter takes the horizontal half from the label in turn: 1 was set just above,
    // so the pair ends as 1,2.
    run("label:setVerticalAlignment(2)");
    EXPECT_EQ(text("return label:getHorizontalAlignment() .. ',' .. label:getVerticalAlignment()"), "1,2");

    EXPECT_TRUE(boolean("return label:setClipMarginEnabled(true):isClipMarginEnabled()"));
}

TEST_F(LabelBindingsTest, FontFormsArePickedByWhatTheArgumentsAre)
{
    // The texture is borrowed from a sprite of the same picture, so that the overloads can be
    // given either a texture object or a file name for identical content.
    let("digits", "fw.Sprite:create('digits.png'):getTexture()");
    // A picture or plist that cannot be found gives nil and raises no error, so scripts have to
    // test the result before using it.
    const struct {
        const char* make;
        const char* type; // tolua.type of the result
    } cases[] = {
        {"fw.Label:createWithCharMap(digits, 4, 8, 48)", "fw.Label"},
        {"fw.Label:createWithCharMap('digits.png', 4, 8, 48)", "fw.Label"},
        {"fw.Label:createWithCharMap('missing.png', 4, 8, 48)", "nil"},
        {"fw.Label:createWithCharMap('missing.plist')", "nil"},
        {"fw.Label:createWithSystemFont('Hi', 'Sans', 20, {width = 80, height = 0}, 1)", "fw.Label"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.make);
        // tolua.type answers with the text nil for a nil value, so rows that succeed and rows that
        // fail go through one comparison.
        EXPECT_EQ(text(std::string("return tolua.type(") + c.make + ")"), c.type);
    }
    // Unlike the chaining setters, setCharMap answers whether it worked. The and makes both the
    // texture form and the file form count.
    EXPECT_TRUE(boolean("return label:setCharMap(digits, 4, 8, 48) and label:setCharMap('digits.png', 4, 8, 48)"));
    EXPECT_EQ(label()->getLabelKind(), LabelKind::CHARMAP);
    EXPECT_FALSE(boolean("return label:setCharMap('missing.png', 4, 8, 48)"));

    // Three or four arguments try the configuration form first.
    let("ttf", "fw.Label:create()");
    EXPECT_TRUE(boolean("return ttf:initWithTTF({fontFilePath = SANS, fontSize = 18}, 'ab', 1)"));
    EXPECT_EQ(object<Label>("ttf")->getLabelKind(), LabelKind::TTF);
    EXPECT_EQ(number("return ttf:getTTFConfig().fontSize"), 18);
    // Here the text comes first and the font path second, with six arguments in all. The text abc
    // read back below shows that the first argument was not taken for a configuration.
    EXPECT_TRUE(boolean("return ttf:initWithTTF('abc', SANS, 20, {width = 0, height = 0}, 0, 1)"));
    EXPECT_EQ(object<Label>("ttf")->getString(), "abc");
    EXPECT_TRUE(boolean("return ttf:setTTFConfig({fontFilePath = SANS, fontSize = 22})"));
    EXPECT_EQ(number("return ttf:getTTFConfig().fontSize"), 22);
    // The table given to setTTFConfig has no italics field, and a field left out ends up switched
    // off.
    EXPECT_FALSE(object<Label>("ttf")->getTTFConfig().italics);
}

TEST_F(LabelBindingsTest, LettersOfATrueTypeLabelAreSpritesUpToTheLast)
{
    let("ttf", "fw.Label:create()");
    // The checks below need real letters, so the test stops here if the font cannot be set up.
    ASSERT_TRUE(boolean("return ttf:initWithTTF({fontFilePath = SANS, fontSize = 20}, 'ab')"));
    EXPECT_EQ(text("return tolua.type(ttf:getLetter(1))"), "fw.Sprite");
    // Asking twice for one index must give the same sprite, so what a script changes on a letter
    // is still there at the next request.
    EXPECT_TRUE(boolean("return ttf:getLetter(0) == ttf:getLetter(0)"));
    // The text ab has letters 0 and 1, so 2 is the first index past the end. It gives nil, as do a
    // negative index and one far too high, and none of them raises an error.
    for (const char* index : {"2", "-1", "99"}) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(isNil(std::string("return ttf:getLetter(") + index + ")"));
    }
    // No module registers the glyph atlas's type: the label gives nil for it.
    EXPECT_EQ(number("return select('#', ttf:getFontAtlas())"), 1);
    EXPECT_TRUE(isNil("return ttf:getFontAtlas()"));
}

} // namespace
} // namespace fw::test
