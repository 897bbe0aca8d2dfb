// The rich text's markup and style defaults: colour text both ways, the
// defaults map and the link style setters, the elements that markup gives
// (styles nested and combined, links, images, breaks, entities), malformed
// markup, and base style values that hold markup characters.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "RichTextTestSupport.h"

namespace fw::test {
namespace {

// Goes through the rich text's own formatter, so colours in the expected lines are lowercase
// "#rrggbb". That formatter is held to literal strings in the first test below; the other tests
// lean on it.
std::string str(const Color3B& color)
{
    return RichText::stringWithColor3B(color);
}

// An element as one line: kind and the fields that markup sets.
std::string describe(RichElement* element)
{
    // Shared by the font size and the shadow offset. The longest %g text of a float, such as
    // "-1.23457e+38", has 12 characters, so two of them with a comma and the terminator still fit
    // in 32.
    char size[32];
    switch (element->getType()) {
    case RichElement::Type::TEXT: {
        // The downcasts here and in the image case rest on getType() alone, so an element has to
        // report the type it really is.
        auto* text = static_cast<RichElementText*>(element);
        // %g drops trailing zeros and rounds to six digits: 12 prints as "12", and 12 * 0.8 * 0.8
        // as "7.68" although no float holds it exactly.
        std::snprintf(size, sizeof size, "%g", static_cast<double>(text->getFontSize()));
        std::string line = "text '" + text->getText() + "' " + text->getFontName() + " " + size + " " +
                           str(text->getColor()) + " flags " + std::to_string(text->getFlags());
        if (!text->getUrl().empty()) {
            line += " url " + text->getUrl();
        }
        // Outline, shadow and glow values are printed only when their flag is set, so a case
        // without them need not spell out their defaults.
        if (text->getFlags() & RichElementText::FLAG_OUTLINE) {
            line += " outline " + str(text->getOutlineColor()) + " " + std::to_string(text->getOutlineSize());
        }
        if (text->getFlags() & RichElementText::FLAG_SHADOW) {
            std::snprintf(size, sizeof size, "%g,%g", static_cast<double>(text->getShadowOffset().width),
                          static_cast<double>(text->getShadowOffset().height));
            line += " shadow " + str(text->getShadowColor()) + " " + size + " " +
                    std::to_string(text->getShadowBlurRadius());
        }
        if (text->getFlags() & RichElementText::FLAG_GLOW) {
            line += " glow " + str(text->getGlowColor());
        }
        return line;
    }
    case RichElement::Type::IMAGE: {
        auto* image = static_cast<RichElementImage*>(element);
        // A size of -1 means the markup gave none. The url stands in quotes so that an empty one
        // still shows in the line.
        return "image " + image->getFilePath() + " " + std::to_string(image->getWidth()) + "x" +
               std::to_string(image->getHeight()) + " " + str(image->getColor()) + " url '" + image->getUrl() + "'";
    }
    case RichElement::Type::NEW_LINE:
        return "br " + str(element->getColor());
    case RichElement::Type::CUSTOM_NODE:
        return "node";
    }
    return "?";
}

// Keeps the order of the elements, so one vector comparison checks their number, order and fields
// together.
std::vector<std::string> describe(RichText* richText)
{
    std::vector<std::string> lines;
    for (RichElement* element : richText->getElements()) {
        lines.push_back(describe(element));
    }
    return lines;
}

struct ColorCase {
    std::string text;
    Color3B expected;
};

TEST(RichTextColor, ColourTextIsReadByItsLengthAndUnreadComponentsAreZero)
{
    // "#0f8" doubles each digit: 0x00, 0xff, 0x88 = 136. Of eight digits the last two are left
    // out. Any other length, a trailing space included, gives white. The first character is not
    // checked, so "x" serves as well as "#". In "#12g456" the first pair reads as 0x12, "g4" does
    // not read, and the valid "56" after it stays 0 too.
    const ColorCase cases[] = {
        {"#0f8", Color3B(0, 255, 136)},
        {"#0000FF", Color3B(0, 0, 255)},
        {"#0a141e28", Color3B(10, 20, 30)},
        {"red", Color3B::WHITE},
        {"", Color3B::WHITE},
        {"xAbCdEf", Color3B(0xab, 0xcd, 0xef)},
        {"#12g456", Color3B(0x12, 0, 0)},
        {"#zzz", Color3B(0, 0, 0)},
        {"#ff0000 ", Color3B::WHITE},
    };
    for (const ColorCase& c : cases) {
        EXPECT_EQ(str(RichText::color3BWithString(c.text)), str(c.expected)) << c.text;
    }
    // Alpha comes last, 128 as "80". The line after checks that a component below 16 keeps its
    // leading zero.
    EXPECT_EQ(RichText::stringWithColor4B(Color4B(255, 0, 16, 128)), "#ff001080");
    EXPECT_EQ(RichText::stringWithColor3B(Color3B(171, 1, 0)), "#ab0100");
}

using RichTextMarkup = RichTextTest;

TEST_F(RichTextMarkup, DefaultsAreCopiedByKeyConvertedAndNeverHandedOut)
{
    RichText* richText = RichText::create();
    EXPECT_EQ(richText->getFontFace(), "Verdana");
    EXPECT_FLOAT_EQ(richText->getFontSize(), 12);
    EXPECT_EQ(richText->getFontColor(), "#ffffff");
    EXPECT_EQ(richText->getAnchorFontColor(), "#0000FF");
    EXPECT_EQ(richText->getWrapMode(), RichText::BY_WORD);

    // Values are converted to the type of their key: the text "14.5" to a float, the text "1" to
    // the by-character mode, the integer 1 to a bool. A key that is not known changes nothing.
    richText->setDefaults({{RichText::KEY_FONT_SIZE, Value("14.5")},
                           {RichText::KEY_WRAP_MODE, Value("1")},
                           {RichText::KEY_ANCHOR_TEXT_BOLD, Value(1)},
                           {"KEY_UNKNOWN", Value(3)}});
    EXPECT_FLOAT_EQ(richText->getFontSize(), 14.5f);
    EXPECT_EQ(richText->getWrapMode(), RichText::BY_CHARACTER);
    EXPECT_TRUE(richText->isAnchorTextBoldEnabled());
    // getDefaults() comes back empty even right after values were set; the single getters above
    // are the way to read them.
    EXPECT_TRUE(richText->getDefaults().empty());
}

// Underline and strike-through act as one choice, and so do glow and shadow: turning one on
// replaces the other. Turning a style off clears it only if it is the current one.
TEST_F(RichTextMarkup, TurningALinkStyleOffLeavesAnotherInPlace)
{
    RichText* richText = RichText::create();
    richText->setAnchorTextUnderline(true);
    richText->setAnchorTextDel(false);
    EXPECT_TRUE(richText->isAnchorTextUnderlineEnabled());
    richText->setAnchorTextDel(true);
    EXPECT_TRUE(richText->isAnchorTextDelEnabled());
    EXPECT_FALSE(richText->isAnchorTextUnderlineEnabled());
    richText->setAnchorTextDel(false);
    EXPECT_FALSE(richText->isAnchorTextDelEnabled());

    // The values before any setter has run: no outline size, and a shadow offset of (2, -2).
    EXPECT_EQ(richText->getAnchorTextOutlineSize(), -1);
    EXPECT_EQ(richText->getAnchorTextShadowOffset(), Size(2, -2));
    richText->setAnchorTextGlow(true, Color3B(1, 2, 3));
    // Turning the outline off still stores its colour and size, and leaves the glow on.
    richText->setAnchorTextOutline(false, Color3B(4, 5, 6), 3);
    EXPECT_TRUE(richText->isAnchorTextGlowEnabled());
    EXPECT_EQ(str(richText->getAnchorTextOutlineColor3B()), "#040506");
    EXPECT_EQ(richText->getAnchorTextOutlineSize(), 3);
    richText->setAnchorTextShadow(true, Color3B::RED, Size(3, -4), 2);
    EXPECT_FALSE(richText->isAnchorTextGlowEnabled());
    EXPECT_TRUE(richText->isAnchorTextShadowEnabled());
    EXPECT_EQ(richText->getAnchorTextShadowOffset(), Size(3, -4));
    EXPECT_EQ(richText->getAnchorTextShadowBlurRadius(), 2);
}

struct MarkupCase {
    std::string markup;
    std::vector<std::string> elements;
};

TEST_F(RichTextMarkup, MarkupBecomesElementsStyledByEveryOpenTag)
{
    // What a run without its own face, size or colour looks like; each case adds the flag number.
    const std::string base = " Verdana 12 #ffffff flags ";
    // The flags add up: italic 1, bold 2, underline 4, strike-through 8, link 16, outline 32,
    // shadow 64, glow 128, so the three effects together give 224. Small multiplies the size by
    // 0.8 and big by 1.25: 20 becomes 16 or 25. A link without href is plain text, blanks between
    // tags make no element, and an image without a source is left out. Inside a link, images and
    // line breaks take the link's colour.
    const MarkupCase cases[] = {
        {"plain text", {"text 'plain text'" + base + "0"}},
        {"<i>a<b>b</b>c</i>", {"text 'a'" + base + "1", "text 'b'" + base + "3", "text 'c'" + base + "1"}},
        {"<font size=\"20\"><small>s</small><big>g</big></font>",
         {"text 's' Verdana 16 #ffffff flags 0", "text 'g' Verdana 25 #ffffff flags 0"}},
        {"<small><small>x</small></small>", {"text 'x' Verdana 7.68 #ffffff flags 0"}},
        {"<b><font face=\"Serif\" color=\"#f00\">x</font>y</b>",
         {"text 'x' Serif 12 #ff0000 flags 2", "text 'y'" + base + "2"}},
        {"<a href=\"http://e.x/\">go</a>", {"text 'go' Verdana 12 #0000ff flags 16 url http://e.x/"}},
        {"<a>t</a>", {"text 't'" + base + "0"}},
        {"<b>one</b> \n <b>two</b>", {"text 'one'" + base + "2", "text 'two'" + base + "2"}},
        {"&lt;&gt;&amp;&quot;&apos;&#65;&#x42;", {"text '<>&\"'AB'" + base + "0"}},
        {"<u>u</u><del>d</del>", {"text 'u'" + base + "4", "text 'd'" + base + "8"}},
        {"<outline color=\"#ff0000\" size=\"2\"><shadow><glow color=\"#00ff00\">e</glow></shadow></outline>",
         {"text 'e'" + base + "224 outline #ff0000 2 shadow #000000 0,0 0 glow #00ff00"}},
        {"<shadow color=\"#010203\" offsetWidth=\"4\" offsetHeight=\"-5\" blurRadius=\"1\">s</shadow>",
         {"text 's'" + base + "64 shadow #010203 4,-5 1"}},
        {"<unknown kind=\"x\">t</unknown>", {"text 't'" + base + "0"}},
        {"a<br/>b", {"text 'a'" + base + "0", "br #ffffff", "text 'b'" + base + "0"}},
        {"<img src=\"p.png\" width=\"30\"/><img/><img src=\"\"/>", {"image p.png 30x-1 #ffffff url ''"}},
        {"<a href=\"u\"><img src=\"p.png\" height=\"7\"/><br/></a>",
         {"image p.png -1x7 #0000ff url 'u'", "br #0000ff"}},
    };
    for (const MarkupCase& c : cases) {
        RichText* richText = RichText::createWithXML(c.markup);
        // Has to stop the test here, since describe() would go through the null pointer. The cases
        // after a failed one are then not run.
        ASSERT_NE(richText, nullptr) << c.markup;
        EXPECT_EQ(describe(richText), c.elements) << c.markup;
    }
}

TEST_F(RichTextMarkup, LinkStylesOfTheRichTextApplyToTheNextRead)
{
    RichText* richText = RichText::create();
    // The styles are set on the widget before it reads its markup; the read picks them up for its
    // links.
    richText->setAnchorTextUnderline(true);
    richText->setAnchorFontColor("#00ff00");
    richText->setAnchorTextOutline(true, Color3B(9, 9, 9), 2);
    ASSERT_TRUE(richText->initWithXML("<a href=\"x\">l</a>"));
    // 52 is underline 4 + link 16 + outline 32.
    EXPECT_EQ(describe(richText),
              std::vector<std::string>({"text 'l' Verdana 12 #00ff00 flags 52 url x outline #090909 2"}));

    // The defaults given to the read win over the stored ones.
    RichText* given =
        RichText::createWithXML("<a href=\"x\">l</a>", {{RichText::KEY_ANCHOR_TEXT_LINE, Value("VALUE_TEXT_LINE_DEL")},
                                                        {RichText::KEY_FONT_FACE, Value("Serif")},
                                                        {RichText::KEY_FONT_SIZE, Value(12.5f)}});
    ASSERT_NE(given, nullptr);
    // 24 is strike-through 8 + link 16. The colour was not given, so the link keeps the built-in
    // blue.
    EXPECT_EQ(describe(given), std::vector<std::string>({"text 'l' Serif 12.5 #0000ff flags 24 url x"}));
}

TEST_F(RichTextMarkup, MalformedMarkupGivesNoRichText)
{
    // In order: a tag left open, an end tag with no start, an attribute value without quotes, a
    // character reference that is not a number, a lone bracket, an attribute without a value, and
    // one without a name.
    const char* cases[] = {
        "<b>unclosed", "a</font>b", "<img src=x/>", "&#xZZ;", "<", "<b attr></b>", "<b =\"x\">t</b>",
    };
    for (const char* markup : cases) {
        EXPECT_EQ(RichText::createWithXML(markup), nullptr) << markup;
    }
    // Elements read before the error stay in a widget read into directly.
    RichText* richText = RichText::create();
    // createWithXML() returns null on such an error; initWithXML() only returns false, and the
    // caller still holds the widget.
    EXPECT_FALSE(richText->initWithXML("ok<b>broken"));
    // The runs "ok" and "broken": both are added before the missing end tag comes to light.
    EXPECT_EQ(richText->getElements().size(), 2);
}

// The base face, size and colour go into the wrapping tag as they are: a
// double quote in one ends the attribute early and the read fails, an entity
// in one is decoded like any other attribute's.
TEST_F(RichTextMarkup, BaseStyleValuesAreWrittenIntoTheWrappingTagAsTheyAre)
{
    const struct {
        const char* face;
        const char* color;
        const char* element; // empty: no rich text
    } cases[] = {
        {"Serif Bold", "#f00", "text 't' Serif Bold 12 #ff0000 flags 0"},
        {"a&amp;b", "#f00", "text 't' a&b 12 #ff0000 flags 0"},
        {"Ver\"dana", "#f00", ""},
        {"Verdana", "\"#f00", ""},
        {"\"><img src=\"evil.png\"/><font face=\"", "#f00", ""},
    };
    for (const auto& c : cases) {
        RichText* richText = RichText::createWithXML(
            "t", {{RichText::KEY_FONT_FACE, Value(c.face)}, {RichText::KEY_FONT_COLOR_STRING, Value(c.color)}});
        // An empty element text marks a read that must fail. There is then nothing to describe,
        // hence the continue.
        if (!*c.element) {
            EXPECT_EQ(richText, nullptr) << c.face << " " << c.color;
            continue;
        }
        ASSERT_NE(richText, nullptr) << c.face;
        EXPECT_EQ(describe(richText), std::vector<std::string>({c.element})) << c.face;
    }
}

TEST_F(RichTextMarkup, SizesAndColoursThatAreNotNumbersAreLaidOutWithoutHarm)
{
    // A font file and a system font by name, so that each size goes through both kinds of face.
    for (const std::string& face : {dejaVuSans(), std::string("Liberation Sans")}) {
        for (const char* size : {"nan", "inf", "-5", "0", "1e30", "abc", "99999"}) {
            RichText* richText = RichText::createWithXML("<font face=\"" + face + "\" size=\"" + size +
                                                         "\" color=\"#zz\">x y</font>"
                                                         "<img src=\"none.png\" width=\"-3\" height=\"nan\"/>");
            ASSERT_NE(richText, nullptr) << size;
            // Laid out once at its natural width and once on rows of 10, so both ways of placing
            // elements meet the odd sizes.
            richText->formatText();
            richText->setMaxLineWidth(10);
            richText->formatText();
            EXPECT_FALSE(richText->isFormatDirty()) << face << " " << size;
            // A size no font draws gives no renderer at all.
            const float read = static_cast<RichElementText*>(richText->getElements().at(0))->getFontSize();
            // Written as a negated range so that NaN, which fails every comparison, also lands in
            // this branch; "read <= 0 || read > 2048" would let it slip past. The missing image
            // must not leave a renderer either.
            if (!(read > 0 && read <= 2048)) {
                EXPECT_TRUE(renderers(richText).empty()) << size;
            }
        }
    }
}

TEST_F(RichTextMarkup, MarkupIsLaidOutAndItsLinksOpenThroughTheHandler)
{
    std::vector<std::string> opened;
    RichText* richText = RichText::createWithXML("<font face=\"" + dejaVuSans() +
                                                     "\" size=\"14\">see <a href=\"https://e.x/\">this</a></font>",
                                                 {}, [&](const std::string& url) { opened.push_back(url); });
    ASSERT_NE(richText, nullptr);
    // With the anchor at the lower left corner, the positions of the pieces inside the widget can
    // be used as points of the view, as onLink does below.
    richText->setAnchorPoint(Vec2::ZERO);
    scene->addChild(richText);
    frames();
    const std::vector<Node*> pieces = renderers(richText);
    ASSERT_EQ(pieces.size(), 2u);
    // Only the link's piece carries a listener; the plain "see " before it has none.
    EXPECT_EQ(pieces[0]->getComponent(ui::ListenerComponent::COMPONENT_NAME), nullptr);
    auto* link = static_cast<ui::ListenerComponent*>(pieces[1]->getComponent(ui::ListenerComponent::COMPONENT_NAME));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->getUrl(), "https://e.x/");
    Touch finger;
    // Two units in from the left edge of the piece, on its middle line.
    const Vec2 onLink(pieces[1]->getPositionX() + 2, pieces[1]->getPositionY());
    touch(finger, EventTouch::EventCode::BEGAN, onLink);
    touch(finger, EventTouch::EventCode::ENDED, onLink);
    // One tap opens the link exactly once.
    EXPECT_EQ(opened, std::vector<std::string>({"https://e.x/"}));
}

} // namespace
} // namespace fw::test
