// Editor XML layouts loaded on the simulator path: the tree and its nested
// XML layouts with their paused timelines, files that hold no layout, and a
// layout that names itself.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "2d/Node.h"
#include "LayoutXmlTestSupport.h"
#include "LogCapture.h"
#include "editor-support/atelier/ActionTimeline/ActionTimeline.h"
#include "editor-support/atelier/ActionTimeline/ActionTimelineCache.h"

namespace fw::test {
namespace {

using atelier::timeline::ActionTimeline;
using atelier::timeline::ActionTimelineCache;

// These tests also fill the shared timeline cache, so it is dropped before the base class clears
// the loader, the pool and the folder.
class SimulatorLoadTest : public LayoutXmlTest {
protected:
    void TearDown() override
    {
        ActionTimelineCache::destroyInstance();
        LayoutXmlTest::TearDown();
    }

    // Writes the names as "parent(child,child)" and descends into every child, so one comparison
    // covers the whole loaded tree.
    static std::string shape(const Node* node)
    {
        std::string text = node->getName();
        if (!node->getChildren().empty()) {
            text += "(";
            for (ptrdiff_t i = 0; i < node->getChildren().size(); ++i) {
                text += (i ? "," : "") + shape(node->getChildren().at(i));
            }
            text += ")";
        }
        return text;
    }
};

// Loads a layout with two nested ones, one present and one missing, and then asks the timeline
// cache for the nested file directly.
TEST_F(SimulatorLoadTest, NestedLayoutsStayXmlAndWaitOnTheirFirstFrame)
{
    // The nested file brings its own animation of 12 frames on "leaf", linked by action tag 5.
    writeFile("inner.csd",
              editorFile(R"(<Animation Duration="12" Speed="1.0"><Timeline ActionTag="5" Property="Alpha">)"
                         R"(<IntFrame FrameIndex="0" Value="255"/><IntFrame FrameIndex="12" Value="0"/></Timeline>)"
                         R"(</Animation><ObjectData Name="innerRoot" ctype="GameNodeObjectData"><Children>)"
                         R"(<AbstractNodeData Name="leaf" ActionTag="5" ctype="SingleNodeObjectData"/>)"
                         R"(</Children></ObjectData>)"));
    writeFile("outer.csd",
              editorFile(R"(<ObjectData Name="outer" ctype="GameLayerObjectData"><Children>)"
                         R"(<AbstractNodeData Name="door" InnerActionSpeed="0.5" ctype="ProjectNodeObjectData">)"
                         R"(<Position X="7" Y="8"/><FileData Type="Normal" Path="inner.csd"/></AbstractNodeData>)"
                         R"(<AbstractNodeData Name="gone" ctype="ProjectNodeObjectData"><FileData Path="nowhere.csd"/>)"
                         R"(</AbstractNodeData>)"
                         R"(<AbstractNodeData Name="plain" CustomClassName="NotARealClass"/>)"
                         R"(</Children></ObjectData>)"));
    Node* root = ATLoader::getInstance()->createNodeWithFlatBuffersForSimulator("outer.csd");
    ASSERT_NE(root, nullptr);
    // A missing nested file is an empty node; custom class names are not consulted.
    EXPECT_EQ(shape(root), "outer(door(leaf),gone,plain)");
    Node* door = root->getChildByName("door");
    ASSERT_NE(door, nullptr);
    EXPECT_FLOAT_EQ(door->getPositionX(), 7.0f);
    // The single action is the one the nested layout brought along. The node whose file is missing
    // gets none, so a nested layout that cannot be loaded leaves nothing running.
    ASSERT_EQ(door->getNumberOfRunningActions(), 1);
    EXPECT_EQ(root->getChildByName("gone")->getNumberOfRunningActions(), 0);
    // After a load no callback root is left behind and the converter holds no buffer, while its
    // simulator flag stays on.
    EXPECT_EQ(ATLoader::getInstance()->getCallbackRoot(), nullptr);
    EXPECT_TRUE(converter->forSimulator);
    EXPECT_EQ(converter->getBuilder(), nullptr);

    ActionTimeline* action = ActionTimelineCache::getInstance()->createActionWithFlatBuffersForSimulator("inner.csd");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->getDuration(), 12);
    ASSERT_EQ(action->getTimelines().size(), 1);
    EXPECT_EQ(action->getTimelines().at(0)->getFrames().size(), 2);
    // Asking again gives a different object, so two users of the same file do not share one
    // playing state.
    EXPECT_NE(ActionTimelineCache::getInstance()->createActionWithFlatBuffersForSimulator("inner.csd"), action);
}

// A nested name may use ".." as long as it ends up inside the folder. Names that end outside,
// absolute names and names with backslashes are refused, and each refusal is logged once.
TEST_F(SimulatorLoadTest, NestedNamesThatLeaveTheGameFoldersAreRefused)
{
    // The nested file exists, so only the refusal keeps it from being read.
    writeFile("secret.csd", editorFile(R"(<ObjectData Name="innerRoot" ctype="GameNodeObjectData"><Children>)"
                                       R"(<AbstractNodeData Name="leaf" ctype="SingleNodeObjectData"/>)"
                                       R"(</Children></ObjectData>)"));
    // A copy beside the game's folder stays unread.
    char pattern[] = "/tmp/fw_outside_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string outside = pattern;
    std::filesystem::copy_file(folder + "/secret.csd", outside + "/secret.csd");
    // Both folders are created in the same parent, so one step up and down again reaches the copy,
    // as in "../fw_outside_AbCdEf/secret.csd". The path leads to a real file, so a missing file
    // cannot explain an empty result.
    const std::string beside = "../" + std::filesystem::path(outside).filename().string() + "/secret.csd";
    const struct {
        std::string named;
        bool read;
    } cases[] = {
        {beside, false},
        {"parts/../" + beside, false},
        {folder + "/secret.csd", false},
        {"..\\secret.csd", false},
        {"secret.csd", true},
        // Out of the game's folder and back in: inside.
        {"../" + std::filesystem::path(folder).filename().string() + "/secret.csd", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        // The outer file is rewritten for each name, and only the path of the nested layout
        // differs between rounds.
        writeFile("outer.csd", editorFile(R"(<ObjectData Name="outer" ctype="GameLayerObjectData"><Children>)"
                                          R"(<AbstractNodeData Name="door" ctype="ProjectNodeObjectData">)"
                                          R"(<FileData Type="Normal" Path=")" +
                                          c.named + R"("/></AbstractNodeData></Children></ObjectData>)"));
        // A new capture in every round starts the count from nothing, so messages of earlier
        // rounds are not counted.
        LogCapture logs;
        Node* root = ATLoader::getInstance()->createNodeWithFlatBuffersForSimulator("outer.csd");
        ASSERT_NE(root, nullptr);
        // The outer layout loads in either case. A refused name only leaves "door" without the
        // "leaf" that the nested file would add.
        EXPECT_EQ(shape(root), c.read ? "outer(door(leaf))" : "outer(door)");
        EXPECT_EQ(logs.countContaining("is refused"), c.read ? 0u : 1u);
    }
    // This second folder is unknown to TearDown(), which removes only its own.
    std::filesystem::remove_all(outside);
}

// Covers an empty file, broken XML and XML without content, for both the node and the timeline
// call.
TEST_F(SimulatorLoadTest, FilesWithoutLayoutGiveNothing)
{
    const char* const texts[] = {"", "<<<", "<GameFile><PropertyGroup Version=\"1\"/></GameFile>"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        writeFile("bad.csd", text);
        EXPECT_EQ(ATLoader::getInstance()->createNodeWithFlatBuffersForSimulator("bad.csd"), nullptr);
        EXPECT_EQ(ActionTimelineCache::getInstance()->createActionWithFlatBuffersForSimulator("bad.csd"), nullptr);
    }
    EXPECT_EQ(ATLoader::getInstance()->createNodeWithFlatBuffersForSimulator("absent.csd"), nullptr);
    // A layout without animation loads, but has no timeline.
    writeFile("still.csd", editorFile(R"(<ObjectData Name="still"/>)"));
    EXPECT_NE(ATLoader::getInstance()->createNodeWithFlatBuffersForSimulator("still.csd"), nullptr);
    EXPECT_EQ(ActionTimelineCache::getInstance()->createActionWithFlatBuffersForSimulator("still.csd"), nullptr);
}

// The file nests itself, so only the loader's limit on nesting ends the load. The result is a
// finished tree, not a failure.
TEST_F(SimulatorLoadTest, LayoutNamingItselfEnds)
{
    writeFile("self.csd", editorFile(R"(<ObjectData Name="self"><Children>)"
                                     R"(<AbstractNodeData Name="again" ctype="ProjectNodeObjectData">)"
                                     R"(<FileData Path="self.csd"/></AbstractNodeData></Children></ObjectData>)"));
    Node* root = ATLoader::getInstance()->createNodeWithFlatBuffersForSimulator("self.csd");
    ASSERT_NE(root, nullptr);
    int depth = 0;
    // The walk follows the first child and counts the nodes that have one.
    for (Node* n = root; !n->getChildren().empty(); n = n->getChildren().at(0)) {
        ++depth;
    }
    // The outer file gives one level and each nested load adds one more. With a limit of 2 the
    // tree would be self(again(again(again))), where three nodes have a child, which is 2 + 1.
    EXPECT_EQ(depth, ATLoader::kMaxNestedLayouts + 1);
}

} // namespace
} // namespace fw::test
