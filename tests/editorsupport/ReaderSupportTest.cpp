// The readers' shared option reading: an editor XML object's attributes
// stored by a table of names, each field's type choosing how its text is
// read, and an element's colour read over a starting colour.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdint>
#include <string>

#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/TextureLookup.h"
#include "editor-support/atelier/readers/XmlFileData.h"

namespace fw::test {
namespace editorsupport_reader_support_test {

namespace {

using atelier::readXmlOption;
using atelier::readXmlOptions;

// Apart from the flag, the starting values differ from what the cases below expect, so an
// attribute that is skipped shows up: Byte="x" has to store 0, not leave the 7. The member order
// matters too, since the cases fill this struct by position.
struct Fields {
    bool flag = false;
    int32_t integer = -1;
    uint8_t byte = 7;
    float number = -1.0f;
    std::string text = "unset";
};

// The returned element belongs to the document, so the caller has to keep the document alive while
// using it. A parse error is recorded as a failure but does not stop the test.
const tinyxml2::XMLElement* parse(tinyxml2::XMLDocument& document, const char* xml)
{
    EXPECT_EQ(document.Parse(xml), tinyxml2::XML_SUCCESS);
    return document.FirstChildElement();
}

} // namespace

TEST(ReaderSupportTest, EachFieldTypeReadsItsTextAsTheEditorSpellsIt)
{
    struct Case {
        const char* xml;
        Fields expected;
    };
    // A byte keeps the low eight bits of its number, so 257 is stored as 1 (257 - 256). "1e1z" is
    // read up to the z as 1e1, giving 10, and "x" has no leading number, giving 0.
    const Case cases[] = {
        {R"(<O Flag="True" Int="-12" Byte="257" Num="2.5" Text="a b"/>)", {true, -12, 1, 2.5f, "a b"}},
        // Only "True" is true; numbers are read by their leading part.
        {R"(<O Flag="true" Int="8px" Byte="x" Num="1e1z" Text=""/>)", {false, 8, 0, 10.0f, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        tinyxml2::XMLDocument document;
        // Fresh for each case, so a value stored by the previous one cannot pass for this one's
        // result.
        Fields f;
        readXmlOptions(
            parse(document, c.xml),
            {{"Flag", &f.flag}, {"Int", &f.integer}, {"Byte", &f.byte}, {"Num", &f.number}, {"Text", &f.text}});
        EXPECT_EQ(f.flag, c.expected.flag);
        EXPECT_EQ(f.integer, c.expected.integer);
        EXPECT_EQ(f.byte, c.expected.byte);
        EXPECT_FLOAT_EQ(f.number, c.expected.number);
        EXPECT_EQ(f.text, c.expected.text);
    }
}

TEST(ReaderSupportTest, NamesOutsideTheTableStoreNothing)
{
    Fields f;
    EXPECT_FALSE(readXmlOption("Other", "5", {{"Int", &f.integer}}));
    EXPECT_EQ(f.integer, -1);
    EXPECT_TRUE(readXmlOption("Int", "5", {{"Int", &f.integer}}));
    EXPECT_EQ(f.integer, 5);

    tinyxml2::XMLDocument document;
    // Names match by case: "int" is not "Int", and Text is not in this table, so the 5 stored
    // above has to survive instead of becoming 3.
    readXmlOptions(parse(document, R"(<O int="3" Text="kept"/>)"), {{"Int", &f.integer}});
    EXPECT_EQ(f.integer, 5);
    // A missing element reads as one without attributes.
    readXmlOptions(nullptr, {{"Int", &f.integer}});
    EXPECT_EQ(f.integer, 5);
}

TEST(ReaderSupportTest, AChoiceTakesItsWordsPlaceCountedFromItsFirst)
{
    struct Case {
        const char* value;
        int32_t first;
        int32_t expected;
    };
    // The stored value is the first number plus the word's index: "Right" has index 2, so it gives
    // 2 counted from 0 and 3 counted from 1.
    const Case cases[] = {
        {"Left", 0, 0},
        {"Right", 0, 2},
        {"Right", 1, 3},
        // Words are matched whole and as written; anything else keeps the field.
        {"right", 0, -1},
        {"Centre", 0, -1},
        {"", 0, -1},
        {nullptr, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(null)");
        // No word can give -1 here, so it marks a field that was left alone.
        int32_t field = -1;
        const atelier::XmlChoice align{&field, {"Left", "Center", "Right"}, c.first};
        // The result is true even for an unknown word or a null value: it tells that the name is
        // in the table, not that something was stored.
        EXPECT_TRUE(readXmlOption("Align", c.value, {{"Align", &align}}));
        EXPECT_EQ(field, c.expected);
    }
}

TEST(ReaderSupportTest, ATextureSlotOutsideTheTableLoadsTheLastSlot)
{
    struct Slots {
        std::string loaded;
    };
    // Slots are picked by index, and the last one doubles as the fallback: both 3 and -1 end up at
    // index 2.
    const atelier::TextureSlotLoad<Slots> slots[] = {
        [](Slots* s, const std::string& path, fw::ui::TextureSource) { s->loaded = "back:" + path; },
        [](Slots* s, const std::string& path, fw::ui::TextureSource) { s->loaded = "cross:" + path; },
        [](Slots* s, const std::string& path, fw::ui::TextureSource source) {
            // The prefix depends on the source, which shows that the caller's source reaches the
            // loader unchanged.
            s->loaded = (source == fw::ui::TextureSource::SPRITE_FRAME ? "frame:" : "disabled:") + path;
        },
    };
    struct Case {
        int which;
        fw::ui::TextureSource source;
        const char* expected;
    };
    const Case cases[] = {
        {0, fw::ui::TextureSource::LOCAL_FILE, "back:a.png"},
        {1, fw::ui::TextureSource::LOCAL_FILE, "cross:a.png"},
        {2, fw::ui::TextureSource::SPRITE_FRAME, "frame:a.png"},
        {3, fw::ui::TextureSource::LOCAL_FILE, "disabled:a.png"},
        {-1, fw::ui::TextureSource::LOCAL_FILE, "disabled:a.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.which);
        Slots widget;
        atelier::loadTextureSlot(slots, &widget, c.which, "a.png", c.source);
        EXPECT_EQ(widget.loaded, c.expected);
    }
}

TEST(ReaderSupportTest, AColourIsReadOverItsStartAndItsAlphaOnlyWhenAsked)
{
    tinyxml2::XMLDocument document;
    // R and B are left out on purpose, so the result has to take them from the starting colour.
    const tinyxml2::XMLElement* color = parse(document, R"(<C A="10" G="300"/>)");
    // The arguments run alpha, red, green, blue, so the starting alpha is 200.
    const atelier::ColorStruct start(200, 1, 2, 3);
    const atelier::ColorStruct withAlpha = atelier::readXmlColor(color, start, true);
    EXPECT_EQ(withAlpha.a(), 10);
    EXPECT_EQ(withAlpha.r(), 1);
    // 300 does not fit a byte and wraps to 44 (300 - 256).
    EXPECT_EQ(withAlpha.g(), 300 & 0xff);
    EXPECT_EQ(withAlpha.b(), 3);
    // Without the alpha flag the element's A="10" is ignored and the starting 200 stays.
    EXPECT_EQ(atelier::readXmlColor(color, start, false).a(), 200);
}

} // namespace editorsupport_reader_support_test
} // namespace fw::test
