// The rich text and its elements built from Lua: the defaults an element
// takes, the element list a script edits, the anchor styles and the texts of
// wrong counts and values.
#include <string>

#include "UiScriptTest.h"
#include "ui/richtext/RichText.h"

namespace fw::test {
namespace {

using ui::RichElement;
using ui::RichElementText;
using ui::RichText;

// Each test drives one RichText from two sides: scripts change it through the global `rt`, and C++
// getters on `text` read back what arrived. A fault in the bindings therefore can't hide behind a
// matching fault in a Lua getter.
class RichTextBindingsTest : public UiScriptTest {
protected:
    void SetUp() override
    {
        UiScriptTest::SetUp();
        // A failed ASSERT inside the base's SetUp only leaves that function, so it has to be asked
        // for here before the Lua state is used.
        if (HasFatalFailure()) {
            return;
        }
        text = RichText::create();
        ASSERT_NE(text, nullptr);
        // The type name decides which class's methods a script finds on `rt`.
        setGlobal("rt", text, "fwui.RichText");
    }

    // Tags of the elements in order, as "1 2 3".
    std::string tags() const
    {
        std::string out;
        for (RichElement* element : text->getElements()) {
            // The separator goes in front of every tag but the first, so tags 1, 2 and 3 give "1 2
            // 3" and an empty list gives an empty string.
            out += (out.empty() ? "" : " ") + std::to_string(element->getTag());
        }
        return out;
    }

    // A plain pointer: the fixture neither retains nor releases the object.
    RichText* text = nullptr;
};

// A text element takes 6 to 14 arguments. The test makes one of each extreme and reads every
// optional field from both.
TEST_F(RichTextBindingsTest, ATextElementTakesTheDefaultsForWhatIsNotGiven)
{
    // The second call's optional values all differ from the defaults, so an argument that is
    // dropped or lands in the wrong field shows up below.
    run("rt:pushBackElement(fwui.RichElementText:create(1, {r = 10, g = 20, b = 30}, 300, 'hi', 'Arial', 12))\n"
        "rt:pushBackElement(fwui.RichElementText:create(2, {r = 1, g = 2, b = 3}, 255, 'go', 'Arial', 14, 16, 'u',\n"
        "  {r = 9, g = 9, b = 9}, 3, {r = 7, g = 7, b = 7}, {width = 4, height = 5}, 6, {r = 8, g = 8, b = 8}))");
    // This must stop the test on failure, because the elements at 0 and 1 are read next.
    ASSERT_EQ(text->getElements().size(), 2u);
    // The list holds base class pointers; the cast also proves that the script's call made a text
    // element.
    const auto* plain = dynamic_cast<RichElementText*>(text->getElements().at(0));
    ASSERT_NE(plain, nullptr);
    // The script passed 300, and the opacity is one byte: 300 - 256 = 44.
    EXPECT_EQ(plain->getOpacity(), 44);
    EXPECT_EQ(plain->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(plain->getText(), "hi");
    EXPECT_EQ(plain->getFontSize(), 12.0f);
    EXPECT_EQ(plain->getFlags(), 0u);
    EXPECT_EQ(plain->getUrl(), "");
    EXPECT_EQ(plain->getOutlineColor(), Color3B::WHITE);
    // Without an outline size the element holds -1, not 0.
    EXPECT_EQ(plain->getOutlineSize(), -1);
    EXPECT_EQ(plain->getShadowColor(), Color3B::BLACK);
    EXPECT_EQ(plain->getShadowOffset(), Size(2.0f, -2.0f));
    EXPECT_EQ(plain->getShadowBlurRadius(), 0);
    EXPECT_EQ(plain->getGlowColor(), Color3B::WHITE);

    const auto* full = dynamic_cast<RichElementText*>(text->getElements().at(1));
    ASSERT_NE(full, nullptr);
    // The seventh argument, 16, is the first optional one and arrives unchanged as the flags.
    EXPECT_EQ(full->getFlags(), 16u);
    EXPECT_EQ(full->getUrl(), "u");
    EXPECT_EQ(full->getOutlineColor(), Color3B(9, 9, 9));
    EXPECT_EQ(full->getOutlineSize(), 3);
    EXPECT_EQ(full->getShadowColor(), Color3B(7, 7, 7));
    EXPECT_EQ(full->getShadowOffset(), Size(4.0f, 5.0f));
    EXPECT_EQ(full->getShadowBlurRadius(), 6);
    EXPECT_EQ(full->getGlowColor(), Color3B(8, 8, 8));
}

TEST_F(RichTextBindingsTest, EveryElementKindIsMadeAndTyped)
{
    // Made in C++ so that the pointer can be compared at the end with the one that has been
    // through Lua.
    auto* node = Node::create();
    setGlobal("node", node, "fw.Node");
    // The image setters and pushBackElement are chained, so each must return its own object.
    // `bare` takes the other way to an element: new() without arguments, then init() with eight,
    // which also gives it tag 6.
    run("img = fwui.RichElementImage:create(3, {r = 0, g = 0, b = 0}, 255, 'pic.png')\n"
        "img:setWidth(20):setHeight(10):setUrl('there')\n"
        "custom = fwui.RichElementCustomNode:create(4, {r = 0, g = 0, b = 0}, 255, node)\n"
        "line = fwui.RichElementNewLine:create(5, {r = 0, g = 0, b = 0}, 255)\n"
        "bare = fwui.RichElementText:new()\n"
        "inited = bare:init(6, {r = 0, g = 0, b = 0}, 255, 'x', 'Arial', 10, 1, '')\n"
        "rt:pushBackElement(img):pushBackElement(custom):pushBackElement(line):pushBackElement(bare)");
    // tolua.type must name the concrete class and not the shared base. equalType compares against
    // a kind number: an image answers to 1, and a new line to 3 but not to 0.
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"tolua.type(img)", "fwui.RichElementImage"},
        {"tolua.type(custom)", "fwui.RichElementCustomNode"},
        {"tolua.type(line)", "fwui.RichElementNewLine"},
        {"tolua.type(bare)", "fwui.RichElementText"},
        {"tolua.type(fwui.RichElement:new())", "fwui.RichElement"},
        {"inited", "true"},
        {"img:equalType(1)", "true"},
        {"line:equalType(3)", "true"},
        {"line:equalType(0)", "false"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value(c.expression), c.expected) << c.expression;
    }
    // The order is that of the pushes, and the 6 shows that init() reached the element made by
    // new().
    EXPECT_EQ(tags(), "3 4 5 6");
    const auto* image = dynamic_cast<ui::RichElementImage*>(text->getElements().at(0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 20);
    EXPECT_EQ(image->getHeight(), 10);
    EXPECT_EQ(image->getUrl(), "there");
    const auto* custom = dynamic_cast<ui::RichElementCustomNode*>(text->getElements().at(1));
    ASSERT_NE(custom, nullptr);
    // The element holds the very node the script was given, not a copy.
    EXPECT_EQ(custom->getCustomNode(), node);
}

// removeElement takes either an index or an element. The checks build on each other, so each
// expected list starts from the one before.
TEST_F(RichTextBindingsTest, AScriptEditsTheElementList)
{
    // Indexes count from 0: inserting 4 at 1 turns "1 2 3" into "1 4 2 3". Index 99 lies past the
    // end, and element 9 is dropped rather than appended. `second` stays in a global for the
    // removal by object.
    run("function el(tag) return fwui.RichElementNewLine:create(tag, {r = 0, g = 0, b = 0}, 255) end\n"
        "second = el(2)\n"
        "rt:pushBackElement(el(1)):pushBackElement(second):pushBackElement(el(3))\n"
        "rt:insertElement(el(4), 1)\n"
        "rt:insertElement(el(9), 99)");
    EXPECT_EQ(tags(), "1 4 2 3");
    run("rt:removeElement(0)");
    EXPECT_EQ(tags(), "4 2 3");
    // Removal by object: element 2 goes wherever it stands, here from the middle.
    run("rt:removeElement(second)");
    EXPECT_EQ(tags(), "4 3");
    // Nil, an index past the end and a negative index leave the two elements alone.
    run("rt:removeElement(nil)\nrt:removeElement(7)\nrt:removeElement(-1)");
    EXPECT_EQ(tags(), "4 3");
    run("rt:clearElement()");
    EXPECT_EQ(tags(), "");
}

TEST_F(RichTextBindingsTest, AnchorStylesTakeTheirDefaults)
{
    // One anchor style is on at a time: the last one set.
    run("rt:setAnchorTextOutline(true)\nrt:setAnchorTextGlow(true)\nrt:setAnchorTextShadow(true)\n"
        "rt:setDefaults({KEY_FONT_SIZE = 30, KEY_FONT_FACE = 'Mono'})\n"
        "function rgb(c) return c.r .. ' ' .. c.g .. ' ' .. c.b end");
    // The three setters got only the flag, so the colours, offset, blur and size read here are
    // defaults. The shadow was set last and is the one still on. The values given to setDefaults
    // show up in the font getters, while getDefaults returns an empty table. Colour text is read
    // in either case, FF 80 00 giving 255 128 0, and is written in lower case.
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"rt:isAnchorTextShadowEnabled()", "true"},
        {"rt:isAnchorTextOutlineEnabled()", "false"},
        {"rgb(rt:getAnchorTextShadowColor3B())", "0 0 0"},
        {"rt:getAnchorTextShadowOffset().width .. ' ' .. rt:getAnchorTextShadowOffset().height", "2 -2"},
        {"rt:getAnchorTextShadowBlurRadius()", "0"},
        {"rgb(rt:getAnchorTextGlowColor3B())", "255 255 255"},
        {"rgb(rt:getAnchorTextOutlineColor3B())", "255 255 255"},
        {"rt:getAnchorTextOutlineSize()", "-1"},
        {"next(rt:getDefaults())", "nil"},
        {"rt:getFontSize()", "30"},
        {"rt:getFontFace()", "Mono"},
        {"rgb(rt:color3BWithString('#FF8000'))", "255 128 0"},
        {"rgb(fwui.RichText:color3BWithString('#0000ff'))", "0 0 255"},
        {"rt:stringWithColor3B({r = 255, g = 128, b = 0})", "#ff8000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value(c.expression), c.expected) << c.expression;
    }
}

// Markup can be given to a creator or to an existing object; the creator's third argument, a
// function, may be left out.
TEST_F(RichTextBindingsTest, MarkupMakesARichText)
{
    // The last markup never closes its tag, so the creator has to refuse it.
    run("m = fwui.RichText:createWithXML('<font size=\"20\">a<br/>b</font>', {}, function() end)\n"
        "ok = fwui.RichText:create():initWithXML('<b>x</b>', {})\n"
        "bad = fwui.RichText:createWithXML('<b>x', {})");
    EXPECT_EQ(value("tolua.type(m)"), "fwui.RichText");
    EXPECT_EQ(value("ok"), "true");
    // A failed parse gives nil instead of raising an error; tostring turns that into text that can
    // be compared.
    EXPECT_EQ(value("tostring(bad)"), "nil");
}

TEST_F(RichTextBindingsTest, WrongCountsAndWrongValuesRaiseTheirTexts)
{
    // The cases below use these two globals, which keeps a missing colour or element from being
    // the cause of an error.
    run("black = {r = 0, g = 0, b = 0}\nt = fwui.RichElementText:new()");
    struct Case {
        const char* code;
        std::string expected;
    };
    // A count outside the range is reported with one fixed expected number: both 5 and 15
    // arguments to the text creator name 6. An argument of a type that fits no form of an
    // overloaded method ends in the same text, which is why removeElement({}) reports 1 where 1
    // was expected. The creators' texts end in "\n " and the methods' in " \n".
    const Case cases[] = {
        {"fwui.RichElementText:create(1, black, 255, 'a', 'f')",
         wrongCount("fwui.RichElementText:create", 5, 6, "\n ")},
        {"fwui.RichElementText:create(1, black, 255, 'a', 'f', 1, 0, '', black, 1, black, {width = 0, height = 0}, 0, "
         "black, 1)",
         wrongCount("fwui.RichElementText:create", 15, 6, "\n ")},
        {"t:init(1, black, 255, 'a', 'f', 1, 0)", wrongCount("fwui.RichElementText:init", 7, 8, " \n")},
        {"fwui.RichElementImage:create(1, black, 255)", wrongCount("fwui.RichElementImage:create", 3, 4, "\n ")},
        {"fwui.RichElementNewLine:create(1, black)", wrongCount("fwui.RichElementNewLine:create", 2, 3, "\n ")},
        {"fwui.RichText:createWithXML('x')", wrongCount("fwui.RichText:createWithXML", 1, 2, "\n ")},
        {"rt:removeElement({})", wrongCount("fwui.RichText:removeElement", 1, 1, " \n")},
        {"rt:removeElement()", wrongCount("fwui.RichText:removeElement", 0, 1, " \n")},
        {"rt:setAnchorTextShadow()", wrongCount("fwui.RichText:setAnchorTextShadow", 0, 1, " \n")},
        {"rt:setAnchorTextGlow(true, black, 1)", wrongCount("fwui.RichText:setAnchorTextGlow", 3, 1, " \n")},
        {"rt:pushBackElement(nil)", invalidArguments("lua_fw_ui_RichText_pushBackElement")},
        {"rt:insertElement(nil, 0)", invalidArguments("lua_fw_ui_RichText_insertElement")},
        {"rt:insertElement(0, t)", invalidArguments("lua_fw_ui_RichText_insertElement")},
        {"fwui.RichElementCustomNode:create(1, black, 255, nil)",
         invalidArguments("lua_fw_ui_RichElementCustomNode_create")},
        {"fwui.RichElementCustomNode:new():init(1, black, 255, nil)",
         invalidArguments("lua_fw_ui_RichElementCustomNode_init")},
        {"rt:setAlignment('left', 0)", invalidArguments("lua_fw_ui_RichText_setAlignment")},
    };
    for (const Case& c : cases) {
        const std::string error = errorOf(std::string("local r = ") + c.code);
        // Only the end is compared, since Lua can put the chunk's name and line in front of the
        // text.
        EXPECT_TRUE(endsWith(error, c.expected)) << c.code << "\n  raised: " << error;
    }
    // None of the refused pushes and inserts left an element behind.
    EXPECT_EQ(tags(), "");
}

} // namespace
} // namespace fw::test
