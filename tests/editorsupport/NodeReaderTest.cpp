// The node reader: the editor's XML object turned into the common options
// table, and that table applied to a node, extension data and layout
// component included.
#include <tinyxml2.h>

#include <functional>

#include "LayoutTestSupport.h"
#include "editor-support/atelier/ComExtensionData.h"
#include "editor-support/atelier/readers/ProjectNodeReader.h"
#include "ui/LayoutComponent.h"

namespace fw::test {
namespace editorsupport_node_reader_test {

namespace {

using atelier::NodeOptionsTable;
using atelier::NodeReader;
using Edge = ui::LayoutComponent;

// The options table the node reader writes for one XML object.
struct XmlOptions {
    // Finish makes the options table the root of the buffer, so table() and raw() reach it
    // directly, with no layout around it.
    explicit XmlOptions(const std::string& xml)
    {
        EXPECT_EQ(document.Parse(xml.c_str()), tinyxml2::XML_SUCCESS) << xml;
        auto offset = NodeReader::getInstance()->buildOptionsFromXml(document.RootElement(), &builder);
        builder.Finish(offset);
    }
    // Points into the builder's memory, so the table may be read only while this XmlOptions is
    // alive.
    const NodeOptionsTable* table() const { return flatbuffers::GetRoot<NodeOptionsTable>(builder.GetBufferPointer()); }
    const flatbuffers::Table* raw() const { return reinterpret_cast<const flatbuffers::Table*>(table()); }
    // The default argument is evaluated at each call, so a call without a node gets a fresh one.
    // The node outlives a temporary XmlOptions, whose buffer is gone after the full expression.
    Node* applied(Node* node = Node::create()) const
    {
        NodeReader::getInstance()->applyBinaryOptions(node, raw());
        return node;
    }

    tinyxml2::XMLDocument document;
    flatbuffers::FlatBufferBuilder builder;
};

// Gives null both when the node has no such component and when the component is of another type.
atelier::ComExtensionData* extensionOf(Node* node)
{
    return dynamic_cast<atelier::ComExtensionData*>(node->getComponent("ComExtensionData"));
}

TEST_F(LayoutTest, AnObjectThatNamesNothingGivesTheEditorsDefaults)
{
    XmlOptions options("<AbstractNodeData/>");
    // The preset anchor, size and tag differ from the expected results, so the zeros below show
    // that the table's defaults were written over them and not that the node was simply left
    // alone.
    Node* preset = Node::create();
    preset->setAnchorPoint(Vec2(0.5f, 0.5f));
    preset->setContentSize(Size(9.0f, 9.0f));
    preset->setTag(3);
    Node* node = options.applied(preset);
    EXPECT_EQ(node->getPosition(), Vec2(0.0f, 0.0f));
    EXPECT_EQ(node->getScaleX(), 1.0f);
    EXPECT_EQ(node->getScaleY(), 1.0f);
    // (0, 0) differs from 0.5, so it is applied.
    EXPECT_EQ(node->getAnchorPoint(), Vec2(0.0f, 0.0f));
    EXPECT_EQ(node->getContentSize(), Size(0.0f, 0.0f));
    EXPECT_EQ(node->getColor(), Color3B(255, 255, 255));
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getTag(), 0);
    EXPECT_EQ(node->getName(), "");
    EXPECT_TRUE(node->isCascadeColorEnabled());
    EXPECT_TRUE(node->isCascadeOpacityEnabled());
    auto* extension = extensionOf(node);
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(extension->getCustomProperty(), "");
    EXPECT_EQ(extension->getActionTag(), 0);
    // The colour has its own alpha, stored apart from the node's opacity.
    EXPECT_EQ(options.table()->color()->a(), 255);
    EXPECT_FALSE(options.table()->ignore_size());
}

// Each row is one XML object with its own check, which gets both the table and a new node, so a
// row can tell what was stored from what was applied.
TEST_F(LayoutTest, XmlAttributesReadTheEditorsWay)
{
    const struct {
        const char* xml;
        std::function<void(const NodeOptionsTable*, Node*)> check;
    } cases[] = {
        {R"(<O VisibleForFrame="False"/>)", [](auto*, Node* n) { EXPECT_FALSE(n->isVisible()); }},
        {R"(<O Visible="False"/>)", [](auto*, Node* n) { EXPECT_TRUE(n->isVisible()); }},
        {R"(<O FlipX="true" FlipY="True"/>)",
         [](const NodeOptionsTable* t, Node*) {
             // Only the exact text "True" counts as true; the lower-case "true" is read as false.
             EXPECT_FALSE(t->flip_x());
             EXPECT_TRUE(t->flip_y());
         }},
        {R"(<O Alpha="256"/>)",
         [](const NodeOptionsTable* t, Node* n) {
             // Alpha is kept in one byte, so 256 wraps to 256 - 256 = 0 and the node becomes fully
             // transparent.
             EXPECT_EQ(t->alpha(), 0);
             EXPECT_EQ(n->getOpacity(), 0);
         }},
        {R"(<O Tag="12abc" ZOrder="x"/>)",
         [](auto*, Node* n) {
             // Reading a number stops at the first character that does not fit: "12abc" gives 12,
             // and "x" gives 0.
             EXPECT_EQ(n->getTag(), 12);
             EXPECT_EQ(n->getLocalZOrder(), 0);
         }},
        {R"(<O ActionTag="4294967303" UserData="hp=3"/>)",
         [](auto*, Node* n) {
             // 4294967303 is 2^32 + 7, and only the low 32 bits are kept, which leaves 7.
             EXPECT_EQ(extensionOf(n)->getActionTag(), 7);
             EXPECT_EQ(extensionOf(n)->getCustomProperty(), "hp=3");
         }},
        {R"(<O Name="hero" RotationSkewX="30" Rotation="45"/>)",
         [](auto*, Node* n) {
             EXPECT_EQ(n->getName(), "hero");
             // The skew comes from RotationSkewX and RotationSkewY alone; Rotation="45" has no
             // effect, so the Y skew stays 0.
             EXPECT_EQ(n->getRotationSkewX(), 30.0f);
             EXPECT_EQ(n->getRotationSkewY(), 0.0f);
         }},
        {R"(<O><Position X="1.5" Y="-2"/><Scale ScaleX="2"/><Size X="10" Y="20"/></O>)",
         [](auto*, Node* n) {
             EXPECT_EQ(n->getPosition(), Vec2(1.5f, -2.0f));
             EXPECT_EQ(n->getScaleX(), 2.0f);
             // ScaleY is missing from the Scale element and keeps its default of 1, not 0.
             EXPECT_EQ(n->getScaleY(), 1.0f);
             EXPECT_EQ(n->getContentSize(), Size(10.0f, 20.0f));
         }},
        // The anchor point is read from ScaleX and ScaleY.
        {R"(<O><AnchorPoint X="0.9" ScaleX="0.5" ScaleY="0.25"/></O>)",
         [](auto*, Node* n) { EXPECT_EQ(n->getAnchorPoint(), Vec2(0.5f, 0.25f)); }},
        {R"(<O><CColor A="10" R="300" G="2" B="3"/></O>)",
         [](const NodeOptionsTable* t, Node* n) {
             // Colour channels wrap like alpha: 300 - 256 = 44. The A of CColor is stored in the
             // table but does not reach the opacity, which follows the Alpha attribute.
             EXPECT_EQ(n->getColor(), Color3B(44, 2, 3));
             EXPECT_EQ(t->color()->a(), 10);
             EXPECT_EQ(n->getOpacity(), 255);
         }},
        {R"(<O CallBackType="Click" CallBackName="go"/>)",
         [](const NodeOptionsTable* t, Node*) {
             // A null pointer means the field is absent from the table: the plain node reader does
             // not write the callback attributes.
             EXPECT_EQ(t->call_back_type(), nullptr);
             EXPECT_EQ(t->call_back_name(), nullptr);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        XmlOptions options(c.xml);
        // The options object must live through the check, because the table pointer leads into its
        // builder.
        c.check(options.table(), options.applied());
    }
}

TEST_F(LayoutTest, AnAnchorOfExactlyAHalfIsNotApplied)
{
    Node* node = Node::create();
    // Starts from values other than a half, so that skipping the anchor can be told from applying
    // it.
    node->setAnchorPoint(Vec2(0.2f, 0.3f));
    XmlOptions(R"(<O><AnchorPoint ScaleX="0.5" ScaleY="0.5"/></O>)").applied(node);
    EXPECT_EQ(node->getAnchorPoint(), Vec2(0.2f, 0.3f));
}

TEST_F(LayoutTest, ApplyingTwiceKeepsOneExtensionHoldingTheSecondValues)
{
    Node* node = XmlOptions(R"(<O ActionTag="1" UserData="first"/>)").applied();
    auto* first = extensionOf(node);
    XmlOptions(R"(<O ActionTag="2" UserData="second"/>)").applied(node);
    auto* second = extensionOf(node);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->getActionTag(), 2);
    EXPECT_EQ(second->getCustomProperty(), "second");
    // Removing one component must leave none under that name, which shows that the second
    // application did not add a duplicate beside the first.
    node->removeComponent("ComExtensionData");
    EXPECT_EQ(node->getComponent("ComExtensionData"), nullptr);
}

// The same text goes to both axes. A text that belongs to one axis gives None on the other,
// "BothEdge" gives Center on both, and a wrong case or an empty text gives None.
TEST_F(LayoutTest, EdgeTextsMapToTheLayoutComponentsEdges)
{
    const struct {
        const char* text;
        Edge::HorizontalEdge horizontal;
        Edge::VerticalEdge vertical;
    } cases[] = {
        {"LeftEdge", Edge::HorizontalEdge::Left, Edge::VerticalEdge::None},
        {"RightEdge", Edge::HorizontalEdge::Right, Edge::VerticalEdge::None},
        {"TopEdge", Edge::HorizontalEdge::None, Edge::VerticalEdge::Top},
        {"BottomEdge", Edge::HorizontalEdge::None, Edge::VerticalEdge::Bottom},
        {"BothEdge", Edge::HorizontalEdge::Center, Edge::VerticalEdge::Center},
        {"leftedge", Edge::HorizontalEdge::None, Edge::VerticalEdge::None},
        {"", Edge::HorizontalEdge::None, Edge::VerticalEdge::None},
    };
    for (const auto& c : cases) {
        Node* node = Node::create();
        // Set beforehand, so an edge of 0 is seen to be written.
        auto* component = ui::LayoutComponent::bindLayoutComponent(node);
        component->setHorizontalEdge(Edge::HorizontalEdge::Right);
        component->setVerticalEdge(Edge::VerticalEdge::Top);
        // The component bound beforehand is read again after this, so the reader has to update the
        // existing component and not bind a new one.
        XmlOptions(std::string("<O HorizontalEdge=\"") + c.text + "\" VerticalEdge=\"" + c.text + "\"/>").applied(node);
        EXPECT_EQ(component->getHorizontalEdge(), c.horizontal) << c.text;
        EXPECT_EQ(component->getVerticalEdge(), c.vertical) << c.text;
    }
}

// A percentage is stored whether or not its switch is on: Y of PrePosition arrives as 0.75 while
// the Y switch stays false, and likewise the width of 0.5. The fractions are exact in binary, so
// they can be compared with plain equality.
TEST_F(LayoutTest, TheLayoutComponentTakesEverySetting)
{
    Node* node = XmlOptions(R"(<O PositionPercentXEnabled="True" PercentHeightEnabled="True" StretchWidthEnable="True"
                                 LeftMargin="3" RightMargin="4" TopMargin="5" BottomMargin="6">
                                 <PrePosition X="0.25" Y="0.75"/><PreSize X="0.5" Y="0.125"/></O>)")
                     .applied();
    auto* component = dynamic_cast<ui::LayoutComponent*>(node->getComponent(ui::LayoutComponent::kName));
    ASSERT_NE(component, nullptr);
    EXPECT_TRUE(component->isPositionPercentXEnabled());
    EXPECT_FALSE(component->isPositionPercentYEnabled());
    EXPECT_EQ(component->getPositionPercentX(), 0.25f);
    EXPECT_EQ(component->getPositionPercentY(), 0.75f);
    EXPECT_TRUE(component->isPercentHeightEnabled());
    EXPECT_EQ(component->getPercentWidth(), 0.5f);
    EXPECT_EQ(component->getPercentHeight(), 0.125f);
    EXPECT_TRUE(component->isStretchWidthEnabled());
    EXPECT_EQ(component->getLeftMargin(), 3.0f);
    EXPECT_EQ(component->getRightMargin(), 4.0f);
    EXPECT_EQ(component->getTopMargin(), 5.0f);
    EXPECT_EQ(component->getBottomMargin(), 6.0f);
}

TEST_F(LayoutTest, ATableWithoutALayoutComponentLeavesTheNodeWithoutOne)
{
    flatbuffers::FlatBufferBuilder b;
    // Only the name is given, so the fields after it take their defaults and the layout component
    // is absent.
    b.Finish(atelier::CreateNodeOptionsTableDirect(b, "plain"));
    Node* node = Node::create();
    // The reader takes an untyped table, as it does from raw(), so the root is read here as a
    // plain flatbuffers::Table.
    NodeReader::getInstance()->applyBinaryOptions(node, flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer()));
    EXPECT_EQ(node->getName(), "plain");
    EXPECT_EQ(node->getComponent(ui::LayoutComponent::kName), nullptr);
}

TEST(ProjectNodeReaderNames, TheEditorsFileBecomesItsBinaryLayout)
{
    // The name is cut at the dot and ".atb" is added. The dot may sit in a folder name:
    // "res.v2/menu" is cut to "res" and becomes "res.atb". Without a dot the whole path is kept,
    // and an empty path leaves just the ending.
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"ui/menu.csd", "ui/menu.atb"},
        {"menu", "menu.atb"},
        {"res.v2/menu", "res.atb"},
        {"", ".atb"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(atelier::ProjectNodeReader::binaryLayoutName(c.path), c.name) << c.path;
    }
}

TEST_F(LayoutTest, AProjectNodeObjectStoresItsFileAndASpeedOfOneByDefault)
{
    // With two FileData elements the later one wins, so "sub/b.csd" is stored as "sub/b.atb".
    // Without a FileData element the name is stored as an empty string and not as ".atb".
    const struct {
        const char* xml;
        const char* file;
        float speed;
    } cases[] = {
        {R"(<O Name="p"><FileData Path="a.csd"/><FileData Path="sub/b.csd"/></O>)", "sub/b.atb", 1.0f},
        {R"(<O InnerActionSpeed="0.5"/>)", "", 0.5f},
    };
    for (const auto& c : cases) {
        tinyxml2::XMLDocument document;
        ASSERT_EQ(document.Parse(c.xml), tinyxml2::XML_SUCCESS);
        flatbuffers::FlatBufferBuilder b;
        b.Finish(atelier::ProjectNodeReader::getInstance()->buildOptionsFromXml(document.RootElement(), &b));
        const auto* table = flatbuffers::GetRoot<atelier::ProjectNodeOptionsTable>(b.GetBufferPointer());
        // The file name is read without a null check, since the writer is expected to store the
        // string even when it is empty.
        EXPECT_EQ(table->file_name()->str(), c.file) << c.xml;
        EXPECT_EQ(table->inner_action_speed(), c.speed) << c.xml;
        ASSERT_NE(table->node_options(), nullptr);
    }
}

} // namespace
} // namespace editorsupport_node_reader_test

} // namespace fw::test
