/*
 * Checks how a Bone combines its bind pose, its tween record, its own node properties and its
 * parent into world values and a matrix. Tests set the inputs, run update() on the bone, its
 * parent or its armature, and then read getWorldInfo() or the matrix. Others cover the bone tree,
 * blend and colour, z order, and what happens to a bone's pointers when its owners are destroyed.
 * The last test calls recordToMatrix directly and needs no data manager.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ArmatureTestSupport.h"
#include "editor-support/atelier/armature/BoneTransformMath.h"
#include "editor-support/atelier/armature/DisplayManager.h"

namespace armature_bone_test {

namespace {

using namespace armaturetest;
using fw::Vec2;

constexpr float kHalfPi = 1.5707964f;

using BoneTest = ManagerTest<fw::test::DirectorTest>;

// The bind pose goes into the registered data before the armature is created from it. The armature
// is handed out as well because the caller updates the bone through it. Every call registers
// "solo" again, so callers destroy the manager between calls.
Bone* soleBone(float version, Armature** out)
{
    registerArmature("solo", {{"b", "", {}}}, version);
    ArmatureData* data = ArmatureDataManager::getInstance()->getArmatureData("solo");
    BoneData* bind = data->getBoneData("b");
    bind->x = 5;
    bind->y = -3;
    bind->scaleX = 2;
    bind->scaleY = 4;
    *out = Armature::create("solo");
    return (*out)->getBone("b");
}

TEST_F(BoneTest, TheBindPoseIsAddedFromDataVersionPointThreeOn)
{
    // From 0.3 on the positions add up, 1 + 5 = 6 and 1 - 3 = -2; at 0.2 the tween values stand
    // alone.
    struct Case {
        float version;
        float x, y, scaleX, scaleY;
    };
    // Tween x 1, y 1, scales 1: from 0.3 the tween's scale 1 is the bind scale.
    const Case cases[] = {
        {0.2f, 1, 1, 1, 1},
        {0.3f, 6, -2, 2, 4},
        {0.5f, 6, -2, 2, 4},
    };
    for (const Case& c : cases) {
        Armature* armature = nullptr;
        Bone* bone = soleBone(c.version, &armature);
        ASSERT_NE(bone, nullptr);
        bone->getTweenData()->x = 1;
        bone->getTweenData()->y = 1;
        // Writing to the tween record marks nothing, so the bone has to be flagged by hand or
        // update() may keep the old values.
        bone->setTransformDirty(true);
        armature->update(0);
        const BaseData& w = *bone->getWorldInfo();
        EXPECT_FLOAT_EQ(w.x, c.x) << c.version;
        EXPECT_FLOAT_EQ(w.y, c.y) << c.version;
        EXPECT_FLOAT_EQ(w.scaleX, c.scaleX) << c.version;
        EXPECT_FLOAT_EQ(w.scaleY, c.scaleY) << c.version;
        ArmatureDataManager::destroyInstance();
    }
}

TEST_F(BoneTest, TheZOrderAddsTheBoneDatasFromDataVersionPointThreeOn)
{
    // At 0.2 only the tween's 3 counts; at 0.3 the bone data's 2 is added to make 5.
    for (const auto& [version, expected] : {std::pair<float, int>{0.2f, 3}, {0.3f, 5}}) {
        Armature* armature = nullptr;
        Bone* bone = soleBone(version, &armature);
        // Both values are set after the bone was built, so updateZOrder() has to read the records
        // at the time of the call.
        bone->getBoneData()->zOrder = 2;
        bone->getTweenData()->zOrder = 3;
        bone->updateZOrder();
        EXPECT_EQ(bone->getLocalZOrder(), expected) << version;
        ArmatureDataManager::destroyInstance();
    }
}

TEST_F(BoneTest, TheBonesOwnNodePropertiesComposeIntoItsWorldValues)
{
    struct Case {
        const char* what;
        void (*apply)(Bone*);
        float x, y, skewX, skewY, scaleX;
    };
    // Rotation is given in degrees and ends as two opposite skews in radians, so 90 becomes a
    // quarter turn in skewX and its negative in skewY. A skew set directly is not converted: 0.25
    // stays 0.25.
    const Case cases[] = {
        {"rotation 90", [](Bone* b) { b->setRotation(90); }, 0, 0, kHalfPi, -kHalfPi, 1},
        {"position", [](Bone* b) { b->setPosition(3, 4); }, 3, 4, 0, 0, 1},
        {"scale", [](Bone* b) { b->setScale(2.5f); }, 0, 0, 0, 0, 2.5f},
        {"skew kept as given", [](Bone* b) { b->setSkewX(0.25f); }, 0, 0, 0.25f, 0, 1},
    };
    for (const Case& c : cases) {
        // With no armature and no parent, nothing but the property under test can change the world
        // values.
        Bone* bone = Bone::create("b");
        c.apply(bone);
        bone->update(0);
        const BaseData& w = *bone->getWorldInfo();
        EXPECT_FLOAT_EQ(w.x, c.x) << c.what;
        EXPECT_FLOAT_EQ(w.y, c.y) << c.what;
        EXPECT_NEAR(w.skewX, c.skewX, 1e-6) << c.what;
        EXPECT_NEAR(w.skewY, c.skewY, 1e-6) << c.what;
        EXPECT_FLOAT_EQ(w.scaleX, c.scaleX) << c.what;
    }
}

TEST_F(BoneTest, AChildComposesWithItsParentUpdatedInTheSameFrame)
{
    Bone* parent = Bone::create("p");
    Bone* child = Bone::create("c");
    parent->addChildBone(child);
    parent->setPosition(10, 0);
    parent->setScale(2);
    child->setPosition(5, 1);
    // Only the parent is updated; its update has to go on to the child after its own values are
    // ready, or the child would compose with stale ones.
    parent->update(0);
    EXPECT_FLOAT_EQ(child->getWorldInfo()->x, 20); // 5 x 2 + 10
    EXPECT_FLOAT_EQ(child->getWorldInfo()->y, 2);
    EXPECT_FLOAT_EQ(child->getWorldInfo()->scaleX, 2);
    // Element 12 of the matrix holds the x translation and must agree with the world record.
    EXPECT_FLOAT_EQ(child->getNodeToArmatureTransform().m[12], 20);

    // A later move of the parent alone reaches the child.
    parent->setPosition(0, 0);
    // The child itself was not touched, so the parent has to pass its change down: 5 x 2 + 0 = 10.
    parent->update(0);
    EXPECT_FLOAT_EQ(child->getWorldInfo()->x, 10);
}

TEST_F(BoneTest, ACleanBoneKeepsItsMatrix)
{
    Bone* bone = Bone::create("b");
    bone->setPosition(3, 0);
    bone->update(0);
    // update() clears the flag, which lets the next call skip the work.
    EXPECT_FALSE(bone->isTransformDirty());
    bone->getTweenData()->x = 100; // not marked: nothing recomputes
    bone->update(0);
    EXPECT_FLOAT_EQ(bone->getNodeToArmatureTransform().m[12], 3);
}

TEST_F(BoneTest, RemovingAChildBoneDetachesItsSubtreeOnlyWithRecursion)
{
    for (bool recursion : {true, false}) {
        Bone* a = Bone::create("a");
        Bone* b = Bone::create("b");
        Bone* c = Bone::create("c");
        a->addChildBone(b);
        b->addChildBone(c);
        // The display on the lowest bone makes it visible whether removal also stripped the bones
        // further down.
        c->addDisplay(fw::Node::create(), 0);
        c->changeDisplayWithIndex(0, false);

        // With recursion c loses both its parent and its display. Without it b leaves a but keeps
        // c attached, so the pair stays usable as a subtree.
        b->removeFromParent(recursion);
        EXPECT_EQ(b->getParentBone(), nullptr);
        EXPECT_TRUE(a->getChildren().empty());
        EXPECT_EQ(c->getParentBone(), recursion ? nullptr : b) << recursion;
        EXPECT_EQ(b->getChildren().size(), recursion ? 0 : 1) << recursion;
        EXPECT_EQ(c->getDisplayRenderNode() == nullptr, recursion) << recursion;
    }
}

TEST_F(BoneTest, AddingAChildBoneTwiceAddsItOnce)
{
    Bone* a = Bone::create("a");
    Bone* b = Bone::create("b");
    a->addChildBone(b);
    a->addChildBone(b);
    // Adding a bone to itself must be ignored too, as it would make the tree loop; the count of 1
    // below covers both cases.
    a->addChildBone(a);
    EXPECT_EQ(a->getChildren().size(), 1);
    EXPECT_EQ(b->getParentBone(), a);
}

TEST_F(BoneTest, SettingTheCurrentBlendFunctionLeavesTheBlendClean)
{
    Bone* bone = Bone::create("b");
    // A new bone already has this blend function, so setting it is no change and must not raise
    // the flag.
    bone->setBlendFunc(fw::BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_FALSE(bone->isBlendDirty());
    bone->setBlendFunc(fw::BlendFunc::ADDITIVE);
    EXPECT_TRUE(bone->isBlendDirty());
}

TEST_F(BoneTest, TheTweenColourTintsTheShownDisplay)
{
    struct Case {
        fw::Color3B displayed;
        uint8_t displayedOpacity;
        fw::Color4B tween; // r, g, b, a
        fw::Color3B color;
        uint8_t opacity;
    };
    // Each channel is the product of both colours divided by 255, so 255 is neutral and 0 blacks
    // the channel out: 100 x 128 / 255 is 50.2, stored as 50. Opacity follows the same rule with
    // the tween's alpha.
    const Case cases[] = {
        {{255, 255, 255}, 255, {255, 0, 255, 128}, {255, 0, 255}, 128},
        {{100, 200, 50}, 200, {128, 255, 0, 255}, {50, 200, 0}, 200},
    };
    for (const Case& c : cases) {
        Bone* bone = Bone::create("b");
        fw::Node* display = fw::Node::create();
        bone->addDisplay(display, 0);
        // The tint goes to the display currently shown, so one has to be chosen before
        // updateColor().
        bone->changeDisplayWithIndex(0, false);
        bone->setColor(c.displayed);
        bone->setOpacity(c.displayedOpacity);
        bone->getTweenData()->setColor(c.tween);
        bone->updateColor();
        EXPECT_EQ(display->getColor(), c.color);
        EXPECT_EQ(display->getOpacity(), c.opacity);
    }
}

TEST_F(BoneTest, ABonesWorldTransformAppliesItsArmatureAfterIt)
{
    registerArmature("hero", {{"b", "", {}}});
    Armature* armature = Armature::create("hero");
    armature->setPosition(100, 0);
    armature->setScale(2);
    Bone* bone = armature->getBone("b");
    bone->setPosition(10, 0);
    armature->update(0);
    const Vec2 origin = fw::PointApplyTransform(Vec2(0, 0), bone->getNodeToWorldTransform());
    // The bone moves the origin to 10, then the armature doubles and shifts it: 10 x 2 + 100 =
    // 120. The opposite order would give 110.
    EXPECT_FLOAT_EQ(origin.x, 120);
    EXPECT_FLOAT_EQ(origin.y, 0);
}

TEST_F(BoneTest, ABoneOutlivingItsArmatureOrParentPointsAtNeither)
{
    registerArmature("hero", {{"root", "", {}}, {"arm", "root", {}}});
    auto* armature = Armature::create("hero");
    armature->retain();
    Bone* arm = armature->getBone("arm");
    arm->retain();
    armature->release();
    // The pool holds the last reference to the armature, so it is destroyed here, while arm lives
    // on through its own retain(). Both back pointers must be null by then, or they would lead to
    // freed objects.
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(arm->getArmature(), nullptr);
    EXPECT_EQ(arm->getParentBone(), nullptr);
    arm->release();
}

TEST_F(BoneTest, SettingBoneDataTakesItsNameAndZOrderAndBuildsItsDisplays)
{
    BoneData* data = boneData({"leg", "", {"a.png", "b.png"}});
    data->zOrder = 7;
    Bone* bone = Bone::create();
    bone->setBoneData(data);
    EXPECT_EQ(bone->getName(), "leg");
    // The z order is taken over at once, with no update() in between.
    EXPECT_EQ(bone->getLocalZOrder(), 7);
    // One entry is built for each display record, here the two sprites.
    EXPECT_EQ(bone->getDisplayManager()->getDecorativeDisplayList().size(), 2);
    EXPECT_EQ(bone->getBoneData(), data);
}

// The matrix a bone is placed by: skews turn the two axes, scales stretch
// them, the position translates.
TEST(BoneTransformMath, ARecordBecomesTheAffineMatrixOfItsAxes)
{
    struct Case {
        const char* what;
        float x, y, skewX, skewY, scaleX, scaleY;
        float a, b, c, d;
    };
    // The first axis is scaleX times cos and sin of skewY, the second is scaleY times sin and cos
    // of skewX. A plain turn therefore needs opposite skews. In the last row skewX is a quarter
    // turn and scaleY is 2, so the second axis becomes (2, 0) while the first stays (1, 0).
    const Case cases[] = {
        {"scales only", 5, 7, 0, 0, 2, 3, 2, 0, 0, 3},
        {"a turn of 0.3", 0, 0, 0.3f, -0.3f, 1, 1, std::cos(0.3f), -std::sin(0.3f), std::sin(0.3f), std::cos(0.3f)},
        {"skew x alone", 1, 2, kHalfPi, 0, 1, 2, 1, 0, 2, 0},
    };
    for (const Case& c : cases) {
        BaseData record;
        record.x = c.x;
        record.y = c.y;
        record.skewX = c.skewX;
        record.skewY = c.skewY;
        record.scaleX = c.scaleX;
        record.scaleY = c.scaleY;
        fw::Mat4 m;
        m.m[2] = 9; // everything outside the 2D part is reset
        BoneTransformMath::recordToMatrix(record, &m);
        // Elements 0 and 1 hold the first axis, 4 and 5 the second, and 12 and 13 the translation,
        // which the skews and scales leave untouched.
        EXPECT_NEAR(m.m[0], c.a, 1e-6) << c.what;
        EXPECT_NEAR(m.m[1], c.b, 1e-6) << c.what;
        EXPECT_NEAR(m.m[4], c.c, 1e-6) << c.what;
        EXPECT_NEAR(m.m[5], c.d, 1e-6) << c.what;
        EXPECT_EQ(m.m[12], c.x) << c.what;
        EXPECT_EQ(m.m[13], c.y) << c.what;
        EXPECT_EQ(m.m[2], 0) << c.what;
        EXPECT_EQ(m.m[10], 1) << c.what;
    }
}

} // namespace

} // namespace armature_bone_test
