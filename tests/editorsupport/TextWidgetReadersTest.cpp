// The atlas text, bitmap-font text and text field readers: their widgets'
// properties from JSON, editor binary JSON, the editor's XML and binary
// options, with each form's own defaults.
#include <tinyxml2.h>

#include <string>
#include <vector>

#include "AtelierWriter.h"
#include "LanguageWriter.h"
#include "LayoutTestSupport.h"
#include "base/ObjectFactory.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/localization/BinLocalizationManager.h"
#include "editor-support/atelier/readers/GUIReader.h"
#include "editor-support/atelier/readers/NodeReader.h"
#include "editor-support/atelier/readers/TextAtlasReader.h"
#include "editor-support/atelier/readers/TextBMFontReader.h"
#include "editor-support/atelier/readers/TextFieldReader.h"
#include "ui/widgets/TextBMFont.h"
#include "ui/widgets/TextField.h"

namespace fw::test {
namespace editorsupport_text_widget_readers_test {

namespace {

using atelier::TextAtlasReader;
using atelier::TextBMFontReader;
using atelier::TextFieldReader;

// The document comes back by value and owns the text it parsed, so `text` need not outlive the
// call. Callers pass the result straight to a reader as a temporary, which lasts until that full
// statement ends.
rapidjson::Document parse(const char* text)
{
    rapidjson::Document document;
    document.Parse(text);
    return document;
}

// Shows the cells and first character an atlas text was given.
class AtlasProbe : public ui::TextAtlas {
public:
    // Built in two steps, then handed to the autorelease pool, so the tests use the pointer
    // without releasing it.
    static AtlasProbe* create()
    {
        auto* probe = new AtlasProbe();
        probe->init();
        probe->autorelease();
        return probe;
    }
    // The sides are cast because `Size` holds floats. A very large integer is rounded on the way,
    // which matters for the saturated height in the binary JSON cases.
    Size cells() const { return Size(static_cast<float>(_itemWidth), static_cast<float>(_itemHeight)); }
    const std::string& start() const { return _startCharMap; }
    // The map name as the reader passed it on. It shows whether a path prefix was added, and says
    // nothing of whether an image was made.
    const std::string& map() const { return _charMapFileName; }
};

// Gives each test a reader environment with a known path prefix and no translations left behind.
// The two static helpers cover the two binary routes: `readBinary` writes members as editor binary
// JSON and applies them to a widget, while `fromXml` builds an options table that the test
// inspects or applies itself.
class TextWidgetReadersTest : public LayoutTest {
protected:
    void SetUp() override
    {
        LayoutTest::SetUp();
        // JSON and binary JSON map paths get this prefix, so "digits.png" is expected as
        // "ui/digits.png". The binary options route leaves "map.png" as it is.
        atelier::GUIReader::getInstance()->setFilePath("ui/");
    }
    void TearDown() override
    {
        // The manager is shared by all tests, while the loaded bytes belong to this fixture, so it
        // is given empty data before `language` is destroyed.
        atelier::BinLocalizationManager::getInstance()->loadLanguageData(nullptr, 0);
        // Dropping the reader also drops the file path, which one test changes to its own folder.
        atelier::GUIReader::destroyInstance();
        LayoutTest::TearDown();
    }

    // Returns void because ASSERT_TRUE needs it. A failed load leaves this helper only, so the
    // calling test goes on and reports its own mismatches on the untouched widget.
    template <class Reader>
    static void readBinary(Reader* reader, ui::Widget* widget, std::vector<BinValue> members)
    {
        // A named local, declared before the loader, so the bytes outlive both the loader and the
        // read.
        const std::vector<uint8_t> bytes = writeAtelierBinary(BinValue::object("", std::move(members)));
        atelier::AtelierLoader loader;
        ASSERT_TRUE(loader.readAtelierBinBuff(bytes.data(), bytes.size()));
        reader->readPropertiesFromAtelierBinary(widget, &loader, loader.getRootNode());
    }
    // The table an XML object becomes, kept in `buffer`.
    template <class Reader>
    static const flatbuffers::Table* fromXml(Reader* reader, const char* xml, flatbuffers::FlatBufferBuilder* buffer)
    {
        // The XML document ends with this function, so whatever the reader needs from it has to be
        // in `buffer` by then. The returned table points into that builder's memory, and the
        // caller must keep the builder alive and unchanged while using it.
        tinyxml2::XMLDocument doc;
        doc.Parse(xml);
        // The buffer has to be finished before its pointer and size can be asked for.
        buffer->Finish(reader->buildOptionsFromXml(doc.RootElement(), buffer));
        // The verifier is limited to the finished bytes, so an offset leading outside them fails
        // the check.
        flatbuffers::Verifier verifier(buffer->GetBufferPointer(), buffer->GetSize());
        const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(buffer->GetBufferPointer());
        // An EXPECT, because ASSERT cannot be used in a function that returns a value. The XML is
        // printed to tell which case failed.
        EXPECT_TRUE(reader->verifyBinaryOptions(verifier, table)) << xml;
        return table;
    }
    void loadLanguage(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        // Kept in the member and not in a local, so the bytes stay valid for the rest of the test
        // after the manager has been given them.
        language = writeLanguage(entries);
        ASSERT_TRUE(atelier::BinLocalizationManager::getInstance()->loadLanguageData(language.data(), language.size()));
    }
    // Must live until TearDown has replaced the manager's data. A second `loadLanguage` overwrites
    // it.
    std::vector<uint8_t> language;
};

// A resource node: its value text is the path; its third child the type.
BinValue resource(const std::string& key, const std::string& path, const std::string& type)
{
    // The path is written twice, as the node's own value and as its `path` child. The empty
    // `plistFile` has to stay in the list, because it keeps `resourceType` in third place.
    return {3,
            key,
            path,
            {BinValue::text("path", path), BinValue::text("plistFile", ""), BinValue::number("resourceType", type)}};
}

TEST_F(TextWidgetReadersTest, JsonAtlasTextTakesTheEditorsDefaults)
{
    AtlasProbe* atlas = AtlasProbe::create();
    // The string and both cell sides are left out here, so the expected "12345678" and 24 x 32
    // come from the reader.
    TextAtlasReader::getInstance()->readPropertiesFromJson(
        atlas, parse(R"({"charMapFileData": {"path": "digits.png", "resourceType": 0}, "startCharMap": "0"})"));
    EXPECT_EQ(atlas->getString(), "12345678");
    EXPECT_EQ(atlas->cells(), Size(24, 32));
    EXPECT_EQ(atlas->map(), "ui/digits.png");
    EXPECT_EQ(atlas->start(), "0");

    // A map of a sprite sheet sets nothing; one without a path sets all
    // but the image.
    AtlasProbe* sheet = AtlasProbe::create();
    // Resource type 1 stops the whole read: even the plain `stringValue` "9" is not applied.
    TextAtlasReader::getInstance()->readPropertiesFromJson(
        sheet, parse(R"({"charMapFileData": {"path": "d.png", "resourceType": 1}, "stringValue": "9"})"));
    EXPECT_EQ(sheet->getString(), "");
    EXPECT_EQ(sheet->cells(), Size(0, 0));
    AtlasProbe* pathless = AtlasProbe::create();
    TextAtlasReader::getInstance()->readPropertiesFromJson(
        pathless, parse(R"({"charMapFileData": {"resourceType": 0}, "stringValue": "42", "itemWidth": 8})"));
    EXPECT_EQ(pathless->getString(), "42");
    // Each side falls back by itself: the width 8 is from the JSON, the height 32 is the default.
    EXPECT_EQ(pathless->cells(), Size(8, 32));
    EXPECT_EQ(pathless->map(), "");
}

TEST_F(TextWidgetReadersTest, BinaryJsonAtlasTextTruncatesCellsAndNeedsAFileMap)
{
    // One widget description and what the probe must show after it. An empty string, zero cells
    // and an empty map together mean that nothing was applied.
    struct Case {
        std::vector<BinValue> members;
        std::string string;
        Size cells;
        std::string map;
    };
    // The width 24.9 is cut to 24, not rounded to 25. The expected height literal 2147483647.0f is
    // itself rounded to 2147483648 as a float, exactly as `cells()` rounds the stored integer, so
    // the two compare equal. The last case has no map at all and sets nothing, whereas plain JSON
    // with a map lacking its path still sets the rest.
    const Case cases[] = {
        {{BinValue::text("stringValue", "77"), resource("charMapFileData", "map.png", "0"),
          BinValue::number("itemWidth", "24.9"), BinValue::number("itemHeight", "1e30"),
          BinValue::text("startCharMap", "/")},
         "77",
         Size(24, 2147483647.0f), // a height past the integers saturates
         "ui/map.png"},
        {{BinValue::text("stringValue", "77"), resource("charMapFileData", "map.png", "1"),
          BinValue::number("itemWidth", "8")},
         "",
         Size(0, 0),
         ""},
        {{BinValue::text("stringValue", "77"), BinValue::number("itemWidth", "8")}, "", Size(0, 0), ""},
    };
    for (const Case& c : cases) {
        // A fresh probe for each case, so values from an earlier one cannot pass for applied ones.
        AtlasProbe* atlas = AtlasProbe::create();
        readBinary(TextAtlasReader::getInstance(), atlas, c.members);
        EXPECT_EQ(atlas->getString(), c.string);
        EXPECT_EQ(atlas->cells(), c.cells);
        EXPECT_EQ(atlas->map(), c.map);
    }
}

TEST_F(TextWidgetReadersTest, XmlAtlasTextStoresItsDefaultsAndAMissingMapSetsNothing)
{
    flatbuffers::FlatBufferBuilder buffer;
    // `fromXml` returns an untyped table. The cast is right because the same reader's
    // `buildOptionsFromXml` wrote it.
    const auto* table = reinterpret_cast<const atelier::TextAtlasOptionsTable*>(fromXml(
        TextAtlasReader::getInstance(),
        R"(<AbstractNodeData Name="score"><LabelAtlasFileImage_CNB Path="absent.png" Plist="" Type="PlistSubImage"/></AbstractNodeData>)",
        &buffer));
    // These defaults differ from the JSON ones: ten digits instead of "12345678", and cells of 0 x
    // 0 instead of 24 x 32.
    EXPECT_EQ(table->string_value()->str(), "0123456789");
    EXPECT_EQ(table->item_width(), 0);
    EXPECT_EQ(table->item_height(), 0);
    EXPECT_EQ(table->start_char_map()->str(), "");
    EXPECT_EQ(table->char_map_file()->path()->str(), "absent.png");
    // The stored type is 0 although the XML says `PlistSubImage`.
    EXPECT_EQ(table->char_map_file()->resource_type(), 0);

    auto* atlas = dynamic_cast<ui::TextAtlas*>(TextAtlasReader::getInstance()->createNodeFromBinaryOptions(
        reinterpret_cast<const flatbuffers::Table*>(table)));
    ASSERT_NE(atlas, nullptr);
    // The stored "0123456789" does not reach the widget because "absent.png" cannot be found, yet
    // the name below is still applied.
    EXPECT_EQ(atlas->getString(), "");
    EXPECT_EQ(atlas->getName(), "score");
    EXPECT_TRUE(atlas->isIgnoreContentAdaptWithSize());

    // A map file that exists is handed on, even one that makes no image.
    writeFile("map.png", std::string("not an image"));
    // A second builder, since the first is already finished and `table` still points into it.
    flatbuffers::FlatBufferBuilder second;
    const std::string xml = R"(<AbstractNodeData LabelText="12" CharWidth="6" CharHeight="9" StartChar="0">)"
                            R"(<LabelAtlasFileImage_CNB Path="map.png" Plist=""/></AbstractNodeData>)";
    AtlasProbe* probe = AtlasProbe::create();
    // Applied to a ready-made probe, because a node made by the reader would not expose its cells
    // and map.
    TextAtlasReader::getInstance()->applyBinaryOptions(probe,
                                                       fromXml(TextAtlasReader::getInstance(), xml.c_str(), &second));
    EXPECT_EQ(probe->cells(), Size(6, 9));
    // No "ui/" in front, although the fixture set that prefix.
    EXPECT_EQ(probe->map(), "map.png");
    EXPECT_EQ(probe->start(), "0");
}

TEST_F(TextWidgetReadersTest, BitmapFontTextKeepsItsFontForASheetAndStillTakesItsText)
{
    ui::TextBMFont* label = ui::TextBMFont::create();
    // Unlike the atlas text, a resource type of 1 skips just the font: the text "Hi" is still set.
    TextBMFontReader::getInstance()->readPropertiesFromJson(
        label, parse(R"({"fileNameData": {"path": "f.fnt", "resourceType": 1}, "text": "Hi"})"));
    EXPECT_EQ(label->getRenderFile().file, "");
    EXPECT_EQ(label->getString(), "Hi");
    // The same label is reused to show that a missing text is not ignored: "Hi" is replaced by the
    // default.
    TextBMFontReader::getInstance()->readPropertiesFromJson(label, parse(R"({"fileNameData": {"resourceType": 0}})"));
    EXPECT_EQ(label->getString(), "Text Label");
    EXPECT_EQ(label->getRenderFile().file, "");

    ui::TextBMFont* binary = ui::TextBMFont::create();
    readBinary(TextBMFontReader::getInstance(), binary,
               {resource("fileNameData", "f.fnt", "1"), BinValue::text("text", "Bin")});
    EXPECT_EQ(binary->getRenderFile().file, "");
    EXPECT_EQ(binary->getString(), "Bin");
}

TEST_F(TextWidgetReadersTest, BinaryBitmapFontTextShowsItsTranslationAndKeepsAnUnusableFont)
{
    // The translations must be in place before the options are applied, since the text is looked
    // up at that moment.
    loadLanguage({{"title", "Titre"}});
    writeFile("broken.fnt", std::string("not a font"));
    // The cases cover a key with a translation, a key without one, which is shown as it stands,
    // and a lower-case "true", which does not count as set. With no text at all the default is
    // "Fnt Text Label", not the "Text Label" of the JSON form.
    const struct {
        const char* xml;
        std::string shown;
    } cases[] = {
        {R"(<AbstractNodeData LabelText="title" IsLocalized="True"/>)", "Titre"},
        {R"(<AbstractNodeData LabelText="other" IsLocalized="True"/>)", "other"},
        {R"(<AbstractNodeData LabelText="title" IsLocalized="true"/>)", "title"},
        {R"(<AbstractNodeData/>)", "Fnt Text Label"},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that it outlives the table taken from it and starts empty
        // for each case.
        flatbuffers::FlatBufferBuilder buffer;
        ui::TextBMFont* label = ui::TextBMFont::create();
        TextBMFontReader::getInstance()->applyBinaryOptions(label,
                                                            fromXml(TextBMFontReader::getInstance(), c.xml, &buffer));
        EXPECT_EQ(label->getString(), c.shown) << c.xml;
        EXPECT_TRUE(label->isIgnoreContentAdaptWithSize());
    }
    flatbuffers::FlatBufferBuilder buffer;
    // The file exists under its full path, so what is tested is a font whose content cannot be
    // used, not a missing one.
    const std::string xml =
        R"(<AbstractNodeData><LabelBMFontFile_CNB Path=")" + full("broken.fnt") + R"(" Plist=""/></AbstractNodeData>)";
    ui::TextBMFont* label = ui::TextBMFont::create();
    TextBMFontReader::getInstance()->applyBinaryOptions(label,
                                                        fromXml(TextBMFontReader::getInstance(), xml.c_str(), &buffer));
    EXPECT_EQ(label->getRenderFile().file, "");
}

TEST_F(TextWidgetReadersTest, JsonTextFieldTakesTheEditorsDefaults)
{
    ui::TextField* field = ui::TextField::create();
    // The placeholder and length are set beforehand, so a value the reader leaves alone can be
    // told from one it resets.
    field->setPlaceHolder("kept");
    field->setMaxLength(3);
    TextFieldReader::getInstance()->readPropertiesFromJson(field, parse(R"({"maxLength": 40})"));
    EXPECT_EQ(field->getString(), "Text Tield");
    EXPECT_EQ(field->getPlaceHolder(), "kept");
    EXPECT_EQ(field->getFontSize(), 20);
    EXPECT_FALSE(field->isMaxLengthEnabled());
    // The 40 in the JSON has no effect without `maxLengthEnable`, so the earlier 3 stays.
    EXPECT_EQ(field->getMaxLength(), 3);

    // A placeholder that is present but null takes the default, while a missing one kept the old
    // text above. Enabling the length and the password without giving their values yields 10 and
    // "*".
    TextFieldReader::getInstance()->readPropertiesFromJson(
        field, parse(R"({"placeHolder": null, "text": "t", "maxLengthEnable": true, "passwordEnable": true,
                         "touchSizeWidth": 30, "touchSizeHeight": 12})"));
    EXPECT_EQ(field->getPlaceHolder(), "input words here");
    EXPECT_EQ(field->getMaxLength(), 10);
    EXPECT_TRUE(field->isPasswordEnabled());
    EXPECT_EQ(field->getPasswordStyleText(), "*");
    EXPECT_EQ(field->getTouchSize(), Size(30, 12));
}

TEST_F(TextWidgetReadersTest, BinaryJsonTextFieldPassesTheFontNameOnAndSetsTouchSidesApart)
{
    writeFile("Face.ttf", std::string("font"));
    // Points the readers at the test's folder, so that the JSON form can find the font file and
    // turn its name into a full path.
    atelier::GUIReader::getInstance()->setFilePath(folder + "/");
    ui::TextField* field = ui::TextField::create();
    // Set beforehand to show that a lone width replaces just that side: 5 x 6 becomes 40 x 6.
    field->setTouchSize(Size(5, 6));
    readBinary(TextFieldReader::getInstance(), field,
               {BinValue::text("fontName", "Face.ttf"), BinValue::number("touchSizeWidth", "40"),
                BinValue::text("placeHolder", "name?"), BinValue::number("maxLength", "4"),
                BinValue::number("fontSize", "99999")});
    EXPECT_EQ(field->getFontName(), "Face.ttf");
    EXPECT_EQ(field->getTouchSize(), Size(40, 6));
    EXPECT_EQ(field->getPlaceHolder(), "name?");
    // Here the length applies without an enabling member, unlike the JSON form, which ignored its
    // 40.
    EXPECT_EQ(field->getMaxLength(), 4);
    // The size asked for was 99999, so an upper limit must have been applied.
    EXPECT_LE(field->getFontSize(), 1024);

    ui::TextField* json = ui::TextField::create();
    TextFieldReader::getInstance()->readPropertiesFromJson(json, parse(R"({"fontName": "Face.ttf"})"));
    EXPECT_EQ(json->getFontName(), full("Face.ttf"));
}

TEST_F(TextWidgetReadersTest, XmlTextFieldStoresItsDefaults)
{
    flatbuffers::FlatBufferBuilder buffer;
    const auto* table = reinterpret_cast<const atelier::TextFieldOptionsTable*>(
        fromXml(TextFieldReader::getInstance(), R"(<AbstractNodeData IsCustomSize="True"/>)", &buffer));
    // The placeholder has a default of its own here, while the text stays empty instead of taking
    // the placeholder's words.
    EXPECT_EQ(table->place_holder()->str(), "Text Field");
    EXPECT_EQ(table->text()->str(), "");
    EXPECT_EQ(table->font_size(), 20);
    EXPECT_EQ(table->max_length(), 10);
    EXPECT_EQ(table->password_style_text()->str(), "*");
    EXPECT_TRUE(table->is_custom_size());
    // The custom size flag is stored even though the XML has no `Size` element. The area is then 0
    // x 0.
    EXPECT_EQ(table->area_width(), 0);
    EXPECT_EQ(table->area_height(), 0);
}

TEST_F(TextWidgetReadersTest, BinaryTextFieldShowsOneLineOfATranslationAndTheStoredSize)
{
    loadLanguage({{"hint", "First line\nSecond line"}});
    // A translated text is cut at its first line break, but an unlocalized "a&#10;b" keeps both
    // lines. `IsCustomSize` differs between the cases to show that 90 x 30 is applied either way.
    const struct {
        const char* xml;
        std::string shown;
    } cases[] = {
        {R"(<AbstractNodeData LabelText="hint" IsLocalized="True" IsCustomSize="False"><Size X="90" Y="30"/></AbstractNodeData>)",
         "First line"},
        {"<AbstractNodeData LabelText=\"a&#10;b\" IsCustomSize=\"True\"><Size X=\"90\" Y=\"30\"/></AbstractNodeData>",
         "a\nb"},
    };
    for (const auto& c : cases) {
        flatbuffers::FlatBufferBuilder buffer;
        const flatbuffers::Table* table = fromXml(TextFieldReader::getInstance(), c.xml, &buffer);
        auto* field = dynamic_cast<ui::TextField*>(TextFieldReader::getInstance()->createNodeFromBinaryOptions(table));
        // Stops the test on a null field, since the checks below dereference it.
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->getString(), c.shown) << c.xml;
        EXPECT_FALSE(field->isIgnoreContentAdaptWithSize());
        EXPECT_EQ(field->getContentSize(), Size(90, 30)) << c.xml;
    }
}

// The tables' field order is the file format: field i sits in vtable slot
// 4 + 2 * i.
constexpr int slot(int field)
{
    // The first 4 bytes of a vtable hold its own size and the table's size, and each field then
    // takes 2 bytes. Field 5 is therefore at 4 + 2 * 5 = 14.
    return 4 + 2 * field;
}
// Checked while compiling: inserting or moving a field ahead of one of these shifts its slot and
// stops the build. The expected slots are 6, 10 and 14.
static_assert(atelier::TextAtlasOptionsTable::VT_CHAR_MAP_FILE == slot(1) &&
                  atelier::TextAtlasOptionsTable::VT_START_CHAR_MAP == slot(3) &&
                  atelier::TextAtlasOptionsTable::VT_ITEM_HEIGHT == slot(5),
              "atlas text fields");
static_assert(atelier::TextBMFontOptionsTable::VT_TEXT == slot(2) &&
                  atelier::TextBMFontOptionsTable::VT_IS_LOCALIZED == slot(3),
              "bitmap-font text fields");
// The last of these, field 13, sits in slot 30.
static_assert(atelier::TextFieldOptionsTable::VT_PLACE_HOLDER == slot(5) &&
                  atelier::TextFieldOptionsTable::VT_PASSWORD_STYLE_TEXT == slot(7) &&
                  atelier::TextFieldOptionsTable::VT_MAX_LENGTH == slot(9) &&
                  atelier::TextFieldOptionsTable::VT_IS_LOCALIZED == slot(13),
              "text field fields");

TEST_F(TextWidgetReadersTest, TheLayoutLoaderRegistersTheReaders)
{
    // The loader is asked for first, because the names below are expected to be registered once it
    // exists.
    ASSERT_NE(ATLoader::getInstance(), nullptr);
    // Compares pointers: the factory has to hand out the shared reader, not a new object.
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("TextAtlasReader"), TextAtlasReader::getInstance());
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("TextFieldReader"), TextFieldReader::getInstance());
}

} // namespace
} // namespace editorsupport_text_widget_readers_test

} // namespace fw::test
