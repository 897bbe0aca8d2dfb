// The layout reader: background colours by widget kind from JSON, the
// editor-binary-JSON defaults, the editor's XML and binary options.
#include <tinyxml2.h>

#include <string>
#include <vector>

#include "AtelierWriter.h"
#include "LayoutTestSupport.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/readers/LayoutReader.h"
#include "ui/Layout.h"
#include "ui/scrollviews/ListView.h"
#include "ui/scrollviews/PageView.h"
#include "ui/scrollviews/ScrollView.h"

namespace fw::test {
namespace editorsupport_layout_reader_test {

namespace {

using atelier::LayoutReader;
using ui::Layout;

rapidjson::Document parse(const char* text)
{
    rapidjson::Document document;
    document.Parse(text);
    // A rapidjson document cannot be copied, so it is moved out to the caller.
    return document;
}

LayoutReader* reader()
{
    return LayoutReader::getInstance();
}

// Adds nothing to the fixture but gives these tests a suite name of their own, with the same
// folder and clean-up as the loader tests.
class LayoutReaderTest : public LayoutTest {};

// Only the page view has a solid colour that differs from its end colour: 150, 150, 100 against
// 255, 150, 100. The start colour, opacity, type and direction are the same for all four kinds.
TEST_F(LayoutReaderTest, JsonBackgroundDefaultsDependOnTheWidgetKind)
{
    const struct {
        const char* kind;
        Layout* layout;
        Color3B solid;
        Color3B end;
    } cases[] = {
        {"layout", Layout::create(), {150, 200, 255}, {150, 200, 255}},
        {"page view", ui::PageView::create(), {150, 150, 100}, {255, 150, 100}},
        {"list view", ui::ListView::create(), {150, 150, 255}, {150, 150, 255}},
        {"scroll view", ui::ScrollView::create(), {255, 150, 100}, {255, 150, 100}},
    };
    for (const auto& c : cases) {
        // The JSON holds nothing but the size, so every colour checked below is a default.
        reader()->readPropertiesFromJson(c.layout, parse(R"({"width":10,"height":20})"));
        EXPECT_EQ(c.layout->getBackGroundColor(), c.solid) << c.kind;
        EXPECT_EQ(c.layout->getBackGroundStartColor(), Color3B::WHITE) << c.kind;
        EXPECT_EQ(c.layout->getBackGroundEndColor(), c.end) << c.kind;
        EXPECT_EQ(c.layout->getBackGroundColorOpacity(), 100) << c.kind;
        EXPECT_EQ(c.layout->getBackGroundColorType(), Layout::BackGroundColorType::SOLID) << c.kind;
        EXPECT_EQ(c.layout->getBackGroundColorVector(), Vec2(0.0f, -0.5f)) << c.kind;
        EXPECT_EQ(c.layout->getContentSize(), Size(10, 20)) << c.kind;
    }
}

// Type numbers outside the enumerations, whether too large or negative, fall back to the first
// value. A colour channel is cut to a byte instead: 300 - 256 = 44. The valid clipping flag is
// still read beside them.
TEST_F(LayoutReaderTest, JsonValuesOutsideTheKnownKindsReadAsTheFirst)
{
    Layout* layout = Layout::create();
    reader()->readPropertiesFromJson(layout,
                                     parse(R"({"colorType":9,"layoutType":-4,"bgColorR":300,"clipAble":true})"));
    EXPECT_EQ(layout->getBackGroundColorType(), Layout::BackGroundColorType::NONE);
    EXPECT_EQ(layout->getLayoutType(), Layout::Type::ABSOLUTE);
    EXPECT_EQ(layout->getBackGroundColor().r, 44);
    EXPECT_TRUE(layout->isClippingEnabled());
}

TEST_F(LayoutReaderTest, BinaryJsonStartsFromBlackAndKeepsTheColourOpacity)
{
    Layout* layout = Layout::create();
    // Both values are set to something unusual first, to tell "left alone" from "reset". The
    // opacity has no entry in the data and stays 77, while the layout type goes back to ABSOLUTE.
    layout->setBackGroundColorOpacity(77);
    layout->setLayoutType(Layout::Type::VERTICAL);
    // One channel is given for each of two colours, which exposes the defaults of the rest. The
    // end colour starts from black and becomes 0, 9, 0; the image colour starts from white and
    // becomes 5, 255, 255.
    const std::vector<uint8_t> bytes = writeAtelierBinary(BinValue::object(
        "", {BinValue::number("width", "30"), BinValue::number("bgEndColorG", "9"), BinValue::number("colorR", "5")}));
    atelier::AtelierLoader loader;
    // A fatal check, because the root node used next exists only after a successful read.
    ASSERT_TRUE(loader.readAtelierBinBuff(bytes.data(), bytes.size()));
    reader()->readPropertiesFromAtelierBinary(layout, &loader, loader.getRootNode());
    EXPECT_EQ(layout->getBackGroundColor(), Color3B(0, 0, 0));
    EXPECT_EQ(layout->getBackGroundStartColor(), Color3B(0, 0, 0));
    EXPECT_EQ(layout->getBackGroundEndColor(), Color3B(0, 9, 0));
    EXPECT_EQ(layout->getBackGroundColorVector(), Vec2(0, 0));
    EXPECT_EQ(layout->getBackGroundColorOpacity(), 77);
    EXPECT_EQ(layout->getLayoutType(), Layout::Type::ABSOLUTE);
    EXPECT_EQ(layout->getBackGroundImageColor(), Color3B(5, 255, 255));
}

// The options table the editor's XML gives, checked as the loader checks it.
const atelier::LayoutOptionsTable* fromXml(const char* xml, flatbuffers::FlatBufferBuilder& b)
{
    tinyxml2::XMLDocument doc;
    doc.Parse(xml);
    // Finish writes the root offset that the GetRoot calls below start from.
    b.Finish(reader()->buildOptionsFromXml(doc.RootElement(), &b));
    flatbuffers::Verifier verifier(b.GetBufferPointer(), b.GetSize());
    const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer());
    // Not a fatal check, because those of gtest only work in functions that return void.
    EXPECT_TRUE(reader()->verifyBinaryOptions(verifier, table));
    // The table points into the builder's buffer, so the caller has to keep the builder alive and
    // unchanged while it reads the table.
    return flatbuffers::GetRoot<atelier::LayoutOptionsTable>(b.GetBufferPointer());
}

// The flag has to be spelled "True": with "true" the size stays 0 although X is 40. The gradient
// direction does not depend on the flag but on the ColorVector element, and is 0, -0.5 without
// one.
TEST_F(LayoutReaderTest, XmlScaleNineSizeCountsOnlyWhenScaleNineIsOn)
{
    const struct {
        const char* xml;
        float width;
        Vec2 vector;
    } cases[] = {
        {R"(<O Name="p"><Size X="40" Y="50"/></O>)", 0.0f, Vec2(0.0f, -0.5f)},
        {R"(<O Name="p" Scale9Enable="True"><Size X="40" Y="50"/><ColorVector ScaleX="1" ScaleY="0"/></O>)", 40.0f,
         Vec2(1.0f, 0.0f)},
        {R"(<O Name="p" Scale9Enable="true"><Size X="40" Y="50"/></O>)", 0.0f, Vec2(0.0f, -0.5f)},
    };
    for (const auto& c : cases) {
        flatbuffers::FlatBufferBuilder b;
        const auto* table = fromXml(c.xml, b);
        // The size struct is written even when nine-slicing is off, then with zeros, so readers
        // need not handle its absence.
        ASSERT_NE(table->scale9_size(), nullptr);
        EXPECT_EQ(table->scale9_size()->width(), c.width) << c.xml;
        EXPECT_EQ(table->color_vector()->x(), c.vector.x) << c.xml;
        EXPECT_EQ(table->color_vector()->y(), c.vector.y) << c.xml;
    }
}

// Each case has both a path and a plist, so only the type name decides: 0 for an image file of its
// own, 1 for a frame within a sheet.
TEST_F(LayoutReaderTest, XmlImageTypesByName)
{
    const struct {
        const char* type;
        int resourceType;
    } cases[] = {{"Normal", 0}, {"Default", 0}, {"MarkedSubImage", 1}, {"PlistSubImage", 1}};
    for (const auto& c : cases) {
        const std::string xml =
            std::string(R"(<O><FileData Path="bg.png" Plist="s.plist" Type=")") + c.type + R"("/></O>)";
        flatbuffers::FlatBufferBuilder b;
        EXPECT_EQ(fromXml(xml.c_str(), b)->background_image()->resource_type(), c.resourceType) << c.type;
    }
}

// The image file does not exist, so the render file stays empty. The name, clipping, colours and
// size around it must still arrive, and index 2 selects the gradient.
TEST_F(LayoutReaderTest, BinaryOptionsApplyEverythingButAMissingImage)
{
    flatbuffers::FlatBufferBuilder b;
    const auto* table = fromXml(R"(<O Name="panel" ClipAble="True" ComboBoxIndex="2" BackColorAlpha="128">
        <Size X="80" Y="60"/><SingleColor R="10" G="20" B="30"/><FirstColor R="1" G="2" B="3"/>
        <FileData Path="absent.png" Type="Normal"/></O>)",
                                b);
    // Generated FlatBuffers tables inherit from Table privately, so only a reinterpret_cast turns
    // them into the plain table that the reader takes.
    auto* layout = dynamic_cast<Layout*>(
        reader()->createNodeFromBinaryOptions(reinterpret_cast<const flatbuffers::Table*>(table)));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getName(), "panel");
    EXPECT_TRUE(layout->isClippingEnabled());
    EXPECT_EQ(layout->getBackGroundColorType(), Layout::BackGroundColorType::GRADIENT);
    EXPECT_EQ(layout->getBackGroundColor(), Color3B(10, 20, 30));
    EXPECT_EQ(layout->getBackGroundStartColor(), Color3B(1, 2, 3));
    EXPECT_EQ(layout->getBackGroundColorOpacity(), 128);
    EXPECT_EQ(layout->getContentSize(), Size(80, 60));
    EXPECT_EQ(layout->getRenderFile().file, "");
}

// With nine-slicing on, the Size element is written to the nine-slice size, and the content size
// of 70, 35 has to come from there. The cap insets come from the Scale9 attributes, and those not
// given are 0, hence 2, 0, 5, 0.
TEST_F(LayoutReaderTest, NineSlicingTakesTheSizeFromItsOwnField)
{
    flatbuffers::FlatBufferBuilder b;
    const auto* table = fromXml(R"(<O Scale9Enable="True" Scale9OriginX="2" Scale9Width="5">
        <Size X="70" Y="35"/></O>)",
                                b);
    Layout* layout = Layout::create();
    reader()->applyBinaryOptions(layout, reinterpret_cast<const flatbuffers::Table*>(table));
    EXPECT_TRUE(layout->isBackGroundImageScale9Enabled());
    EXPECT_EQ(layout->getBackGroundImageCapInsets(), Rect(2, 0, 5, 0));
    EXPECT_EQ(layout->getContentSize(), Size(70, 35));
}

} // namespace
} // namespace editorsupport_layout_reader_test

} // namespace fw::test
