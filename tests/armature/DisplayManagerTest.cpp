#include <gtest/gtest.h>

#include "ArmatureTestSupport.h"
#include "editor-support/atelier/armature/DisplayManager.h"

namespace {

using namespace armaturetest;

using DisplayManagerTest = ManagerTest<fw::test::DirectorTest>;

// A bone with `count` plain node displays.
Bone* boneWithNodes(int count, std::vector<fw::Node*>* nodes)
{
    Bone* bone = Bone::create("b");
    for (int i = 0; i < count; ++i) {
        fw::Node* node = fw::Node::create();
        nodes->push_back(node);
        bone->addDisplay(node, i);
    }
    return bone;
}

TEST_F(DisplayManagerTest, ChangingToTheShownIndexOnlyStoresTheForceFlag)
{
    std::vector<fw::Node*> nodes;
    Bone* bone = boneWithNodes(2, &nodes);
    DisplayManager* manager = bone->getDisplayManager();
    manager->changeDisplayWithIndex(1, false);
    manager->changeDisplayWithIndex(1, true);
    EXPECT_TRUE(manager->isForceChangeDisplay());
    EXPECT_EQ(manager->getDisplayRenderNode(), nodes[1]);
}

TEST_F(DisplayManagerTest, AnIndexPastTheListIsIgnored)
{
    std::vector<fw::Node*> nodes;
    Bone* bone = boneWithNodes(2, &nodes);
    DisplayManager* manager = bone->getDisplayManager();
    manager->changeDisplayWithIndex(0, false);
    for (int index : {2, 99}) {
        manager->changeDisplayWithIndex(index, false);
        EXPECT_EQ(manager->getCurrentDisplayIndex(), 0) << index;
        EXPECT_EQ(manager->getDisplayRenderNode(), nodes[0]) << index;
    }
    manager->removeDisplay(5);
    EXPECT_EQ(manager->getDecorativeDisplayList().size(), 2);
    EXPECT_EQ(manager->getDecorativeDisplayAt(7), nullptr);
}

TEST_F(DisplayManagerTest, AddingPastTheEndAppendsAndAddingAtTheShownIndexReplacesTheShownNode)
{
    std::vector<fw::Node*> nodes;
    Bone* bone = boneWithNodes(2, &nodes);
    DisplayManager* manager = bone->getDisplayManager();
    fw::Node* extra = fw::Node::create();
    manager->addDisplay(extra, 5);
    EXPECT_EQ(manager->getDecorativeDisplayList().size(), 3);
    EXPECT_EQ(manager->getDisplayRenderNode(), nullptr);

    manager->changeDisplayWithIndex(1, false);
    fw::Node* replacement = fw::Node::create();
    manager->addDisplay(replacement, 1);
    EXPECT_EQ(manager->getDisplayRenderNode(), replacement);
    EXPECT_EQ(manager->getCurrentDisplayIndex(), 1);
}

TEST_F(DisplayManagerTest, RemovingAnEarlierSlotKeepsTheShownDisplayAndItsIndexTogether)
{
    std::vector<fw::Node*> nodes;
    Bone* bone = boneWithNodes(3, &nodes);
    DisplayManager* manager = bone->getDisplayManager();
    manager->changeDisplayWithIndex(2, false);
    manager->removeDisplay(0);
    EXPECT_EQ(manager->getCurrentDisplayIndex(), 1);
    EXPECT_EQ(manager->getShownDecorativeDisplay(), manager->getDecorativeDisplayAt(1));
    manager->removeDisplay(1);
    EXPECT_EQ(manager->getCurrentDisplayIndex(), -1);
    EXPECT_EQ(manager->getDisplayRenderNode(), nullptr);
    EXPECT_EQ(manager->getDisplayRenderNodeType(), NO_DISPLAY);
}

TEST_F(DisplayManagerTest, VisibilitySetWithNothingShownIsNotKept)
{
    std::vector<fw::Node*> nodes;
    Bone* bone = boneWithNodes(1, &nodes);
    DisplayManager* manager = bone->getDisplayManager();
    manager->setVisible(false);
    manager->changeDisplayWithIndex(0, false);
    EXPECT_TRUE(nodes[0]->isVisible());
    manager->setVisible(false);
    EXPECT_FALSE(nodes[0]->isVisible());
}

TEST_F(DisplayManagerTest, ChangingByNameShowsTheFirstSlotOfThatName)
{
    Bone* bone = Bone::create("b");
    for (const char* name : {"x", "same", "same"}) {
        DisplayData* data = ParticleDisplayData::create();
        data->displayName = name;
        bone->addDisplay(data, -1);
    }
    bone->changeDisplayWithName("same", false);
    EXPECT_EQ(bone->getDisplayManager()->getCurrentDisplayIndex(), 1);
    bone->changeDisplayWithName("none", false);
    EXPECT_EQ(bone->getDisplayManager()->getCurrentDisplayIndex(), 1);
}

TEST_F(DisplayManagerTest, OnlySpriteDisplaysAreHit)
{
    registerArmature("inner", {{"x", "", {}}});
    Bone* bone = Bone::create("b");
    bone->addDisplay(Armature::create("inner"), 0);
    bone->changeDisplayWithIndex(0, false);
    EXPECT_EQ(bone->getDisplayRenderNodeType(), ARMATURE_DISPLAY);
    EXPECT_FALSE(bone->getDisplayManager()->containPoint(0, 0));
    EXPECT_EQ(bone->getDisplayManager()->getBoundingBox(), fw::Rect(0, 0, 0, 0));
}

} // namespace
