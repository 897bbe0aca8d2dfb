/*
 * Checks the sprite that a bone shows: how it stores its placement, which armature it takes from
 * its bone, and where its corners end up. Most tests build a skin directly; one goes through an
 * armature's update to compare parent and world space. The vertex tests call updateTransform first
 * and then read the result from the skin's own quad or from a texture atlas.
 */
#include <gtest/gtest.h>

#include "ArmatureTestSupport.h"
#include "editor-support/atelier/armature/Skin.h"
#include "renderer/TextureAtlas.h"

namespace armature_skin_test {

namespace {

using namespace armaturetest;

using SkinTest = GLArmatureTest;

TEST_F(SkinTest, SkinDataSkewsBecomeRotationSkewsInDegrees)
{
    Skin* skin = Skin::create();
    BaseData data;
    // Skews arrive in radians and become degrees: 0.5 * 180 / pi is 28.64789. The y value also
    // changes its sign, while the stored record keeps the 0.5 it was given.
    data.skewX = 0.5f;
    data.skewY = 0.5f;
    data.x = 3;
    data.scaleX = 2;
    skin->applySkinData(data);
    EXPECT_NEAR(skin->getRotationSkewX(), 28.64789f, 1e-4);
    EXPECT_NEAR(skin->getRotationSkewY(), -28.64789f, 1e-4);
    EXPECT_FLOAT_EQ(skin->getPositionX(), 3.0f);
    EXPECT_FLOAT_EQ(skin->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(skin->getSkinRecord().skewX, 0.5f);
}

TEST_F(SkinTest, ABoneWithoutAnArmatureLeavesTheSkinsArmatureAlone)
{
    registerArmature("hero", {{"arm", "", {}}});
    Armature* armature = Armature::create("hero");
    Skin* skin = Skin::create();
    skin->setBone(armature->getBone("arm"));
    EXPECT_EQ(skin->getArmature(), armature);
    Bone* loose = Bone::create("loose");
    // The skin takes the new bone but keeps the armature it had, because the loose bone has none
    // to offer. The fresh skin further down had none before, so it stays null.
    skin->setBone(loose);
    EXPECT_EQ(skin->getBone(), loose);
    EXPECT_EQ(skin->getArmature(), armature);

    Skin* fresh = Skin::create();
    fresh->setBone(loose);
    EXPECT_EQ(fresh->getArmature(), nullptr);
}

TEST_F(SkinTest, AFlippedSkinsCornersSwapAndAnInvisibleSkinCollapsesToTheOrigin)
{
    addFrame("piece", plainTexture(), 10.0f);
    struct Row {
        bool flipX;
        bool flipY;
        bool visible;
        fw::Vec3 bottomLeft;
        fw::Vec3 topRight;
    };
    // From an anchor at the origin the piece covers 10 by 10. A flip in x swaps the left and right
    // positions, so the bottom left corner moves to x 10 and the top right one to x 0. The last
    // row sets both flips to show that invisibility overrides them.
    const Row rows[] = {
        {false, false, true, {0, 0, 0}, {10, 10, 0}},
        {true, false, true, {10, 0, 0}, {0, 10, 0}},
        {false, true, true, {0, 10, 0}, {10, 0, 0}},
        {true, true, false, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Row& row : rows) {
        Skin* skin = Skin::createWithSpriteFrameName("piece.png");
        ASSERT_NE(skin, nullptr);
        skin->setAnchorPoint(fw::Vec2(0, 0));
        skin->setFlippedX(row.flipX);
        skin->setFlippedY(row.flipY);
        skin->setVisible(row.visible);
        skin->updateTransform();
        const fw::V3F_C4B_T2F_Quad& quad = skin->getQuad();
        EXPECT_EQ(quad.bl.vertices, row.bottomLeft) << row.flipX << row.flipY << row.visible;
        EXPECT_EQ(quad.tr.vertices, row.topRight) << row.flipX << row.flipY << row.visible;
    }
}

TEST_F(SkinTest, AnUnknownFrameGivesNoSkinButKeepsTheName)
{
    // An unknown frame gives null instead of an empty skin, so callers have to check the result.
    EXPECT_EQ(Skin::createWithSpriteFrameName("missing.png"), nullptr);
    addFrame("known", plainTexture());
    Skin* skin = Skin::createWithSpriteFrameName("known.png");
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->getDisplayName(), "known.png");
}

TEST_F(SkinTest, TheSkinSitsOnItsBoneInArmatureSpace)
{
    addFrame("piece", plainTexture());
    registerArmature("hero", {{"arm", "", {"piece.png"}}});
    Armature* armature = Armature::create("hero");
    Bone* arm = armature->getBone("arm");
    arm->changeDisplayWithIndex(0, false);
    arm->setPosition(30, 20);
    // The armature is moved away from the origin so that parent space and world space differ; the
    // local result must stay at 30, 20 and not include 100, 200.
    armature->setPosition(100, 200);
    armature->update(0);
    auto* skin = dynamic_cast<Skin*>(arm->getDisplayRenderNode());
    ASSERT_NE(skin, nullptr);
    // The anchor point is the spot that lands on the bone, so the check does not depend on the
    // size of the piece.
    const fw::Vec2 local = fw::PointApplyTransform(skin->getAnchorPointInPoints(), skin->getNodeToParentTransform());
    EXPECT_FLOAT_EQ(local.x, 30.0f);
    EXPECT_FLOAT_EQ(local.y, 20.0f);
    const fw::Mat4 world = skin->getNodeToWorldTransform();
    const fw::Mat4 expected = armature->getNodeToWorldTransform() * skin->getNodeToParentTransform();
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(world.m[i], expected.m[i]) << i;
    }
}

TEST_F(SkinTest, OnATextureAtlasTheQuadGoesOnePastTheLastAndAFullAtlasGrows)
{
    addFrame("piece", plainTexture());
    Skin* skin = Skin::createWithSpriteFrameName("piece.png");
    ASSERT_NE(skin, nullptr);
    skin->setAnchorPoint(fw::Vec2(0, 0));
    auto* atlas = new fw::TextureAtlas();
    // With a capacity of 1 the first update fills the atlas and the second forces it to grow. Each
    // update adds a quad instead of overwriting the previous one, hence the totals 1, 2, 3.
    ASSERT_TRUE(atlas->initWithTexture(skin->getTexture(), 1));
    skin->setTextureAtlas(atlas);
    for (ssize_t expected : {1, 2, 3}) {
        skin->updateTransform();
        EXPECT_EQ(atlas->getTotalQuads(), expected);
        EXPECT_GE(atlas->getCapacity(), expected);
        EXPECT_EQ(atlas->getQuads()[expected - 1].tr.vertices, fw::Vec3(10, 10, 0));
    }
    // The skin lets go of the atlas before the reference from new is given back.
    skin->setTextureAtlas(nullptr);
    atlas->release();
}

} // namespace

} // namespace armature_skin_test
