// The widget readers' nodes drawn: a panel with a solid background, a button
// and a text built from the editor's XML by their readers, on a real GL view.
#include <tinyxml2.h>

#include "FreshProcess.h"
#include "UiDrawTestSupport.h"
#include "editor-support/atelier/readers/ButtonReader.h"
#include "editor-support/atelier/readers/ImageViewReader.h"
#include "editor-support/atelier/readers/LayoutReader.h"
#include "editor-support/atelier/readers/ScrollViewReader.h"
#include "editor-support/atelier/readers/TextReader.h"
#include "ui/scrollviews/ScrollView.h"
#include "ui/widgets/ImageView.h"

namespace fw::test {
namespace editorsupport_reader_draw_test {

namespace {

// The node a reader builds from an XML object, through its binary options.
template <class Reader>
Node* buildFromXml(Reader* reader, const char* xml)
{
    tinyxml2::XMLDocument doc;
    doc.Parse(xml);
    flatbuffers::FlatBufferBuilder b;
    b.Finish(reader->buildOptionsFromXml(doc.RootElement(), &b));
    flatbuffers::Verifier verifier(b.GetBufferPointer(), b.GetSize());
    const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer());
    if (!reader->verifyBinaryOptions(verifier, table)) {
        return nullptr;
    }
    return reader->createNodeFromBinaryOptions(table);
}

class ReaderDrawTest : public UiSceneTest {};

// The other tests of this program build widgets, labels and their font
// atlases without a GL context; drawing runs in a process of its own so
// none of that cached state reaches the GL view.
TEST(ReaderDraw, APanelWithAButtonAndATextDrawsItsColourOverItsRectangle)
{
    EXPECT_EQ(runInFreshProcess("ReaderDrawTest.DISABLED_PanelButtonAndText"), 0);
}

TEST_F(ReaderDrawTest, DISABLED_PanelButtonAndText)
{
    Node* panel = buildFromXml(atelier::LayoutReader::getInstance(),
                               R"(<O Name="panel" ComboBoxIndex="1" BackColorAlpha="255">
                                    <Position X="8" Y="8"/><Size X="40" Y="40"/>
                                    <SingleColor R="0" G="0" B="255"/></O>)");
    Node* button = buildFromXml(atelier::ButtonReader::getInstance(),
                                R"(<O Name="ok" ButtonText="OK" FontSize="8"><Position X="30" Y="30"/></O>)");
    Node* text = buildFromXml(atelier::TextReader::getInstance(),
                              R"(<O Name="label" LabelText="Hi" FontSize="8"><Position X="30" Y="20"/></O>)");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(text, nullptr);
    panel->addChild(button);
    panel->addChild(text);
    scene->addChild(panel);
    frames();
    EXPECT_EQ(at(12, 12), kBlue) << str(at(12, 12));
    EXPECT_EQ(at(45, 10), kBlue) << str(at(45, 10));
    EXPECT_EQ(at(4, 4), kBlack) << "outside the panel: " << str(at(4, 4));
    EXPECT_EQ(at(52, 52), kBlack) << "outside the panel: " << str(at(52, 52));
}

// Cap insets are kept within a loaded texture, and scroll bars are sprites:
// both need the GL view.
TEST(ReaderDraw, AJsonNineSliceImageWithAnEmptyPathKeepsItsTextureAndTakesTheDefaults)
{
    EXPECT_EQ(runInFreshProcess("ReaderDrawTest.DISABLED_JsonNineSliceImage"), 0);
}

TEST_F(ReaderDrawTest, DISABLED_JsonNineSliceImage)
{
    ScratchFolder folder;
    const std::string png = folder.png("tile.png", 8, 8, Color4B(255, 0, 0, 255));
    ui::ImageView* image = ui::ImageView::create(png);
    ASSERT_NE(image, nullptr);
    rapidjson::Document options;
    options.Parse(R"({"scale9Enable":true,"fileNameData":{"resourceType":0,"path":""}})");
    atelier::ImageViewReader::getInstance()->readPropertiesFromJson(image, options);
    EXPECT_EQ(image->getRenderFile().file, png);
    EXPECT_TRUE(image->isScale9Enabled());
    EXPECT_EQ(image->getContentSize(), Size(80, 80));
    EXPECT_EQ(image->getCapInsets(), Rect(0, 0, 1, 1));
}

TEST(ReaderDraw, AScrollBarTakesItsHidingOnlyWhenEnabled)
{
    EXPECT_EQ(runInFreshProcess("ReaderDrawTest.DISABLED_ScrollBarSettings"), 0);
}

TEST_F(ReaderDrawTest, DISABLED_ScrollBarSettings)
{
    const struct {
        const char* xml;
        bool bar, autoHide;
        float hideTime;
    } cases[] = {
        {R"(<O ScrollDirectionType="Vertical"/>)", true, true, 0.2f},
        {R"(<O ScrollDirectionType="Horizontal" BarAutoHide="False" BarAutoHideTime="1.5"/>)", true, false, 1.5f},
        {R"(<O ScrollDirectionType="Vertical_Horizontal" BarEnabled="false" BarAutoHideTime="3"/>)", false, false,
         0.0f},
    };
    for (const auto& c : cases) {
        auto* view = dynamic_cast<ui::ScrollView*>(buildFromXml(atelier::ScrollViewReader::getInstance(), c.xml));
        ASSERT_NE(view, nullptr) << c.xml;
        EXPECT_EQ(view->isScrollBarEnabled(), c.bar) << c.xml;
        EXPECT_EQ(view->isScrollBarAutoHideEnabled(), c.autoHide) << c.xml;
        EXPECT_FLOAT_EQ(view->getScrollBarAutoHideTime(), c.hideTime) << c.xml;
    }
}

} // namespace
} // namespace editorsupport_reader_draw_test

} // namespace fw::test
