/*
 * Checks how a bone's display manager picks, replaces and removes the node it shows. The first
 * group puts displays on a loose bone and drives the manager by index or by name; the second
 * builds bones inside registered armatures, so that sprite records go through the frame lookup and
 * particle systems get a parent. What the tests mostly read back is the current index and the
 * render node, two values that have to change together.
 */
#include <gtest/gtest.h>

#include "2d/particles/ParticleSystemQuad.h"
#include "ArmatureTestSupport.h"
#include "editor-support/atelier/armature/DisplayManager.h"
#include "editor-support/atelier/armature/Skin.h"

namespace armature_display_manager_test {

namespace {

using namespace armaturetest;

using DisplayManagerTest = ManagerTest<fw::test::DirectorTest>;

// A bone with `count` plain node displays.
Bone* boneWithNodes(int count, std::vector<fw::Node*>* nodes)
{
    // The nodes are handed back in slot order, so nodes[i] is the display at index i. Nothing is
    // shown yet: the render node stays null until a display is chosen.
    Bone* bone = Bone::create("b");
    for (int i = 0; i < count; ++i) {
        fw::Node* node = fw::Node::create();
        nodes->push_back(node);
        bone->addDisplay(node, i);
    }
    return bone;
}

// The second call names the index that is already shown and differs only in the force flag. A
// shortcut for an unchanged index must still store that flag, or the first check fails, and it
// must leave node 1 in place.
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
    // Two slots make 0 and 1 valid, so 2 is the first index past the end and 99 lies far beyond
    // it. Neither may disturb the shown slot 0.
    for (int index : {2, 99}) {
        manager->changeDisplayWithIndex(index, false);
        EXPECT_EQ(manager->getCurrentDisplayIndex(), 0) << index;
        EXPECT_EQ(manager->getDisplayRenderNode(), nodes[0]) << index;
    }
    // Removal and lookup take the same tolerant path: removing slot 5 of two changes nothing, and
    // asking for slot 7 gives null.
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
    // Index 5 on a list of two becomes slot 2, without empty slots in between. Adding alone shows
    // nothing, so the render node is still null.
    manager->addDisplay(extra, 5);
    EXPECT_EQ(manager->getDecorativeDisplayList().size(), 3);
    EXPECT_EQ(manager->getDisplayRenderNode(), nullptr);

    manager->changeDisplayWithIndex(1, false);
    fw::Node* replacement = fw::Node::create();
    // Replacing the slot that is on show must switch the render node at once; otherwise the
    // manager would go on showing a node that its list no longer holds.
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
    // With slot 2 on show, removing slot 0 moves the shown display down to slot 1, so the index
    // has to drop with it. Left at 2, it would point past the two slots that remain.
    manager->removeDisplay(0);
    EXPECT_EQ(manager->getCurrentDisplayIndex(), 1);
    EXPECT_EQ(manager->getShownDecorativeDisplay(), manager->getDecorativeDisplayAt(1));
    // Slot 1 is now the shown one, so its removal clears index, node and type together.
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
    // There is no node to receive the flag here and the manager does not store it, so the node
    // shown next appears visible. Once that node is on show, the same call reaches it.
    manager->setVisible(false);
    manager->changeDisplayWithIndex(0, false);
    EXPECT_TRUE(nodes[0]->isVisible());
    manager->setVisible(false);
    EXPECT_FALSE(nodes[0]->isVisible());
}

TEST_F(DisplayManagerTest, ChangingByNameShowsTheFirstSlotOfThatName)
{
    Bone* bone = Bone::create("b");
    // Slots 1 and 2 share a name, so a search that ran on to the last match would give 2. The
    // index -1 appends, which keeps the slots in the order of this list.
    for (const char* name : {"x", "same", "same"}) {
        DisplayData* data = ParticleDisplayData::create();
        data->displayName = name;
        bone->addDisplay(data, -1);
    }
    bone->changeDisplayWithName("same", false);
    EXPECT_EQ(bone->getDisplayManager()->getCurrentDisplayIndex(), 1);
    // A name that no slot has leaves the current display as it is, like an index past the end.
    bone->changeDisplayWithName("none", false);
    EXPECT_EQ(bone->getDisplayManager()->getCurrentDisplayIndex(), 1);
}

TEST_F(DisplayManagerTest, OnlySpriteDisplaysAreHit)
{
    registerArmature("inner", {{"x", "", {}}});
    Bone* bone = Bone::create("b");
    // The display is a whole armature. Its type is reported as such, yet the hit test answers
    // false and the bounding box is empty.
    bone->addDisplay(Armature::create("inner"), 0);
    bone->changeDisplayWithIndex(0, false);
    EXPECT_EQ(bone->getDisplayRenderNodeType(), ARMATURE_DISPLAY);
    EXPECT_FALSE(bone->getDisplayManager()->containPoint(0, 0));
    EXPECT_EQ(bone->getDisplayManager()->getBoundingBox(), fw::Rect(0, 0, 0, 0));
}

using DisplayBuildTest = GLArmatureTest;

TEST_F(DisplayBuildTest, SpriteRecordsAskTheFrameCacheForThePngOfTheirName)
{
    // Both frames exist on purpose: if the folder were dropped from the first record, the lookup
    // would still succeed, and only the skin's name would show that the wrong frame was taken.
    addFrame("folder/piece", plainTexture());
    addFrame("piece", plainTexture());
    struct Row {
        const char* record;
        const char* frame; // the skin's name; empty for an empty skin
    };
    // The extension of a record is replaced by .png, or added where there is none, so "piece" and
    // "piece.jpg" both ask for "piece.png". An empty record still yields a skin, of sprite type
    // and without a name.
    const Row rows[] = {
        {"folder/piece.png", "folder/piece.png"},
        {"piece", "piece.png"},
        {"piece.jpg", "piece.png"},
        {"", ""},
    };
    for (const Row& row : rows) {
        registerArmature("hero", {{"arm", "", {row.record}}});
        Bone* arm = Armature::create("hero")->getBone("arm");
        arm->changeDisplayWithIndex(0, false);
        auto* skin = dynamic_cast<Skin*>(arm->getDisplayRenderNode());
        ASSERT_NE(skin, nullptr) << row.record;
        EXPECT_EQ(skin->getDisplayName(), row.frame) << row.record;
        EXPECT_EQ(arm->getDisplayRenderNodeType(), SPRITE_DISPLAY) << row.record;
    }
}

TEST_F(DisplayBuildTest, AParticleDisplayFollowsItsBoneAndRestartsWhenShown)
{
    // Held only by its old parent when it is handed over.
    fw::Node* oldParent = fw::Node::create();
    // The extra reference lets the old parent outlive the pool clear below; it is given back once
    // the handover has been checked.
    oldParent->retain();
    fw::ParticleSystemQuad* system = fw::ParticleSystemQuad::createWithTotalParticles(10);
    oldParent->addChild(system);
    // This drops the references left from creation, so removal from the old parent could destroy
    // the system unless it is held during the move.
    fw::PoolManager::getInstance()->getCurrentPool()->clear();

    registerArmature("hero", {{"arm", "", {}}});
    Armature* armature = Armature::create("hero");
    Bone* arm = armature->getBone("arm");
    // Stopped first, so that a later active state can only come from showing the display. Adding
    // it must not restart it.
    system->stopSystem();
    arm->addDisplay(system, 0);
    EXPECT_EQ(oldParent->getChildrenCount(), 0);
    EXPECT_EQ(system->getParent(), armature);
    EXPECT_FALSE(system->isActive());
    oldParent->release();

    arm->changeDisplayWithIndex(0, false);
    EXPECT_EQ(arm->getDisplayRenderNodeType(), PARTICLE_DISPLAY);
    EXPECT_TRUE(system->isActive());
    EXPECT_FALSE(arm->getDisplayManager()->containPoint(0, 0));

    arm->setPosition(30, 40);
    // The armature's update is what carries the bone's position over to the system.
    armature->update(0.1f);
    EXPECT_FLOAT_EQ(system->getPositionX(), 30.0f);
    EXPECT_FLOAT_EQ(system->getPositionY(), 40.0f);
}

TEST_F(DisplayBuildTest, AParticleRecordBuildsASystemFromItsFilePlacedByTheArmature)
{
    fw::ValueMap effect;
    // The count of 7 serves as a marker: reading it back from the system proves that the file
    // named by the record was loaded.
    effect["maxParticles"] = fw::Value(7);
    writePlist("spark.plist", effect);
    registerArmature("hero", {{"arm", "", {}}});
    Armature* armature = Armature::create("hero");
    Bone* arm = armature->getBone("arm");
    DisplayData* record = ParticleDisplayData::create();
    record->displayName = "spark.plist";
    arm->addDisplay(record, 0);
    arm->changeDisplayWithIndex(0, false);
    auto* system = dynamic_cast<fw::ParticleSystemQuad*>(arm->getDisplayRenderNode());
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTotalParticles(), 7);
    // The parent is set although the system is missing from the armature's child list, so clean-up
    // that walks the children does not reach it.
    EXPECT_EQ(system->getParent(), armature);
    EXPECT_EQ(armature->getChildrenCount(), 1); // the bone only
    EXPECT_EQ(arm->getDisplayRenderNodeType(), PARTICLE_DISPLAY);
}

TEST_F(DisplayBuildTest, ADyingArmatureUnlinksTheParticleSystemsItPlaced)
{
    registerArmature("hero", {{"arm", "", {}}});
    Armature* armature = Armature::create("hero");
    fw::ParticleSystemQuad* system = fw::ParticleSystemQuad::createWithTotalParticles(10);
    // Held here so that the system outlives the armature and its parent can still be read. A
    // parent left set at that point would refer to a destroyed node.
    system->retain();
    armature->getBone("arm")->addDisplay(system, 0);
    armature->getBone("arm")->changeDisplayWithIndex(0, false);
    fw::PoolManager::getInstance()->getCurrentPool()->clear(); // the armature goes
    EXPECT_EQ(system->getParent(), nullptr);
    system->release();
}

} // namespace

} // namespace armature_display_manager_test
