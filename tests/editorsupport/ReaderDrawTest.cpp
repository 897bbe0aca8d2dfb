// The widget readers' nodes drawn: a panel with a solid background, a button
// and a text built from the editor's XML by their readers, on a real GL view.
#include <tinyxml2.h>

#include "FreshProcess.h"
#include "UiDrawTestSupport.h"
#include "editor-support/atelier/readers/ButtonReader.h"
#include "editor-support/atelier/readers/LayoutReader.h"
#include "editor-support/atelier/readers/TextReader.h"

namespace fw::test {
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

} // namespace
} // namespace fw::test
