#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "../support/LogCapture.h"
#include "2d/menus/Layer.h"
#include "SbiTestSupport.h"
#include "editor-support/scenebuilder/SBAnimationManager.h"

namespace fw::test {
namespace scenebuilder_node_loader_test {

namespace {

using scenebuilder::SBReader;

// These numbers are written into the document as property kinds. Kinds used by just a few tests,
// such as 23 for a sub-file, appear there as plain numbers.
enum Kind {
    Position = 0,
    SizeKind = 1,
    Point = 2,
    Scale = 4,
    Degrees = 5,
    Integer = 6,
    FloatKind = 7,
    Bool = 9,
    SpriteFrame = 10,
    Byte = 12,
    FloatPairKind = 27
};

class NodeLoaderTest : public SbiTest {
protected:
    // A document whose root is 100 by 50 and holds one child with these
    // properties (animated ones listed in `animated`); returns the child.
    Node* readChild(std::vector<SbiProperty> properties, std::vector<SbiTimeline> animated = {})
    {
        SbiDocument doc;
        // Mode 0 takes the size as written, so percentages and distances from the far edges below
        // are worked out against 100 by 50.
        doc.root.properties = {{SizeKind, "contentSize", sbiFloats({100.0f, 50.0f}, {0})}};
        SbiNode child;
        child.className = "Assignee";
        child.properties = std::move(properties);
        // The animated list is filed under 0, and the document gets one sequence carrying the same
        // number. Without timelines the document has neither.
        if (!animated.empty()) {
            child.animated = {{0, animated}};
            doc.sequences = {{1.0f, "idle", 0, -1, {}, {}}};
        }
        doc.root.children = {child};
        Node* root = read(doc);
        // Gives null both when the read fails and when the root does not hold exactly one child,
        // so callers assert on the result before using it.
        return root != nullptr && root->getChildrenCount() == 1 ? root->getChildren().at(0) : nullptr;
    }
};

TEST_F(NodeLoaderTest, PositionsResolveAgainstTheParentsSize)
{
    // The reference is the integer after the two floats. Reference 2 measures from the top right
    // corner: 100 - 10 = 90 and 50 - 20 = 30. Number 9 is unknown and puts the node at the origin.
    const struct {
        uint32_t reference;
        Vec2 value;
        Vec2 expected;
    } cases[] = {
        {0, {10.0f, 20.0f}, {10.0f, 20.0f}}, {1, {10.0f, 20.0f}, {10.0f, 30.0f}}, {2, {10.0f, 20.0f}, {90.0f, 30.0f}},
        {3, {10.0f, 20.0f}, {90.0f, 20.0f}}, {4, {33.0f, 50.0f}, {33.0f, 25.0f}}, {9, {10.0f, 20.0f}, {0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        Node* node = readChild({{Position, "position", sbiFloats({c.value.x, c.value.y}, {c.reference})}});
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getPosition(), c.expected) << "reference " << c.reference;
    }
}

TEST_F(NodeLoaderTest, PositionOfAnotherNameStillMovesTheNodeAndIsReported)
{
    LogCapture log;
    // The kind alone decides that the value is a position: reference 2 still turns (10, 20) into
    // (90, 30). The name matters only for the report.
    Node* node = readChild({{Position, "offset", sbiFloats({10.0f, 20.0f}, {2})}});
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getPosition(), Vec2(90.0f, 30.0f));
    EXPECT_EQ(LogCapture::countContaining("Unexpected property: 'offset'!"), 1u);
}

TEST_F(NodeLoaderTest, SizesFollowTheirMode)
{
    SBReader::setResolutionScale(2.0f);
    // Mode 1 takes percentages of the parent, 2 subtracts from it (100 - 10 = 90, 50 - 10 = 40), 3
    // takes a percentage for the width only, 4 for the height only, and 5 multiplies by the
    // resolution scale (3 * 2 = 6). The scale is 2 for all rows, so the results also show that the
    // other modes ignore it.
    const struct {
        uint32_t mode;
        Size value;
        Size expected;
    } cases[] = {
        {0, {10.0f, 10.0f}, {10.0f, 10.0f}}, {1, {33.0f, 50.0f}, {33.0f, 25.0f}}, {2, {10.0f, 10.0f}, {90.0f, 40.0f}},
        {3, {50.0f, 7.0f}, {50.0f, 7.0f}},   {4, {7.0f, 50.0f}, {7.0f, 25.0f}},   {5, {3.0f, 4.0f}, {6.0f, 8.0f}},
    };
    for (const auto& c : cases) {
        Node* node = readChild({{SizeKind, "contentSize", sbiFloats({c.value.width, c.value.height}, {c.mode})}});
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getContentSize(), c.expected) << "mode " << c.mode;
    }
    // Captured from here on, so the count covers just the unknown mode, which keeps the size as
    // written.
    LogCapture log;
    Node* odd = readChild({{SizeKind, "contentSize", sbiFloats({3.0f, 4.0f}, {9})}});
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->getContentSize(), Size(3.0f, 4.0f));
    EXPECT_EQ(LogCapture::countContaining("Unknown SB type."), 1u);
}

TEST_F(NodeLoaderTest, ResolutionScaledScaleRecordsTheValueAsWritten)
{
    SBReader::setResolutionScale(2.0f);
    // The scale is listed as animated because base values are recorded only for animated
    // properties.
    Node* node = readChild({{Scale, "scale", sbiFloats({1.5f, 1.5f}, {1})}},
                           {{"scale", Scale, {{0.0f, 1, 0.0f, sbiFloats({1.0f, 1.0f})}}}});
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getScaleX(), 3.0f);
    EXPECT_EQ(node->getScaleY(), 3.0f);
    // The node shows 1.5 * 2 = 3, but the record holds 1.5, 1.5 and the mode 1. If 3 were stored
    // with that mode, resolving it again would count the resolution scale twice and give 6.
    const Value& base = reader->getAnimationManager()->baseValueOf(node, "scale");
    ASSERT_EQ(base.getType(), Value::Type::VECTOR);
    ASSERT_EQ(base.asValueVector().size(), 3u);
    EXPECT_EQ(base.asValueVector()[0].asFloat(), 1.5f);
    EXPECT_EQ(base.asValueVector()[1].asFloat(), 1.5f);
    EXPECT_EQ(base.asValueVector()[2].asInt(), 1);
}

TEST_F(NodeLoaderTest, AnimatedPropertiesRecordTheirBaseValues)
{
    Node* node = readChild({{Position, "position", sbiFloats({10.0f, 20.0f}, {2})},
                            {Degrees, "rotation", sbiFloats({45.0f})},
                            {Bool, "visible", sbiBool(false)},
                            {Degrees, "rotationX", sbiFloats({10.0f})}},
                           {{"position", Position, {}}, {"rotation", Degrees, {}}, {"visible", Bool, {}}});
    ASSERT_NE(node, nullptr);
    auto* manager = reader->getAnimationManager();
    // The record is x, y and the reference number: 10 is the value as written, not the resolved
    // 90, so it can be resolved again later.
    const auto& position = manager->baseValueOf(node, "position").asValueVector();
    ASSERT_EQ(position.size(), 3u);
    EXPECT_EQ(position[0].asFloat(), 10.0f);
    EXPECT_EQ(position[2].asInt(), 2);
    EXPECT_EQ(manager->baseValueOf(node, "rotation").asFloat(), 45.0f);
    EXPECT_FALSE(manager->baseValueOf(node, "visible").asBool());
    // rotationX was set on the node but has no timeline, so nothing is recorded for it.
    EXPECT_TRUE(manager->baseValueOf(node, "rotationX").isNull()) << "not animated";
}

TEST_F(NodeLoaderTest, OtherPlatformsPropertiesAreReadButNotApplied)
{
    // The fourth field marks the platform: the rotation marked 2 is dropped and the tag marked 1
    // is applied. The tag arriving as 5 also shows that the dropped value was still consumed;
    // otherwise the properties behind it would be read from the wrong place.
    Node* node = readChild({{Degrees, "rotation", sbiFloats({30.0f}), 2},
                            {Integer, "tag", sbiSint(5), 1},
                            {Position, "position", sbiFloats({4.0f, 5.0f}, {0}), 2}});
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getRotation(), 0.0f);
    EXPECT_EQ(node->getTag(), 5);
    EXPECT_EQ(node->getPosition(), Vec2(4.0f, 5.0f)) << "the decoder places the node itself";
}

TEST_F(NodeLoaderTest, BasePropertiesReachTheNodeAndTheRestBecomeCustom)
{
    Node* node = readChild({{Point, "anchorPoint", sbiFloats({0.25f, 0.75f})},
                            {FloatPairKind, "skew", sbiFloats({3.0f, 4.0f})},
                            {Degrees, "rotationY", sbiFloats({12.0f})},
                            {Bool, "ignoreAnchorPointForPosition", sbiBool(true)},
                            {Bool, "shiny", sbiBool(true)},
                            {FloatKind, "speed", sbiFloats({2.5f})},
                            {FloatKind, "speed", sbiFloats({3.5f})},
                            {Integer, "tag", sbiSint(-7)}});
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getAnchorPoint(), Vec2(0.25f, 0.75f));
    EXPECT_EQ(node->getSkewX(), 3.0f);
    EXPECT_EQ(node->getSkewY(), 4.0f);
    EXPECT_EQ(node->getRotationSkewY(), 12.0f);
    EXPECT_TRUE(node->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(node->getTag(), -7);
    std::map<std::string, Value> custom;
    // The cast relies on readChild giving the child the class "Assignee". Two entries are expected
    // from three unknown properties, since "speed" occurs twice and 3.5 replaces 2.5.
    for (const auto& entry : static_cast<AssigneeNode*>(node)->custom) {
        custom[entry.first] = entry.second;
    }
    EXPECT_EQ(custom.size(), 2u);
    EXPECT_TRUE(custom["shiny"].asBool());
    EXPECT_EQ(custom["speed"].asFloat(), 3.5f) << "a later value replaces an earlier one";
}

TEST_F(NodeLoaderTest, ATableSetsOnlyTheKindNameAndClassItLists)
{
    using scenebuilder::PropertyKind;
    // An entry applies only if the kind, the name, the node's class and the type of the value all
    // fit. Its setter takes a Layer, so the plain node below has to be turned away.
    static const scenebuilder::NodeProperty<Layer> table[] = {
        {PropertyKind::Float, "turn", [](Layer* layer, float degrees) { layer->setRotation(degrees); }},
    };
    Layer* layer = Layer::create();
    Node* plain = Node::create();
    const float turn = 30.0f;
    const int count = 3;
    struct Case {
        Node* node;
        PropertyKind kind;
        const char* name;
        scenebuilder::PropertyValue value;
        bool sets;
    };
    // The first row fits in every respect and each later row differs from it in one: node class,
    // kind, name, and last the value type, an int where the entry takes a float.
    const Case cases[] = {
        {layer, PropertyKind::Float, "turn", &turn, true},    {plain, PropertyKind::Float, "turn", &turn, false},
        {layer, PropertyKind::Degrees, "turn", &turn, false}, {layer, PropertyKind::Float, "spin", &turn, false},
        {layer, PropertyKind::Float, "turn", &count, false},
    };
    for (const Case& c : cases) {
        // The rows share two nodes, so the rotation from the first row would otherwise still be
        // there when a later row expects 0.
        c.node->setRotation(0.0f);
        EXPECT_EQ(scenebuilder::applyNodeProperty(table, c.node, c.kind, c.name, c.value), c.sets) << c.name;
        EXPECT_EQ(c.node->getRotation(), c.sets ? turn : 0.0f) << c.name;
    }
}

TEST_F(NodeLoaderTest, RootExtraPropertiesAreAppliedAndOnlyExposedOnesReachANestedRoot)
{
    SbiDocument inner;
    // Listing opacity among the inner root's extras is what exposes it to the outer document. The
    // outer 50 then replaces the inner 200, while the outer anchorPoint has no counterpart here
    // and is ignored.
    inner.root.extras = {{Byte, "opacity", sbiByte(200)}};
    writeFile("inner.sbi", inner);

    SbiDocument outer;
    SbiNode file;
    file.className = "SBFile";
    file.properties = {{23, "sbiFile", sbiStrings({"inner.sbi"})}};
    file.extras = {{Byte, "opacity", sbiByte(50)}, {Point, "anchorPoint", sbiFloats({1.0f, 1.0f})}};
    outer.root.children = {file};
    Node* root = read(outer);
    ASSERT_NE(root, nullptr);
    Node* nested = root->getChildren().at(0);
    EXPECT_EQ(nested->getOpacity(), 50);
    EXPECT_EQ(nested->getAnchorPoint(), Vec2(0.0f, 0.0f)) << "anchorPoint is not exposed";
}

TEST_F(NodeLoaderTest, NestedRootTakesTheStandInsPlaceAndTransform)
{
    SbiDocument inner;
    inner.root.properties = {{Integer, "tag", sbiSint(3)}, {Bool, "visible", sbiBool(false)}};
    writeFile("dir/inner.sbi", inner);

    SbiDocument outer;
    SbiNode file;
    file.className = "SBFile";
    // The sub-file is named with the ending ".layout" while the file on disk ends in ".sbi", so
    // the read succeeds only if the ending is replaced.
    file.properties = {{Position, "position", sbiFloats({10.0f, 20.0f}, {0})},
                       {Scale, "scale", sbiFloats({2.0f, 3.0f}, {0})},
                       {Degrees, "rotation", sbiFloats({90.0f})},
                       {Integer, "tag", sbiSint(8)},
                       {23, "sbiFile", sbiStrings({"dir/inner.layout"})}};
    outer.root.children = {file};
    Node* root = read(outer);
    ASSERT_NE(root, nullptr);
    Node* nested = root->getChildren().at(0);
    EXPECT_EQ(dynamic_cast<scenebuilder::SBFile*>(nested), nullptr);
    EXPECT_EQ(nested->getPosition(), Vec2(10.0f, 20.0f));
    EXPECT_EQ(nested->getScaleX(), 2.0f);
    EXPECT_EQ(nested->getScaleY(), 3.0f);
    EXPECT_EQ(nested->getRotation(), 90.0f);
    EXPECT_EQ(nested->getTag(), 8);
    EXPECT_TRUE(nested->isVisible());
}

TEST_F(NodeLoaderTest, SubFileAtADocumentRootUsesTheRootContainer)
{
    SbiDocument inner;
    // Mode 1 is a percentage, and with no parent node it is taken of the container passed to read:
    // 50 percent of 200 by 80 is 100 by 40.
    inner.root.properties = {{SizeKind, "contentSize", sbiFloats({50.0f, 50.0f}, {1})}};
    writeFile("inner.sbi", inner);

    SbiDocument outer;
    outer.root.className = "SBFile";
    outer.root.properties = {{23, "sbiFile", sbiStrings({"inner.sbi"})}};
    Node* root = read(outer, nullptr, Size(200.0f, 80.0f));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(dynamic_cast<scenebuilder::SBFile*>(root), nullptr);
    EXPECT_EQ(reader->getAnimationManager()->getRootNode(), root);
    EXPECT_EQ(root->getContentSize(), Size(100.0f, 40.0f));
}

TEST_F(NodeLoaderTest, ASheetNamedTwiceIsLoadedOnce)
{
    LogCapture log;
    Node* node = readChild({{SpriteFrame, "spriteFrame", sbiStrings({"sheets/ui.plist", "a.png"})},
                            {SpriteFrame, "spriteFrame", sbiStrings({"sheets/ui.plist", "b.png"})},
                            {SpriteFrame, "spriteFrame", sbiStrings({"sheets/ui.plist", ""})}});
    ASSERT_NE(node, nullptr);
    // Three properties name the same sheet with different frames, and the reader keeps one entry
    // for it.
    EXPECT_EQ(reader->getLoadedSpriteSheets(), std::set<std::string>{"sheets/ui.plist"});
}

TEST_F(NodeLoaderTest, FileNamesThatLeaveTheGameFoldersAreRefused)
{
    // The nested document and the sheet exist inside the game's folder and in
    // a folder beside it, so only the refusal keeps the outside ones from
    // being read.
    SbiDocument inner;
    inner.root.children = {SbiNode()};
    writeFile("inner.sbi", inner);
    ValueMap empty;
    ASSERT_TRUE(FileUtils::getInstance()->writeToFile(empty, folder + "/inner.plist"));
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a string literal.
    char pattern[] = "/tmp/fw_outside_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string outside = pattern;
    std::filesystem::copy_file(folder + "/inner.sbi", outside + "/inner.sbi");
    std::filesystem::copy_file(folder + "/inner.plist", outside + "/inner.plist");
    // Steps out of the game's folder and back in by its own name. The result lies inside, so it
    // must be accepted even though it begins with "..".
    const std::string here = "../" + std::filesystem::path(folder).filename().string() + "/inner";
    // Reaches the copies only when both folders have the same parent directory.
    const std::string beside = "../" + std::filesystem::path(outside).filename().string() + "/inner";
    const struct {
        std::string named;
        bool read;
    } cases[] = {
        {beside, false}, {"dir/../" + beside, false}, {folder + "/inner", false}, {"..\\inner", false}, {"inner", true},
        {here, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        SbiDocument outer;
        SbiNode file;
        file.className = "SBFile";
        file.properties = {{23, "sbiFile", sbiStrings({c.named + ".sbi"})}};
        outer.root.children = {file};
        LogCapture logs;
        Node* root = read(outer);
        ASSERT_NE(root, nullptr);
        // Both levels are checked: the outer root has its child, and that child has the one from
        // the inner document. A refused name leaves the outer document readable, so the root
        // itself is never null.
        const bool nested = root->getChildrenCount() == 1 && root->getChildren().at(0)->getChildrenCount() == 1;
        EXPECT_EQ(nested, c.read);
        EXPECT_EQ(logs.countContaining("is refused"), c.read ? 0u : 1u);

        // A sheet of sprite frames is a file too.
        LogCapture::clear();
        // Sheets noted by earlier reads must not count, so that the size after the next read is 1
        // or 0 for this name alone.
        reader->getLoadedSpriteSheets().clear();
        ASSERT_NE(readChild({{SpriteFrame, "spriteFrame", sbiStrings({c.named + ".plist", "a.png"})}}), nullptr);
        EXPECT_EQ(reader->getLoadedSpriteSheets().size(), c.read ? 1u : 0u);
        EXPECT_EQ(logs.countContaining("is refused"), c.read ? 0u : 1u);
    }
    std::filesystem::remove_all(outside);
}

TEST_F(NodeLoaderTest, ScriptControlledCallbacksAreListedNotResolved)
{
    SbiDocument doc;
    doc.scriptControlled = true;
    SbiNode child;
    // The number after the name is the target: 2 is the owner and 1 the document. The third
    // property also writes an event number, 64, after its target.
    child.properties = {{21, "block", sbiStringUint("onTap", 2)},
                        {21, "block", sbiStringUint("onBack", 1)},
                        {25, "ccControl", [](SbiBody& b) {
                             b.str("onPress");
                             b.u(2);
                             b.u(64);
                         }}};
    doc.root.children = {child};
    Node* root = read(doc);
    ASSERT_NE(root, nullptr);
    Node* node = root->getChildren().at(0);
    // No owner is passed to read; the names meant for one are collected for a script to connect.
    // Names, nodes and events are parallel lists, so index 0 is "onTap" with event 1, which a
    // plain callback gets, and index 1 is "onPress" with 64.
    ASSERT_EQ(reader->getOwnerCallbackNames().size(), 2u);
    EXPECT_EQ(reader->getOwnerCallbackNames()[0].asString(), "onTap");
    EXPECT_EQ(reader->getOwnerCallbackNames()[1].asString(), "onPress");
    EXPECT_EQ(reader->getOwnerCallbackNodes().at(0), node);
    EXPECT_EQ(reader->getOwnerCallbackControlEvents()[0].asInt(), 1);
    EXPECT_EQ(reader->getOwnerCallbackControlEvents()[1].asInt(), 64);
    auto* manager = reader->getAnimationManager();
    // "onBack" targets the document, so it is listed with the animation manager and is missing
    // from the owner's list above.
    ASSERT_EQ(manager->getDocumentCallbackNames().size(), 1u);
    EXPECT_EQ(manager->getDocumentCallbackNames()[0].asString(), "onBack");
}

} // namespace
} // namespace scenebuilder_node_loader_test

} // namespace fw::test
