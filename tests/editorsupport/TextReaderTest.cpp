// The text reader: the string, font, area, alignment and effects of a text
// widget from JSON, editor binary JSON, the editor's XML and binary options.
#include <tinyxml2.h>

#include <string>
#include <vector>

#include "AtelierWriter.h"
#include "LanguageWriter.h"
#include "LayoutTestSupport.h"
#include "TextOptionsWriter.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/localization/BinLocalizationManager.h"
#include "editor-support/atelier/readers/GUIReader.h"
#include "editor-support/atelier/readers/TextReader.h"
#include "ui/widgets/Text.h"

namespace fw::test {
namespace editorsupport_text_reader_test {

namespace {

using atelier::TextReader;

// The document is returned by move, as rapidjson documents cannot be copied. It keeps its own copy
// of the strings, so it does not depend on `text` afterwards.
rapidjson::Document parse(const char* text)
{
    rapidjson::Document document;
    document.Parse(text);
    return document;
}

TextReader* reader()
{
    return TextReader::getInstance();
}

// gtest creates a new fixture for each test, so each one starts with a fresh text widget. The
// language data and the GUI reader belong to singletons that outlive a test, which is why TearDown
// deals with both before the base class cleans up.
class TextReaderTest : public LayoutTest {
protected:
    void TearDown() override
    {
        atelier::BinLocalizationManager::getInstance()->loadLanguageData(nullptr, 0);
        atelier::GUIReader::destroyInstance();
        LayoutTest::TearDown();
    }
    ui::Text* text = ui::Text::create();

    // Wraps the members in an unnamed root object and reads them back through a real loader. A
    // failed ASSERT leaves only this helper; the calling test goes on with the widget unchanged.
    void readBinary(std::vector<BinValue> members)
    {
        const std::vector<uint8_t> bytes = writeAtelierBinary(BinValue::object("", std::move(members)));
        atelier::AtelierLoader loader;
        ASSERT_TRUE(loader.readAtelierBinBuff(bytes.data(), bytes.size()));
        reader()->readPropertiesFromAtelierBinary(text, &loader, loader.getRootNode());
    }
    // Verifies the table as the loader does, then applies it.
    bool apply(const std::vector<uint8_t>& bytes)
    {
        flatbuffers::Verifier verifier(bytes.data(), bytes.size());
        const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(bytes.data());
        // The generated check comes first, because the reader's check follows offsets inside the
        // table. Both run before the widget is touched, so a refused table leaves it as it was.
        if (!verifier.VerifyBuffer<atelier::TextOptionsTable>(nullptr) ||
            !reader()->verifyBinaryOptions(verifier, table)) {
            return false;
        }
        reader()->applyBinaryOptions(text, table);
        return true;
    }
};

// Absent text and font size are overwritten with "Text Label" and 20, not left alone. The area is
// different: areaWidth 10 without areaHeight keeps 50 by 60, and the second read gives both keys
// and sets 10 by 20.
TEST_F(TextReaderTest, JsonWithoutTextShowsTheLabelTextAtSizeTwenty)
{
    text->setTextAreaSize(Size(50, 60));
    reader()->readPropertiesFromJson(text, parse(R"({"areaWidth":10,"hAlignment":2,"fontName":"Sans"})"));
    EXPECT_EQ(text->getString(), "Text Label");
    EXPECT_EQ(text->getFontSize(), 20.0f);
    EXPECT_EQ(text->getTextAreaSize(), Size(50, 60)) << "both area keys are needed";
    EXPECT_EQ(text->getTextHorizontalAlignment(), TextHAlignment::RIGHT);
    EXPECT_EQ(text->getFontName(), "Sans");

    reader()->readPropertiesFromJson(text, parse(R"({"text":"Hi","fontSize":30,"areaWidth":10,"areaHeight":20})"));
    EXPECT_EQ(text->getString(), "Hi");
    EXPECT_EQ(text->getFontSize(), 30.0f);
    EXPECT_EQ(text->getTextAreaSize(), Size(10, 20));
}

// The font name is looked up below the GUI reader's file path, and a file found there replaces the
// name with its full path. With no fontName the lookup would hit just the folder, and the font
// name must end up empty.
TEST_F(TextReaderTest, AFontBesideTheUiFileIsUsedAsAFile)
{
    writeFile("Custom.ttf", std::string("font"));
    atelier::GUIReader::getInstance()->setFilePath(folder + "/");
    reader()->readPropertiesFromJson(text, parse(R"({"fontName":"Custom.ttf"})"));
    EXPECT_EQ(text->getFontName(), full("Custom.ttf"));
    reader()->readPropertiesFromJson(text, parse(R"({"text":"no font"})"));
    EXPECT_EQ(text->getFontName(), "") << "the folder itself is no font";
}

// Unlike plain JSON, absent keys leave the widget alone: "Kept" survives the first read. The area
// goes from 50 by 60 to 10 by 60, then to 10 by 20 once the height arrives.
TEST_F(TextReaderTest, BinaryJsonKeepsTheStringAndSetsOneAreaSideAtATime)
{
    text->setString("Kept");
    text->setTextAreaSize(Size(50, 60));
    readBinary(
        {BinValue::number("areaWidth", "10"), BinValue::number("colorG", "7"), BinValue::number("hAlignment", "9")});
    EXPECT_EQ(text->getString(), "Kept");
    EXPECT_EQ(text->getTextAreaSize(), Size(10, 60));
    EXPECT_EQ(text->getColor(), Color3B(255, 7, 255)) << "colour keys are applied by the end step";
    EXPECT_EQ(text->getTextHorizontalAlignment(), TextHAlignment::LEFT) << "an unknown alignment reads as the first";

    // The size 99999 is limited to kMaxFontSize.
    readBinary(
        {BinValue::number("areaHeight", "20"), BinValue::text("text", "New"), BinValue::number("fontSize", "99999")});
    EXPECT_EQ(text->getTextAreaSize(), Size(10, 20));
    EXPECT_EQ(text->getString(), "New");
    EXPECT_EQ(text->getFontSize(), TextReader::kMaxFontSize);
}

TEST_F(TextReaderTest, BinaryOptionsColourTheLettersAndLeaveTheNodeColour)
{
    TextOptions options;
    // ColorStruct takes alpha first, so this is red with alpha 128, which Color4B below writes as
    // (255, 0, 0, 128).
    options.node.color = atelier::ColorStruct(128, 255, 0, 0);
    // A colour unlike both the default and the table's makes any write to the node colour visible.
    text->setColor(Color3B(1, 2, 3));
    ASSERT_TRUE(apply(options.write()));
    EXPECT_EQ(text->getTextColor(), Color4B(255, 0, 0, 128));
    EXPECT_EQ(text->getColor(), Color3B(1, 2, 3));
    EXPECT_EQ(text->getString(), "Hello");
    EXPECT_EQ(text->getFontSize(), 24.0f);
}

TEST_F(TextReaderTest, CustomSizeDecidesWhetherTheNodeSizeIsKept)
{
    for (bool custom : {false, true}) {
        TextOptions options;
        options.customSize = custom;
        options.node.size = atelier::PointStruct(123, 45);
        // apply works on the fixture's `text`, so it is replaced on each pass. The flag and size
        // of the first pass then cannot carry over into the second.
        ui::Text* target = text = ui::Text::create();
        ASSERT_TRUE(apply(options.write()));
        EXPECT_EQ(target->isIgnoreContentAdaptWithSize(), !custom);
        // Without a custom size the widget adapts to its content, so no fixed size can be
        // expected.
        if (custom) {
            EXPECT_EQ(target->getContentSize(), Size(123, 45));
        }
    }
}

// The writer's own outline size is 3 but is left out of the table here, so the 1 has to come from
// the reader.
TEST_F(TextReaderTest, OutlineWithoutASizeUsesOne)
{
    TextOptions options;
    options.outline = true;
    options.outlineSizeWritten = false;
    ASSERT_TRUE(apply(options.write()));
    EXPECT_EQ(text->getOutlineSize(), 1);
}

// The language holds a single entry. "greeting" is found and shows "Bonjour"; "farewell" has no
// entry, so the key itself is shown.
TEST_F(TextReaderTest, ALocalizedTextShowsItsTranslationOrItsKey)
{
    const std::vector<uint8_t> language = writeLanguage({{"greeting", "Bonjour"}});
    ASSERT_TRUE(atelier::BinLocalizationManager::getInstance()->loadLanguageData(language.data(), language.size()));
    const struct {
        std::string key;
        std::string shown;
    } cases[] = {{"greeting", "Bonjour"}, {"farewell", "farewell"}};
    for (const auto& c : cases) {
        TextOptions options;
        options.localized = true;
        options.text = c.key;
        ASSERT_TRUE(apply(options.write()));
        EXPECT_EQ(text->getString(), c.shown);
    }
}

// The check fails before anything is applied, so the earlier string is still there.
TEST_F(TextReaderTest, ATableWithoutItsTextIsRefused)
{
    TextOptions options;
    options.withText = false;
    text->setString("before");
    EXPECT_FALSE(apply(options.write()));
    EXPECT_EQ(text->getString(), "before");
}

// "HT_Center" reads as 1, while "VT_Middle" is not a known name and stays 0. The outline is
// enabled without size or colour, which gives size 1 and opaque black.
TEST_F(TextReaderTest, XmlOptionsReadBackWithTheEditorsDefaults)
{
    tinyxml2::XMLDocument doc;
    doc.Parse(R"(<AbstractNodeData Name="t" HorizontalAlignmentType="HT_Center" VerticalAlignmentType="VT_Middle"
                   OutlineEnabled="True" IsCustomSize="False"><FontResource Path="" Plist="" Type="Normal"/></AbstractNodeData>)");
    flatbuffers::FlatBufferBuilder b;
    b.Finish(reader()->buildOptionsFromXml(doc.RootElement(), &b));
    // The table points into the builder's buffer, so `b` has to live until the widget has been
    // built from it below.
    const auto* table = flatbuffers::GetRoot<atelier::TextOptionsTable>(b.GetBufferPointer());
    EXPECT_EQ(table->text()->str(), "Text Label");
    EXPECT_EQ(table->font_size(), 20);
    EXPECT_EQ(table->h_alignment(), 1);
    EXPECT_EQ(table->v_alignment(), 0) << "an unknown alignment name leaves the default";
    EXPECT_EQ(table->outline_size(), 1);
    ASSERT_NE(table->outline_color(), nullptr);
    EXPECT_EQ(table->outline_color()->a(), 255);
    EXPECT_EQ(table->outline_color()->r(), 0);
    EXPECT_EQ(table->shadow_offset_y(), -2.0f);
    EXPECT_EQ(table->widget_options()->name()->str(), "t");

    auto* built = dynamic_cast<ui::Text*>(
        reader()->createNodeFromBinaryOptions(reinterpret_cast<const flatbuffers::Table*>(table)));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->getString(), "Text Label");
    EXPECT_EQ(built->getName(), "t");
}

} // namespace
} // namespace editorsupport_text_reader_test

} // namespace fw::test
