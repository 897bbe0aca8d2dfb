// The image view, loading bar, check box, slider, scroll, list and page view
// readers: each form's defaults and the values that differ between forms.
#include <tinyxml2.h>

#include <string>
#include <vector>

#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "AtelierWriter.h"
#include "LayoutTestSupport.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/readers/CheckBoxReader.h"
#include "editor-support/atelier/readers/ImageViewReader.h"
#include "editor-support/atelier/readers/ListViewReader.h"
#include "editor-support/atelier/readers/LoadingBarReader.h"
#include "editor-support/atelier/readers/PageViewReader.h"
#include "editor-support/atelier/readers/ScrollViewReader.h"
#include "editor-support/atelier/readers/SliderReader.h"
#include "ui/scrollviews/ListView.h"
#include "ui/scrollviews/PageView.h"
#include "ui/scrollviews/ScrollView.h"
#include "ui/widgets/CheckBox.h"
#include "ui/widgets/ImageView.h"
#include "ui/widgets/LoadingBar.h"
#include "ui/widgets/Slider.h"

namespace fw::test {
namespace editorsupport_control_readers_test {

namespace {

// Parses text into a document that owns its strings. Broken JSON is not reported here, so a test
// text has to be valid.
rapidjson::Document parse(const char* text)
{
    rapidjson::Document document;
    document.Parse(text);
    return document;
}

class ControlReadersTest : public LayoutTest {
protected:
    // The frame cache is shared by the whole process. A frame left behind would let the next test
    // find a sprite frame where it expects none.
    void TearDown() override
    {
        SpriteFrameCache::getInstance()->removeSpriteFrameByName("cached_frame.png");
        LayoutTest::TearDown();
    }
    // The table the editor's XML gives, verified as the loader verifies it.
    template <typename Table>
    const Table* fromXml(atelier::NodeReaderProtocol* reader, const std::string& xml)
    {
        tinyxml2::XMLDocument doc;
        doc.Parse(xml.c_str());
        // Reuses one buffer, so the table returned by an earlier call is gone after this. A test
        // has to build its widget from one table before it asks for the next.
        builder.Clear();
        builder.Finish(reader->buildOptionsFromXml(doc.RootElement(), &builder));
        flatbuffers::Verifier verifier(builder.GetBufferPointer(), builder.GetSize());
        // A failed check is reported with its XML but does not stop the test.
        EXPECT_TRUE(
            reader->verifyBinaryOptions(verifier, flatbuffers::GetRoot<flatbuffers::Table>(builder.GetBufferPointer())))
            << xml;
        return flatbuffers::GetRoot<Table>(builder.GetBufferPointer());
    }
    // Gives null when the reader made a widget of another type, which is why most callers assert
    // the result before using it. The cast to a plain table is needed because readers share one
    // untyped interface.
    template <typename Widget, typename Table>
    Widget* build(atelier::NodeReaderProtocol* reader, const Table* table)
    {
        return dynamic_cast<Widget*>(
            reader->createNodeFromBinaryOptions(reinterpret_cast<const flatbuffers::Table*>(table)));
    }
    // Reads an editor binary JSON object of the given members into a widget.
    void readBinary(atelier::WidgetReader* reader, ui::Widget* widget, std::vector<BinValue> members)
    {
        // The members become the root object itself, so the root node is what the reader gets as
        // its options. Bytes and loader end with this call; the widget must not depend on them
        // later.
        const std::vector<uint8_t> bytes = writeAtelierBinary(BinValue::object("", std::move(members)));
        atelier::AtelierLoader loader;
        // An assertion in a helper leaves just the helper. The test goes on with an unread widget
        // and then fails at its own checks.
        ASSERT_TRUE(loader.readAtelierBinBuff(bytes.data(), bytes.size()));
        reader->readPropertiesFromAtelierBinary(widget, &loader, loader.getRootNode());
    }
    // Registers a 4 by 4 frame under a name that the tests use as if it were a file path, which
    // lets them see whether a reader falls back to the cache.
    void cacheFrame()
    {
        SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::create("sheet.png", Rect(0, 0, 4, 4)),
                                                        "cached_frame.png");
    }
    // Owns the bytes behind the tables from fromXml, so those tables are valid as long as it is
    // neither cleared nor refilled.
    flatbuffers::FlatBufferBuilder builder;
};

// The plain size gives 5 by 6. The nine-slice width then replaces just the width, and as there is
// no nine-slice height the 6 stays: 40 by 6.
TEST_F(ControlReadersTest, BinaryJsonImageViewNineSliceSizeKeysSetTheirOwnDimension)
{
    auto* reader = atelier::ImageViewReader::getInstance();
    ui::ImageView* image = ui::ImageView::create();
    // While a widget adapts to its content, a size set from outside does not hold, so this is
    // turned off before the read.
    image->ignoreContentAdaptWithSize(false);
    readBinary(reader, image,
               {BinValue::number("ignoreSize", "0"), BinValue::number("width", "5"), BinValue::number("height", "6"),
                BinValue::number("scale9Enable", "1"), BinValue::number("scale9Width", "40"),
                BinValue::number("capInsetsWidth", "3")});
    EXPECT_EQ(image->getContentSize(), Size(40, 6));
}

// The file type "Normal" asks for a file, yet the image ends up with the cached sprite frame of
// that name. The size comes from the Size element, 30 by 20, and not from the nine-slice width of
// 2.
TEST_F(ControlReadersTest, BinaryImageViewFallsBackToACachedFrame)
{
    cacheFrame();
    auto* reader = atelier::ImageViewReader::getInstance();
    ui::ImageView* image = build<ui::ImageView>(
        reader,
        fromXml<atelier::ImageViewOptionsTable>(reader, R"(<O Scale9Enable="True" Scale9Width="2"><Size X="30" Y="20"/>
                               <FileData Path="cached_frame.png" Type="Normal"/></O>)"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getRenderFile().type, ui::TextureSource::SPRITE_FRAME);
    EXPECT_EQ(image->getContentSize(), Size(30, 20));
}

// The direction name is compared with its exact case: "left_to_right" is not recognised and counts
// as right, while a missing name means left. A missing percent becomes 80.
TEST_F(ControlReadersTest, XmlLoadingBarPercentAndDirection)
{
    auto* reader = atelier::LoadingBarReader::getInstance();
    const struct {
        const char* xml;
        float percent;
        ui::LoadingBar::BarDirection direction;
    } cases[] = {
        {"<O/>", 80.0f, ui::LoadingBar::BarDirection::LEFT},
        {R"(<O ProgressInfo="80" ProgressType="Left_To_Right"/>)", 80.0f, ui::LoadingBar::BarDirection::LEFT},
        {R"(<O ProgressInfo="35" ProgressType="left_to_right"/>)", 35.0f, ui::LoadingBar::BarDirection::RIGHT},
        {R"(<O ProgressType="Right_To_Left"/>)", 80.0f, ui::LoadingBar::BarDirection::RIGHT},
    };
    for (const auto& c : cases) {
        ui::LoadingBar* bar = build<ui::LoadingBar>(reader, fromXml<atelier::LoadingBarOptionsTable>(reader, c.xml));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->getPercent(), c.percent) << c.xml;
        EXPECT_EQ(bar->getDirection(), c.direction) << c.xml;
    }
}

TEST_F(ControlReadersTest, LoadingBarWithoutPercentIsFullInJsonAndKeepsItsWholePercentInBinaryJson)
{
    auto* reader = atelier::LoadingBarReader::getInstance();
    ui::LoadingBar* bar = ui::LoadingBar::create();
    // Set to a value other than the expected 100, so the check proves that a JSON read without a
    // percent overwrites it.
    bar->setPercent(10.0f);
    reader->readPropertiesFromJson(bar, parse(R"({"direction":1})"));
    EXPECT_EQ(bar->getPercent(), 100.0f);
    EXPECT_EQ(bar->getContentSize(), Size(0, 0));
    EXPECT_EQ(bar->getDirection(), ui::LoadingBar::BarDirection::RIGHT);

    // Without a percent key the binary form keeps the bar's own value, but passes it through a
    // whole number on the way: 42.7 comes back as 42.
    bar->setPercent(42.7f);
    readBinary(reader, bar, {BinValue::number("direction", "0")});
    EXPECT_EQ(bar->getPercent(), 42.0f);
    EXPECT_EQ(bar->getDirection(), ui::LoadingBar::BarDirection::LEFT);
}

TEST_F(ControlReadersTest, XmlCheckBoxIsCheckedOnlyWhenMarked)
{
    auto* reader = atelier::CheckBoxReader::getInstance();
    // Built and checked before the next fromXml call, which reuses the buffer this table lies in.
    const auto* unchecked = fromXml<atelier::CheckBoxOptionsTable>(reader, "<O/>");
    EXPECT_FALSE(build<ui::CheckBox>(reader, unchecked)->isSelected());

    const auto* checked = fromXml<atelier::CheckBoxOptionsTable>(reader, R"(<O CheckedState="True"/>)");
    // The table's default for the state is checked, while the XML default is unchecked. A marked
    // box therefore needs no stored field, and an unmarked one has to store its false. Changing
    // either default would flip boxes in existing tables.
    EXPECT_FALSE(reinterpret_cast<const flatbuffers::Table*>(checked)->CheckField(
        atelier::CheckBoxOptionsTable::VT_SELECTED_STATE))
        << "a checked box leaves its default out";
    ui::CheckBox* box = build<ui::CheckBox>(reader, checked);
    EXPECT_TRUE(box->isSelected());
    EXPECT_TRUE(box->isEnabled());
    EXPECT_TRUE(box->isBright());

    // DisplayState controls whether the box is enabled, separately from whether it is checked.
    EXPECT_FALSE(
        build<ui::CheckBox>(reader, fromXml<atelier::CheckBoxOptionsTable>(reader, R"(<O DisplayState="False"/>)"))
            ->isEnabled());
}

// With the frame cached, a "Normal" path still leaves the box without a background file, unlike
// the image view and the slider. In JSON a resource type of 1 names the sprite frame directly, so
// that one is used.
TEST_F(ControlReadersTest, CheckBoxNeverFallsBackToASpriteFrameNorTakesItsStateFromJson)
{
    cacheFrame();
    auto* reader = atelier::CheckBoxReader::getInstance();
    ui::CheckBox* box = build<ui::CheckBox>(
        reader, fromXml<atelier::CheckBoxOptionsTable>(
                    reader, R"(<O><NormalBackFileData Path="cached_frame.png" Type="Normal"/></O>)"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getBackNormalFile().file, "");

    // Selected beforehand, so that a JSON reader which obeyed "selectedState":false would be
    // noticed.
    box->setSelected(true);
    reader->readPropertiesFromJson(box, parse(R"({"selectedState":false,"backGroundBoxData":{"resourceType":1,
        "path":"cached_frame.png"}})"));
    EXPECT_TRUE(box->isSelected());
    EXPECT_EQ(box->getBackNormalFile().file, "cached_frame.png");
    EXPECT_EQ(box->getBackNormalFile().type, ui::TextureSource::SPRITE_FRAME);
}

// A slider without a percent stands at 0 when it comes from XML and at 50 when the field is absent
// from a table. The XML side has to write its 0 explicitly for the two to differ.
TEST_F(ControlReadersTest, SliderPercentDefaultsDifferBetweenXmlAndTable)
{
    auto* reader = atelier::SliderReader::getInstance();
    EXPECT_EQ(build<ui::Slider>(reader, fromXml<atelier::SliderOptionsTable>(reader, "<O/>"))->getPercent(), 0);
    EXPECT_EQ(build<ui::Slider>(reader, fromXml<atelier::SliderOptionsTable>(reader, R"(<O PercentInfo="50"/>)"))
                  ->getPercent(),
              50);

    // A table written by hand, since one made from XML always settles the percent. It has its own
    // builder, which must outlive the reads from its buffer below.
    flatbuffers::FlatBufferBuilder b;
    atelier::NodeOptionValues values;
    // Nested tables have to be finished before the slider table that refers to them is begun; a
    // flatbuffer cannot build one table inside another.
    auto node = atelier::NodeReader::writeNodeOptions(&b, values, {});
    flatbuffers::Offset<atelier::ResourceRefTable> refs[5];
    // All five pictures name the same frame with type 0, so the loop at the end shows that each
    // part of the slider falls back to the cache on its own.
    for (auto& ref : refs) {
        ref = atelier::CreateResourceRefTableDirect(b, "cached_frame.png", "", 0);
    }
    // The percent and the nine-slice fields are left to the defaults of the create function, which
    // is the case under test.
    b.Finish(atelier::CreateSliderOptionsTable(b, node, refs[0], refs[1], refs[2], refs[3], refs[4]));
    // Needed before the slider is built, because the frames are looked up during creation.
    cacheFrame();
    ui::Slider* slider =
        build<ui::Slider>(reader, flatbuffers::GetRoot<atelier::SliderOptionsTable>(b.GetBufferPointer()));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->getPercent(), 50);
    EXPECT_TRUE(slider->isEnabled());
    for (const ui::TextureResource& r :
         {slider->getBackFile(), slider->getBallNormalFile(), slider->getBallPressedFile(),
          slider->getBallDisabledFile(), slider->getProgressBarFile()}) {
        EXPECT_EQ(r.type, ui::TextureSource::SPRITE_FRAME);
        EXPECT_EQ(r.file, "cached_frame.png");
    }
}

// Nine-slice sliders without a length get 290 from JSON but 0 from binary JSON. In the second case
// the plain width of 90 is read too, and the missing nine-slice length still replaces it with 0.
TEST_F(ControlReadersTest, NineSliceSliderLengthDefaultsTo290InJsonAnd0InBinaryJson)
{
    auto* reader = atelier::SliderReader::getInstance();
    ui::Slider* slider = ui::Slider::create();
    reader->readPropertiesFromJson(slider, parse(R"({"scale9Enable":true,"percent":30})"));
    EXPECT_EQ(slider->getContentSize().width, 290.0f);
    EXPECT_EQ(slider->getPercent(), 30);

    ui::Slider* other = ui::Slider::create();
    other->ignoreContentAdaptWithSize(false);
    // A value that is no default in this test, so finding it afterwards means the reader left the
    // percent alone.
    other->setPercent(64);
    readBinary(
        reader, other,
        {BinValue::number("ignoreSize", "0"), BinValue::number("width", "90"), BinValue::number("scale9Enable", "1")});
    EXPECT_EQ(other->getContentSize().width, 0.0f);
    EXPECT_EQ(other->getPercent(), 64) << "no percent key keeps the slider's";
}

// Without size keys the inner container is 200 by 200 from JSON, 0 by 0 from binary JSON and 200
// by 300 from XML. A missing JSON direction means vertical, and an unknown XML name means none.
TEST_F(ControlReadersTest, ScrollViewInnerSizeAndDirectionDefaultsPerForm)
{
    auto* reader = atelier::ScrollViewReader::getInstance();
    ui::ScrollView* json = ui::ScrollView::create();
    reader->readPropertiesFromJson(json, parse("{}"));
    EXPECT_EQ(json->getInnerContainerSize(), Size(200, 200));
    EXPECT_EQ(json->getDirection(), ui::ScrollView::Direction::VERTICAL);
    // The fraction is cut off, not rounded: 2.9 becomes 2, which is horizontal. Rounding to 3
    // would give another direction.
    reader->readPropertiesFromJson(json, parse(R"({"direction":2.9})"));
    EXPECT_EQ(json->getDirection(), ui::ScrollView::Direction::HORIZONTAL);
    // Far beyond the range of an int, so the number cannot simply be cast; it has to end as an
    // unknown direction.
    reader->readPropertiesFromJson(json, parse(R"({"direction":1e30})"));
    EXPECT_EQ(json->getDirection(), ui::ScrollView::Direction::NONE) << "an unknown direction scrolls neither way";

    ui::ScrollView* binary = ui::ScrollView::create();
    readBinary(reader, binary, {BinValue::number("width", "0"), BinValue::number("height", "0")});
    EXPECT_EQ(binary->getInnerContainerSize(), Size(0, 0));

    ui::ScrollView* xml = build<ui::ScrollView>(
        reader, fromXml<atelier::ScrollViewOptionsTable>(reader, R"(<O ScrollDirectionType="Diagonal"/>)"));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getInnerContainerSize(), Size(200, 300));
    EXPECT_EQ(xml->getDirection(), ui::ScrollView::Direction::NONE);
}

// Names match with exact case, so "vertical" in lower case is an unknown direction and gives none
// instead of a fallback to vertical.
TEST_F(ControlReadersTest, XmlScrollDirectionNames)
{
    auto* reader = atelier::ScrollViewReader::getInstance();
    const struct {
        const char* xml;
        ui::ScrollView::Direction direction;
    } cases[] = {
        {R"(<O ScrollDirectionType="Vertical"/>)", ui::ScrollView::Direction::VERTICAL},
        {R"(<O ScrollDirectionType="Horizontal"/>)", ui::ScrollView::Direction::HORIZONTAL},
        {R"(<O ScrollDirectionType="Vertical_Horizontal"/>)", ui::ScrollView::Direction::BOTH},
        {R"(<O ScrollDirectionType="vertical"/>)", ui::ScrollView::Direction::NONE},
    };
    for (const auto& c : cases) {
        ui::ScrollView* view = build<ui::ScrollView>(reader, fromXml<atelier::ScrollViewOptionsTable>(reader, c.xml));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getDirection(), c.direction) << c.xml;
    }
}

// A list takes its gravity from the attribute across its direction: a horizontal list reads
// VerticalType, a vertical one HorizontalType. Without that attribute the gravity is top or left,
// and without a direction the list is horizontal.
TEST_F(ControlReadersTest, XmlListViewDirectionAndGravityComeFromTheNames)
{
    auto* reader = atelier::ListViewReader::getInstance();
    const struct {
        const char* xml;
        ui::ScrollView::Direction direction;
        ui::ListView::Gravity gravity;
    } cases[] = {
        {"<O/>", ui::ScrollView::Direction::HORIZONTAL, ui::ListView::Gravity::TOP},
        {R"(<O VerticalType="Align_Bottom"/>)", ui::ScrollView::Direction::HORIZONTAL, ui::ListView::Gravity::BOTTOM},
        {R"(<O DirectionType="Vertical"/>)", ui::ScrollView::Direction::VERTICAL, ui::ListView::Gravity::LEFT},
        {R"(<O DirectionType="Vertical" HorizontalType="Align_HorizontalCenter"/>)",
         ui::ScrollView::Direction::VERTICAL, ui::ListView::Gravity::CENTER_HORIZONTAL},
    };
    for (const auto& c : cases) {
        ui::ListView* list = build<ui::ListView>(reader, fromXml<atelier::ListViewOptionsTable>(reader, c.xml));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->getDirection(), c.direction) << c.xml;
        EXPECT_EQ(list->getGravity(), c.gravity) << c.xml;
        EXPECT_EQ(list->getInnerContainerSize(), Size(200, 300)) << c.xml;
    }
}

// Alters the direction number inside a finished table and shows that the list still follows the
// direction name. Both are stored, but a change to the number alone has no effect.
TEST_F(ControlReadersTest, ListViewStoredDirectionNumberChangesNothing)
{
    auto* reader = atelier::ListViewReader::getInstance();
    // A flatbuffer normally leaves out fields equal to their default. Forcing them in gives the
    // direction number a place in the table; otherwise there would be nothing to overwrite.
    builder.ForceDefaults(true);
    // Copies the table out of the fixture's builder, so the edit below works on bytes the test
    // owns.
    const std::vector<uint8_t> bytes = [&] {
        const auto* t = fromXml<atelier::ListViewOptionsTable>(reader, R"(<O ItemMargin="7"/>)");
        (void)t;
        return std::vector<uint8_t>(builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize());
    }();
    std::vector<uint8_t> changed = bytes;
    auto* table = flatbuffers::GetMutableRoot<flatbuffers::Table>(changed.data());
    // Overwrites 0 with 1 in place. If the field were absent, the call would fail, because 1
    // differs from the given default of 0, and the test would stop instead of passing for the
    // wrong reason.
    ASSERT_TRUE(table->SetField<int32_t>(atelier::ListViewOptionsTable::VT_DIRECTION, 1, 0));
    ui::ListView* list =
        build<ui::ListView>(reader, flatbuffers::GetRoot<atelier::ListViewOptionsTable>(changed.data()));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getDirection(), ui::ScrollView::Direction::HORIZONTAL);
    // The margin of 7 shows that the altered table was really read.
    EXPECT_EQ(list->getItemsMargin(), 7.0f);
}

// Matches the XML default of a horizontal list aligned to the top. The margin keeps its fraction,
// 4.5, and is not cut to a whole number.
TEST_F(ControlReadersTest, JsonListViewDefaultsToAHorizontalTopList)
{
    auto* reader = atelier::ListViewReader::getInstance();
    ui::ListView* list = ui::ListView::create();
    reader->readPropertiesFromJson(list, parse(R"({"itemMargin":4.5})"));
    EXPECT_EQ(list->getDirection(), ui::ScrollView::Direction::HORIZONTAL);
    EXPECT_EQ(list->getGravity(), ui::ListView::Gravity::TOP);
    EXPECT_EQ(list->getItemsMargin(), 4.5f);
}

// The list's own keys stand after those it shares with the scroll view, and both groups must be
// applied in one read. A missing inner height counts as 0, so the inner size is 30 by 0.
TEST_F(ControlReadersTest, BinaryJsonListViewTakesDirectionGravityAndMarginAfterTheScrollKeys)
{
    auto* reader = atelier::ListViewReader::getInstance();
    const struct {
        const char* gravity;
        ui::ListView::Gravity expected;
    } cases[] = {
        {"4", ui::ListView::Gravity::BOTTOM},
        {"9", ui::ListView::Gravity::CENTER_VERTICAL}, // unknown: the list keeps its own
    };
    for (const auto& c : cases) {
        ui::ListView* list = ui::ListView::create();
        // Set to a gravity that neither key value stands for, so the first case proves a change
        // and the second proves that nothing was touched.
        list->setGravity(ui::ListView::Gravity::CENTER_VERTICAL);
        readBinary(reader, list,
                   {BinValue::number("width", "0"), BinValue::number("height", "0"),
                    BinValue::number("innerWidth", "30"), BinValue::number("direction", "1"),
                    BinValue::number("bounceEnable", "1"), BinValue::number("gravity", c.gravity),
                    BinValue::number("itemMargin", "2.5")});
        EXPECT_EQ(list->getInnerContainerSize(), Size(30, 0)) << c.gravity;
        EXPECT_EQ(list->getDirection(), ui::ScrollView::Direction::VERTICAL) << c.gravity;
        EXPECT_TRUE(list->isBounceEnabled()) << c.gravity;
        EXPECT_EQ(list->getGravity(), c.expected) << c.gravity;
        EXPECT_EQ(list->getItemsMargin(), 2.5f) << c.gravity;
    }
}

// A page view takes its clipping and background from the same fields as a layout. The
// ComboBoxIndex of 1 selects the solid background, for which SingleColor gives the colour.
TEST_F(ControlReadersTest, PageViewTableAppliesTheLayoutFields)
{
    auto* reader = atelier::PageViewReader::getInstance();
    ui::PageView* view = build<ui::PageView>(
        reader, fromXml<atelier::PageViewOptionsTable>(reader, R"(<O ClipAble="True" ComboBoxIndex="1">
            <Size X="9" Y="9"/><SingleColor R="10" G="20" B="30"/></O>)"));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isClippingEnabled());
    EXPECT_EQ(view->getBackGroundColorType(), ui::Layout::BackGroundColorType::SOLID);
    EXPECT_EQ(view->getBackGroundColor(), Color3B(10, 20, 30));
}

} // namespace
} // namespace editorsupport_control_readers_test

} // namespace fw::test
