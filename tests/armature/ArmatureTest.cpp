/*
 * Builds armatures from records registered by hand and checks the bone tree, the displays, the
 * poses and the drawing that come out. The records and their display data go into the shared data
 * manager before the armature is created, because creation looks them up by name and builds bones
 * and displays from them. Tests of structure look at the bones directly. Drawing tests add sprite
 * frames, put the armature into a scene and run a frame before they read blend functions or
 * pixels. Loops that build the same name again destroy the manager after each round.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/core/EventDispatcher.h"
#include "ArmatureTestSupport.h"
#include "base/EventListenerCustom.h"
#include "editor-support/atelier/armature/ArmatureAnimation.h"
#include "editor-support/atelier/armature/DisplayManager.h"
#include "editor-support/atelier/armature/Skin.h"

namespace armature_armature_test {

namespace {

using namespace armaturetest;
using fw::Vec2;

using ArmatureTest = ManagerTest<fw::test::DirectorTest>;

// The names come in the order of the root list. Tests with several roots compare them as a set or
// search them, so they do not depend on that order.
std::vector<std::string> rootNames(const Armature* armature)
{
    std::vector<std::string> out;
    for (Bone* bone : armature->getRootBones()) {
        out.push_back(bone->getName());
    }
    return out;
}

TEST_F(ArmatureTest, ChildBonesAreLinkedUnderTheirParentsWhateverOrderTheDataHasThem)
{
    // A chain named so that children sort and hash in all orders relative
    // to their parents, plus a second root.
    registerArmature("chain", {{"z_root", "", {}},
                               {"a_child", "z_root", {}},
                               {"m_grandchild", "a_child", {}},
                               {"b_leaf", "m_grandchild", {}},
                               {"y_leaf", "a_child", {}},
                               {"other_root", "", {}}});
    Armature* armature = Armature::create("chain");
    ASSERT_EQ(armature->getBoneDic().size(), 6u);
    const std::pair<const char*, const char*> links[] = {
        {"a_child", "z_root"}, {"m_grandchild", "a_child"}, {"b_leaf", "m_grandchild"}, {"y_leaf", "a_child"}};
    for (const auto& [child, parent] : links) {
        EXPECT_EQ(armature->getBone(child)->getParentBone(), armature->getBone(parent)) << child;
        // The tree of bones is kept apart from the tree of nodes: whatever its parent bone, each
        // linked bone is a node directly under the armature.
        EXPECT_EQ(armature->getBone(child)->getParent(), armature) << child;
    }
    const std::vector<std::string> roots = rootNames(armature);
    EXPECT_EQ(std::set<std::string>(roots.begin(), roots.end()), (std::set<std::string>{"z_root", "other_root"}));
}

TEST_F(ArmatureTest, BonesWhoseParentsFormALoopStillBuildAndOneBecomesARoot)
{
    // Neither "a" nor "b" can wait for its parent to be built first, so the loop has to be cut at
    // one of them. "c" names a parent that is not in the data and becomes a root as well, which
    // makes two roots of three bones.
    registerArmature("loop", {{"a", "b", {}}, {"b", "a", {}}, {"c", "missing", {}}});
    Armature* armature = Armature::create("loop");
    ASSERT_EQ(armature->getBoneDic().size(), 3u);
    const std::vector<std::string> roots = rootNames(armature);
    EXPECT_EQ(roots.size(), 2u); // one of the loop and "c"
    EXPECT_NE(std::find(roots.begin(), roots.end(), "c"), roots.end());
}

TEST_F(ArmatureTest, OneLongChainOfBonesBuildsUpdatesAndReordersWithoutExhaustingTheStack)
{
    // Listed leaf first, so every bone's parent is still to be built.
    constexpr int kBones = 50000;
    std::vector<BoneRow> rows;
    rows.reserve(kBones);
    for (int i = kBones - 1; i >= 0; --i) {
        // Bone b0 has no parent and each other bone names the one numbered one lower, so the
        // parent links are 49999 deep. Code that calls itself once per link would need that many
        // stack frames.
        rows.push_back({"b" + std::to_string(i), i == 0 ? "" : "b" + std::to_string(i - 1), {}});
    }
    registerArmature("long", rows);
    Armature* armature = Armature::create("long");
    ASSERT_NE(armature, nullptr);
    ASSERT_EQ(armature->getBoneDic().size(), static_cast<size_t>(kBones));
    EXPECT_EQ(rootNames(armature), std::vector<std::string>{"b0"});
    for (int i = 1; i < kBones; ++i) {
        // An assertion, not an expectation, so one broken link ends the test instead of reporting
        // thousands of failures.
        ASSERT_EQ(armature->getBone("b" + std::to_string(i))->getParentBone(),
                  armature->getBone("b" + std::to_string(i - 1)))
            << i;
    }
    // A listener at the leaf: reordering a bone marks it for sorting, and
    // entering and leaving the scene pass every bone once.
    fw::Node* stage = fw::Node::create();
    // The stage is entered by hand, without a running scene. Adding the armature to it then makes
    // the bones enter at once, which the check on the leaf below confirms.
    stage->onEnter();
    stage->addChild(armature);
    auto* listener = fw::EventListenerCustom::create("long-chain", [](fw::EventCustom*) {});
    fw::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener, armature->getBone("b" + std::to_string(kBones - 1)));
    armature->getBone("b0")->setLocalZOrder(3);
    armature->getBone("b0")->setGlobalZOrder(2.0f);
    armature->update(0.0f);
    EXPECT_EQ(armature->getBone("b0")->getLocalZOrder(), 3);
    EXPECT_TRUE(armature->getBone("b" + std::to_string(kBones - 1))->isRunning());
    // Removed while the stage is still running, so the whole chain goes through leaving the scene
    // here.
    stage->removeChild(armature);
    stage->onExit();
}

TEST_F(ArmatureTest, AnEmptyNameBuildsNewArmatureAndRegistersItsEmptyRecords)
{
    Armature* armature = Armature::create();
    EXPECT_EQ(armature->getName(), "new_armature");
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    ASSERT_NE(manager->getArmatureData("new_armature"), nullptr);
    // Compared by pointer: the armature uses the very records the manager holds, not copies of
    // them.
    EXPECT_EQ(armature->getArmatureData(), manager->getArmatureData("new_armature"));
    EXPECT_EQ(armature->getAnimation()->getAnimationData(), manager->getAnimationData("new_armature"));
    const RelativeData* record = manager->getRelativeData("");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->armatures, std::vector<std::string>{"new_armature"});
    EXPECT_EQ(record->animations, std::vector<std::string>{"new_armature"});
}

TEST_F(ArmatureTest, ANameWithoutDataBuildsAnArmatureWithoutBones)
{
    Armature* armature = Armature::create("nobody");
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->getName(), "nobody");
    EXPECT_TRUE(armature->getBoneDic().empty());
    // The update has to cope with an armature that has neither bones nor animation data.
    armature->update(1.0f / 60);
}

TEST_F(ArmatureTest, AnArmatureOutlivesTheUnloadingOfItsData)
{
    registerArmature("inner", {{"x", "", {}}});
    registerArmature("outer", {{"holder", "", {}}});
    ArmatureDisplayData* display = ArmatureDisplayData::create();
    display->displayName = "inner";
    ArmatureDataManager::getInstance()->getArmatureData("outer")->getBoneData("holder")->addDisplayData(display);
    Armature* armature = Armature::create("outer");
    // The reference taken here is what keeps the armature alive when the pool is cleared below;
    // the release at the end gives it back.
    armature->retain();
    // Shows the nested armature, so the records of "inner" have to survive the unloading as well
    // as those of "outer".
    armature->getBone("holder")->changeDisplayWithIndex(0, false);

    ArmatureDataManager::getInstance()->removeArmatureFileInfo("");
    // The pool may still hold references to the records. Once it is cleared, what is left of them
    // is kept by the armature alone, and that is the case under test.
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_EQ(ArmatureDataManager::getInstance()->getArmatureData("outer"), nullptr);
    // Still whole: its records stay alive with it, and it goes cleanly.
    armature->update(1.0f / 60);
    EXPECT_EQ(armature->getArmatureData()->name, "outer");
    EXPECT_NE(armature->getBone("holder")->getChildArmature(), nullptr);
    armature->release();
}

TEST_F(ArmatureTest, BonesArePosedAtTheFirstFrameOfTheFirstMovement)
{
    registerArmature("hero", {{"arm", "", {}}, {"leg", "", {}}, {"still", "", {}}});
    AnimationData* animation = ArmatureDataManager::getInstance()->getAnimationData("hero");
    // "walk" counts as first because it is added first, although it is created later and sorts
    // after "run". "run" moves no bone, so an x of 7 can only come from "walk".
    MovementData* second = MovementData::create();
    second->name = "run";
    MovementData* first = MovementData::create();
    first->name = "walk";
    ParticleDisplayData* display = ParticleDisplayData::create();
    ArmatureDataManager::getInstance()->getArmatureData("hero")->getBoneData("leg")->addDisplayData(display);
    for (const char* boneName : {"arm", "leg"}) {
        MovementBoneData* bone = MovementBoneData::create();
        bone->name = boneName;
        FrameData* frame = FrameData::create();
        frame->x = 7;
        // The leg's frame picks display 0 and the arm's picks -1, which shows nothing.
        frame->displayIndex = std::string(boneName) == "leg" ? 0 : -1;
        bone->addFrameData(frame);
        first->addMovementBoneData(bone);
    }
    MovementBoneData* empty = MovementBoneData::create(); // no frames
    empty->name = "still";
    first->addMovementBoneData(empty);
    animation->addMovement(first);
    animation->addMovement(second);

    Armature* armature = Armature::create("hero");
    // Nothing is played or updated between creation and these checks, so the pose has to be set
    // while the armature is created.
    EXPECT_FLOAT_EQ(armature->getBone("arm")->getTweenData()->x, 7);
    EXPECT_FLOAT_EQ(armature->getBone("leg")->getWorldInfo()->x, 7);
    EXPECT_EQ(armature->getBone("arm")->getDisplayManager()->getCurrentDisplayIndex(), -1);
    EXPECT_EQ(armature->getBone("leg")->getDisplayManager()->getCurrentDisplayIndex(), 0);
    // A bone whose movement has no frames keeps its rest pose and shows no display.
    EXPECT_FLOAT_EQ(armature->getBone("still")->getTweenData()->x, 0);
    EXPECT_EQ(armature->getBone("still")->getDisplayRenderNode(), nullptr);
}

TEST_F(ArmatureTest, ChangingABonesParentFollowsTheParentName)
{
    struct Case {
        const char* parentName;
        const char* expectedParent; // "" for none
        bool root;
    };
    const Case cases[] = {
        {"", "", false},      // detached, and not made a root
        {"nobody", "", true}, // unknown parent: a root
        {"other", "other", false},
    };
    for (const Case& c : cases) {
        registerArmature("t", {{"root", "", {}}, {"other", "", {}}, {"arm", "root", {}}});
        Armature* armature = Armature::create("t");
        Bone* arm = armature->getBone("arm");
        // The display is added by hand and shown before the move, so the check after it proves
        // that changing the parent does not drop or replace it.
        fw::Node* shown = fw::Node::create();
        arm->addDisplay(shown, 0);
        arm->changeDisplayWithIndex(0, false);
        armature->changeBoneParent(arm, c.parentName);
        EXPECT_EQ(arm->getDisplayRenderNode(), shown) << "the display stays: " << c.parentName;
        // The first character tells the cases apart: an empty name means that no parent is
        // expected.
        Bone* expected = *c.expectedParent ? armature->getBone(c.expectedParent) : nullptr;
        EXPECT_EQ(arm->getParentBone(), expected) << c.parentName;
        EXPECT_EQ(armature->getRootBones().contains(arm), c.root) << c.parentName;
        // Every case takes the arm away from "root", so the old parent must not keep it in its
        // list, even when the arm ends up with no parent at all.
        EXPECT_TRUE(armature->getBone("root")->getChildren().empty()) << c.parentName;
        // The name "t" is registered again in the next round, which has to start from an empty
        // manager.
        ArmatureDataManager::destroyInstance();
    }
}

TEST_F(ArmatureTest, ABoneIsNeverMovedUnderItselfOrItsDescendant)
{
    registerArmature("t", {{"root", "", {}}, {"arm", "root", {}}, {"hand", "arm", {}}});
    Armature* armature = Armature::create("t");
    Bone* root = armature->getBone("root");
    for (const char* under : {"root", "arm", "hand"}) {
        // Under itself, its child or its grandchild, the root would close a ring of parents. The
        // call is refused and the bone stays a root as before.
        armature->changeBoneParent(root, under);
        EXPECT_EQ(root->getParentBone(), nullptr) << under;
        EXPECT_TRUE(armature->getRootBones().contains(root)) << under;
    }
    // The same ring tried from the other side, through the new parent. This way in has to refuse
    // it too, or the update below would follow the links round without end.
    armature->getBone("hand")->addChildBone(root);
    EXPECT_EQ(root->getParentBone(), nullptr);
    armature->update(1.0f / 60); // ends
    EXPECT_EQ(armature->getBone("hand")->getParentBone(), armature->getBone("arm"));
}

TEST_F(ArmatureTest, RemovingABoneDropsOnlyThatBone)
{
    registerArmature("t", {{"root", "", {}}, {"arm", "root", {}}, {"hand", "arm", {}}});
    Armature* armature = Armature::create("t");
    Bone* arm = armature->getBone("arm");
    Bone* hand = armature->getBone("hand");
    // The hand is a child of the removed arm. It stays in the armature as the same object but
    // loses its parent bone, so it must not keep pointing at the removed one.
    armature->removeBone(arm, true);
    EXPECT_EQ(armature->getBone("arm"), nullptr);
    EXPECT_EQ(armature->getBone("hand"), hand);
    EXPECT_EQ(hand->getParentBone(), nullptr);
    EXPECT_TRUE(armature->getBone("root")->getChildren().empty());
    // Bones are direct child nodes of the armature, so "root" and "hand" make two.
    EXPECT_EQ(armature->getChildrenCount(), 2);
}

TEST_F(ArmatureTest, AnArmatureWithoutShownDisplaysHasNoSizeAndKeepsItsAnchor)
{
    registerArmature("t", {{"root", "", {}}});
    Armature* armature = Armature::create("t");
    armature->setAnchorPoint(Vec2(0.5f, 0.25f));
    // The anchor is normally the offset divided by the size. With a size of 0 there is nothing to
    // divide by, so the anchor that was set has to stay.
    armature->updateOffsetPoint();
    EXPECT_EQ(armature->getContentSize(), fw::Size(0, 0));
    EXPECT_EQ(armature->getAnchorPoint(), Vec2(0.5f, 0.25f));
}

TEST_F(ArmatureTest, AnArmatureShownInsideItselfStopsNesting)
{
    registerArmature("self", {{"b", "", {}}});
    ArmatureDisplayData* display = ArmatureDisplayData::create();
    display->displayName = "self";
    ArmatureDataManager::getInstance()->getArmatureData("self")->getBoneData("b")->addDisplayData(display);
    registerArmature("outer", {{"holder", "", {}}});
    ArmatureDisplayData* inner = ArmatureDisplayData::create();
    inner->displayName = "self";
    ArmatureDataManager::getInstance()->getArmatureData("outer")->getBoneData("holder")->addDisplayData(inner);

    Armature* armature = Armature::create("outer");
    // Taken from the bone's display list and not from the shown display, because no display has
    // been switched to. The nested armature is therefore already built when the outer one is
    // created.
    auto* child = dynamic_cast<Armature*>(
        armature->getBone("holder")->getDisplayManager()->getDecorativeDisplayAt(0)->getDisplay());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->getParentBone(), armature->getBone("holder"));
    // Inside itself it would never end: that display has no node.
    EXPECT_EQ(child->getBone("b")->getDisplayManager()->getDecorativeDisplayAt(0)->getDisplay(), nullptr);
}

TEST_F(ArmatureTest, AChildArmatureShownByABoneIsItsChildArmatureUntilSwitchedAway)
{
    registerArmature("inner", {{"x", "", {}}});
    registerArmature("outer", {{"holder", "", {}}});
    ArmatureDisplayData* display = ArmatureDisplayData::create();
    display->displayName = "inner";
    ArmatureDataManager::getInstance()->getArmatureData("outer")->getBoneData("holder")->addDisplayData(display);
    Armature* armature = Armature::create("outer");
    Bone* holder = armature->getBone("holder");
    holder->changeDisplayWithIndex(0, false);
    auto* inner = dynamic_cast<Armature*>(holder->getDisplayRenderNode());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(holder->getChildArmature(), inner);
    // The inner bone belongs to the inner armature, not to the outer one that shows it.
    EXPECT_EQ(inner->getBone("x")->getArmature(), inner);
    // Index -1 shows nothing. The link has to be cut on both sides: the holder forgets its child
    // armature and the inner armature forgets its parent bone.
    holder->changeDisplayWithIndex(-1, false);
    EXPECT_EQ(holder->getChildArmature(), nullptr);
    EXPECT_EQ(inner->getParentBone(), nullptr);
}

// ---------------------------------------------------------------- drawing

class ArmatureDrawTest : public GLArmatureTest {
protected:
    // An armature of one bone per entry, each showing a 10 x 10 skin of its
    // own frame centred on the bone.
    Armature* build(const std::vector<std::string>& bones, fw::Texture2D* texture)
    {
        // Each bone's skin is called after the bone with ".png" added, which is the name its frame
        // is found under. The displays are switched on by hand because no movement here selects
        // one, and the update by 0 places the bones without moving time on.
        std::vector<BoneRow> rows;
        for (const std::string& name : bones) {
            addFrame(name, texture);
            rows.push_back({name, "", {name + ".png"}});
        }
        registerArmature("drawn", rows);
        Armature* armature = Armature::create("drawn");
        for (const std::string& name : bones) {
            armature->getBone(name)->changeDisplayWithIndex(0, false);
        }
        armature->update(0);
        return armature;
    }
    // Each call makes a new scene, so the node passed in must not be in a scene yet. The first
    // call starts the director and later ones replace the running scene; the single frame then
    // draws it.
    void drawFrame(fw::Node* node)
    {
        fw::Scene* scene = fw::Scene::create();
        scene->addChild(node);
        if (director->getRunningScene()) {
            director->replaceScene(scene);
        } else {
            director->runWithScene(scene);
        }
        frame(1.0 / 60);
    }
};

TEST_F(ArmatureDrawTest, ASpriteDisplaysBlendFunctionFollowsTheBoneThenTheArmatureThenItsTexture)
{
    using fw::BlendFunc;
    struct Case {
        const char* what;
        BlendFunc bone;
        BlendFunc armature;
        bool premultiplied;
        BlendFunc drawn;
    };
    // A premultiplied blend function on the bone or the armature counts as not set. The bone's is
    // tried first, then the armature's, and when both are at that value the texture decides.
    const Case cases[] = {
        {"bone's own wins", BlendFunc::ADDITIVE, BlendFunc::ALPHA_PREMULTIPLIED, true, BlendFunc::ADDITIVE},
        {"armature's when it differs", BlendFunc::ALPHA_PREMULTIPLIED, BlendFunc::DISABLE, false, BlendFunc::DISABLE},
        {"plain texture", BlendFunc::ALPHA_PREMULTIPLIED, BlendFunc::ALPHA_PREMULTIPLIED, false,
         BlendFunc::ALPHA_NON_PREMULTIPLIED},
        {"premultiplied texture", BlendFunc::ALPHA_PREMULTIPLIED, BlendFunc::ALPHA_PREMULTIPLIED, true,
         BlendFunc::ALPHA_PREMULTIPLIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Armature* armature = build({"b"}, c.premultiplied ? premultipliedTexture() : plainTexture());
        armature->getBone("b")->setBlendFunc(c.bone);
        armature->setBlendFunc(c.armature);
        drawFrame(armature);
        auto* skin = dynamic_cast<Skin*>(armature->getBone("b")->getDisplayRenderNode());
        ASSERT_NE(skin, nullptr);
        // Read only after a frame has been drawn, because the choice between bone, armature and
        // texture is made on the way to drawing.
        EXPECT_EQ(skin->getBlendFunc(), c.drawn);
        ArmatureDataManager::destroyInstance();
        // The frame "b" is added again with another texture in the next round. The cached one has
        // to go first, or the skin could still use the texture of this round.
        fw::SpriteFrameCache::getInstance()->removeSpriteFrames();
    }
}

TEST_F(ArmatureDrawTest, TheLaterDrawnOfOverlappingBonesIsHit)
{
    Armature* armature = build({"under", "over"}, plainTexture());
    armature->getBone("under")->setLocalZOrder(1);
    armature->getBone("over")->setLocalZOrder(2);
    armature->setPosition(100, 100);
    drawFrame(armature);

    // Both skins cover 95 to 105 in x and y, so the point (102, 101) lies in both, and the bone
    // with the higher local order wins.
    EXPECT_EQ(armature->getBoneAtPoint(102, 101), armature->getBone("over"));
    armature->getBone("over")->setPosition(50, 0);
    // The update carries the new position into the bone's transform. The moved skin then covers
    // 145 to 155 in x, so 102 hits only the lower bone and 130 falls into the gap between 105 and
    // 145.
    armature->update(0);
    EXPECT_EQ(armature->getBoneAtPoint(102, 101), armature->getBone("under"));
    EXPECT_EQ(armature->getBoneAtPoint(130, 101), nullptr);
}

TEST_F(ArmatureDrawTest, TheContentSizeCoversTheShownDisplaysWithTheAnchorOnTheOrigin)
{
    Armature* armature = build({"left", "right"}, plainTexture());
    armature->getBone("right")->setPosition(20, 10);
    // The update has to come before the offset is worked out, since the box is taken from where
    // the bones' displays now stand.
    armature->update(0);
    armature->updateOffsetPoint();
    // Skins are 10 x 10 about their bones: x from -5 to 25, y from -5 to 15.
    EXPECT_EQ(armature->getContentSize(), fw::Size(30, 20));
    // The offset runs from the lower left corner of the box, (-5, -5), to the skeleton's origin.
    // Divided by the size it gives the anchor, 5/30 and 5/20.
    EXPECT_EQ(armature->getOffsetPoints(), Vec2(5, 5));
    EXPECT_EQ(armature->getAnchorPoint(), Vec2(5.0f / 30, 5.0f / 20));
    EXPECT_EQ(armature->getAnchorPointInPoints(), Vec2(5, 5));

    // The anchor sits on the skeleton's origin: placing the armature places
    // that origin.
    armature->setPosition(100, 50);
    // With an anchor of (5, 5) points, a plain node at (100, 50) would put its local (0, 0) at
    // (95, 45). The armature's transform adds the offset back, so the origin lands on the position
    // itself.
    const Vec2 origin = fw::PointApplyTransform(Vec2(0, 0), armature->getNodeToParentTransform());
    EXPECT_FLOAT_EQ(origin.x, 100);
    EXPECT_FLOAT_EQ(origin.y, 50);
}

class ArmaturePixelTest : public ArmatureDrawTest {
protected:
    // Takes pixels of the frame buffer, counted from its lower left corner.
    fw::Color4B pixelAt(int x, int y)
    {
        // Starts at zero, so a read that fails gives black and not leftover memory.
        unsigned char rgba[4] = {};
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return fw::Color4B(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
};

// A bone's skin and a child armature's skin reach the frame buffer where
// their bones stand.
TEST_F(ArmaturePixelTest, SkinsOfBonesAndOfChildArmaturesAreDrawnWhereTheirBonesStand)
{
    // The checks use design points as pixel coordinates, so the design size has to match the frame
    // buffer one to one.
    view->setDesignResolutionSize(960, 640, fw::ResolutionPolicy::SHOW_ALL);
    addFrame("red", plainTexture(fw::Color4B(255, 0, 0, 255)));
    addFrame("green", plainTexture(fw::Color4B(0, 255, 0, 255)));
    registerArmature("inner", {{"leaf", "", {"green.png"}}});
    registerArmature("outer", {{"arm", "", {"red.png"}}, {"holder", "", {}}});
    ArmatureDisplayData* child = ArmatureDisplayData::create();
    child->displayName = "inner";
    ArmatureDataManager::getInstance()->getArmatureData("outer")->getBoneData("holder")->addDisplayData(child);

    Armature* armature = Armature::create("outer");
    Bone* arm = armature->getBone("arm");
    Bone* holder = armature->getBone("holder");
    arm->changeDisplayWithIndex(0, false);
    arm->setPosition(100, 0);
    arm->setScale(4); // 40 x 40 points
    holder->changeDisplayWithIndex(0, false);
    holder->setPosition(-100, 0);
    auto* inner = dynamic_cast<Armature*>(holder->getDisplayRenderNode());
    ASSERT_NE(inner, nullptr);
    // Showing the inner armature does not choose a display for its own bones, so the leaf is
    // switched on separately.
    inner->getBone("leaf")->changeDisplayWithIndex(0, false);
    armature->setPosition(480, 320);
    drawFrame(armature);
    frame(1.0 / 60);

    // The arm stands at 480 + 100 = 580 and its skin covers 560 to 600, so the sample is at its
    // centre.
    const fw::Color4B red = pixelAt(580, 320);
    EXPECT_GT(red.r, 200);
    EXPECT_LT(red.g, 60);
    // The holder stands at 480 - 100 = 380, and the leaf's unscaled skin covers 375 to 385 there.
    const fw::Color4B green = pixelAt(380, 320);
    EXPECT_GT(green.g, 200);
    EXPECT_LT(green.r, 60);
    // The armature's own position, where no skin reaches, has to stay nearly black. A child
    // armature drawn without its holder's offset would show up here.
    const fw::Color4B between = pixelAt(480, 320);
    EXPECT_LT(between.r + between.g + between.b, 30);
}

} // namespace

} // namespace armature_armature_test
