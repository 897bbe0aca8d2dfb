// The button reader: the title, textures, nine-slicing and display state of a
// button from the editor's XML, binary options, JSON and editor binary JSON.
#include <tinyxml2.h>

#include <string>
#include <vector>

#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "2d/text/Label.h"
#include "AtelierWriter.h"
#include "LanguageWriter.h"
#include "LayoutTestSupport.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/localization/BinLocalizationManager.h"
#include "editor-support/atelier/readers/ButtonReader.h"
#include "ui/widgets/Button.h"

namespace fw::test {
namespace editorsupport_button_reader_test {

namespace {

using atelier::ButtonReader;

// Parse copies the strings into the document, so the text need not outlive the call.
rapidjson::Document parse(const char* text)
{
    rapidjson::Document document;
    document.Parse(text);
    return document;
}

ButtonReader* reader()
{
    return ButtonReader::getInstance();
}

// Holds the one builder behind all tables made from XML, and clears up the two singletons the
// tests put data into.
class ButtonReaderTest : public LayoutTest {
protected:
    void TearDown() override
    {
        // The localization manager and the frame cache outlive a test, so a language or frame left
        // in them could change the results of the next one.
        atelier::BinLocalizationManager::getInstance()->loadLanguageData(nullptr, 0);
        SpriteFrameCache::getInstance()->removeSpriteFrameByName("cached_frame.png");
        LayoutTest::TearDown();
    }
    // The options table the editor's XML gives, checked as the loader checks it.
    const atelier::ButtonOptionsTable* fromXml(const std::string& xml)
    {
        tinyxml2::XMLDocument doc;
        doc.Parse(xml.c_str());
        // Clearing drops the previous table, so a pointer from an earlier call is dead from here
        // on. Callers use up one table before asking for the next.
        builder.Clear();
        builder.Finish(reader()->buildOptionsFromXml(doc.RootElement(), &builder));
        flatbuffers::Verifier verifier(builder.GetBufferPointer(), builder.GetSize());
        EXPECT_TRUE(reader()->verifyBinaryOptions(
            verifier, flatbuffers::GetRoot<flatbuffers::Table>(builder.GetBufferPointer())));
        return flatbuffers::GetRoot<atelier::ButtonOptionsTable>(builder.GetBufferPointer());
    }
    // Gives null when the reader made something other than a button, so a caller can assert on the
    // result.
    ui::Button* build(const atelier::ButtonOptionsTable* table)
    {
        return dynamic_cast<ui::Button*>(
            reader()->createNodeFromBinaryOptions(reinterpret_cast<const flatbuffers::Table*>(table)));
    }
    flatbuffers::FlatBufferBuilder builder;
};

// The size is copied to the nine-slice size only when Scale9Enable is exactly True: the lower-case
// true of the last row leaves the width at 0. An absent FontSize gives 14 and an absent
// DisplayState gives true.
TEST_F(ButtonReaderTest, XmlDefaultsAndNineSliceSizeOnlyWhenEnabled)
{
    const struct {
        const char* xml;
        int fontSize;
        float scale9Width;
        bool displayState;
    } cases[] = {
        {R"(<O><Size X="40" Y="20"/></O>)", 14, 0.0f, true},
        {R"(<O Scale9Enable="True" FontSize="30" DisplayState="False"><Size X="40" Y="20"/></O>)", 30, 40.0f, false},
        {R"(<O Scale9Enable="true"><Size X="40" Y="20"/></O>)", 14, 0.0f, true},
    };
    for (const auto& c : cases) {
        const auto* table = fromXml(c.xml);
        EXPECT_EQ(table->font_size(), c.fontSize) << c.xml;
        // The nine-slice size is in the table even with slicing off, as zeros, so it can be read
        // without a null check.
        EXPECT_EQ(table->scale9_size()->width(), c.scale9Width) << c.xml;
        EXPECT_EQ(table->displaystate(), c.displayState) << c.xml;
    }
}

// The XML turns the outline on without a size or a colour, so the 1 comes from the reader's
// defaults, as does the font size of 14.
TEST_F(ButtonReaderTest, AnOutlineWithoutColourIsOpaqueBlackOfSizeOne)
{
    ui::Button* button = build(fromXml(R"(<O ButtonText="Go" OutlineEnabled="True"/>)"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTitleText(), "Go");
    ASSERT_NE(button->getTitleRenderer(), nullptr);
    EXPECT_EQ(button->getTitleRenderer()->getOutlineSize(), 1);
    EXPECT_EQ(button->getTitleFontSize(), 14.0f);
    // The absent display state reads as true, which leaves the button both enabled and bright.
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(button->isBright());
}

// Built by hand because the XML path fills in 14 for an absent font size. The create call stops
// after the texts, so the remaining fields take their defaults, and the reader applies the font
// size of 0 instead of keeping the button's own.
TEST_F(ButtonReaderTest, ATableWithoutAFontSizeAppliesZero)
{
    flatbuffers::FlatBufferBuilder b;
    atelier::NodeOptionValues values;
    auto node = atelier::NodeReader::writeNodeOptions(&b, values, {});
    auto ref = [&b] { return atelier::CreateResourceRefTableDirect(b, "", "", 0); };
    // Each reference is a table of its own and must be finished before the button's table is
    // begun.
    auto normal = ref(), pressed = ref(), disabled = ref(), font = ref();
    auto table = atelier::CreateButtonOptionsTableDirect(b, node, normal, pressed, disabled, font, "Title", "");
    b.Finish(table);
    ui::Button* button = build(flatbuffers::GetRoot<atelier::ButtonOptionsTable>(b.GetBufferPointer()));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTitleFontSize(), 0.0f);
    EXPECT_EQ(button->getTitleColor(), Color3B::WHITE) << "a missing title colour reads as white";
    EXPECT_TRUE(button->isEnabled());
}

// Both states name the same cached frame with the type Normal. The normal state finds it in the
// cache and turns into a sprite frame source, while the pressed state is left without a file.
TEST_F(ButtonReaderTest, OnlyTheNormalStateFallsBackToACachedSpriteFrame)
{
    // The cache key, not the texture's name, is what the XML path has to match.
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::create("sheet.png", Rect(0, 0, 4, 4)),
                                                    "cached_frame.png");
    ui::Button* button = build(fromXml(R"(<O><NormalFileData Path="cached_frame.png" Type="Normal"/>
        <PressedFileData Path="cached_frame.png" Type="Normal"/></O>)"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getNormalFile().type, ui::TextureSource::SPRITE_FRAME);
    EXPECT_EQ(button->getNormalFile().file, "cached_frame.png");
    EXPECT_EQ(button->getPressedFile().file, "");
}

// The language holds the one key start. A key without a translation is shown as it stands, and
// without IsLocalized even a known key is not looked up.
TEST_F(ButtonReaderTest, ALocalizedTitleShowsItsTranslationOrItself)
{
    const std::vector<uint8_t> language = writeLanguage({{"start", "Commencer"}});
    ASSERT_TRUE(atelier::BinLocalizationManager::getInstance()->loadLanguageData(language.data(), language.size()));
    EXPECT_EQ(build(fromXml(R"(<O ButtonText="start" IsLocalized="True"/>)"))->getTitleText(), "Commencer");
    EXPECT_EQ(build(fromXml(R"(<O ButtonText="quit" IsLocalized="True"/>)"))->getTitleText(), "quit");
    EXPECT_EQ(build(fromXml(R"(<O ButtonText="start"/>)"))->getTitleText(), "start");
}

// Two documents are read into the same button, so the second also shows which values replace those
// of the first.
TEST_F(ButtonReaderTest, JsonNullTextKeepsTheTitleAndNineSliceNeedsBothSizes)
{
    ui::Button* button = ui::Button::create();
    button->setTitleText("Kept");
    button->ignoreContentAdaptWithSize(false);
    // The height for slicing is missing, so the width of 80 is ignored as well and the plain 10 by
    // 12 applies.
    reader()->readPropertiesFromJson(
        button, parse(R"({"text":null,"scale9Enable":true,"scale9Width":80,"width":10,"height":12})"));
    EXPECT_EQ(button->getTitleText(), "Kept");
    EXPECT_EQ(button->getTitleFontName(), "") << "a missing font name sets the empty name";
    EXPECT_EQ(button->getTitleFontSize(), 14.0f);
    EXPECT_EQ(button->getContentSize(), Size(10, 12));

    reader()->readPropertiesFromJson(button, parse(R"({"text":"New","scale9Enable":true,"scale9Width":80,
        "scale9Height":30,"textColorR":300})"));
    EXPECT_EQ(button->getTitleText(), "New");
    EXPECT_EQ(button->getContentSize(), Size(80, 30));
    // Channels are cut to eight bits, so 300 becomes 300 - 256 = 44; the two absent channels read
    // as 255.
    EXPECT_EQ(button->getTitleColor(), Color3B(44, 255, 255));
}

// Unlike the JSON path, this one applies the nine-slice size even when neither side is given,
// which leaves the button 0 by 0.
TEST_F(ButtonReaderTest, BinaryJsonNineSliceWithoutSizesIsEmpty)
{
    ui::Button* button = ui::Button::create();
    // Numbers go in as text, as the format keeps every value in its string pool.
    const std::vector<uint8_t> bytes = writeAtelierBinary(
        BinValue::object("", {BinValue::number("scale9Enable", "1"), BinValue::text("text", "Hi"),
                              BinValue::number("textColorG", "9"), BinValue::number("fontSize", "18")}));
    atelier::AtelierLoader loader;
    ASSERT_TRUE(loader.readAtelierBinBuff(bytes.data(), bytes.size()));
    // The loader is passed along with the root because nodes are read through it, so it has to
    // stay alive during the call.
    reader()->readPropertiesFromAtelierBinary(button, &loader, loader.getRootNode());
    EXPECT_TRUE(button->isScale9Enabled());
    EXPECT_EQ(button->getContentSize(), Size(0, 0));
    EXPECT_EQ(button->getTitleText(), "Hi");
    // Only green is given; red and blue fall back to 255.
    EXPECT_EQ(button->getTitleColor(), Color3B(255, 9, 255));
    EXPECT_EQ(button->getTitleFontSize(), 18.0f);
}

} // namespace
} // namespace editorsupport_button_reader_test

} // namespace fw::test
