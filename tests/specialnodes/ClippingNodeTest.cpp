// A clipping node shows its children only where its stencil draws (or only
// where it does not), nests by intersection, carries its stencil through the
// life cycle and tests sprite stencils by alpha.
#include <gtest/gtest.h>

#include <string>

#include "2d/ClippingNode.h"
#include "2d/Sprite.h"
#include "SpecialNodesTestSupport.h"
#include "SpriteTestSupport.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"

namespace fw::test {
namespace {

class ClippingNodeTest : public SceneFrameTest {};

TEST_F(ClippingNodeTest, ChildrenShowInsideOrOutsideTheStencil)
{
    struct Case {
        const char* name;
        bool withStencil;
        bool inverted;
        Pixel left;  // where the stencil draws
        Pixel right; // where it does not
    };
    const Case cases[] = {
        {"normal", true, false, kGreen, kBlack},
        {"inverted", true, true, kBlack, kGreen},
        // No stencil fragment sets the bit: nowhere, or everywhere inverted.
        {"no stencil", false, false, kBlack, kBlack},
        {"no stencil, inverted", false, true, kGreen, kGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stencil's own colour never reaches the screen.
        ClippingNode* clip = ClippingNode::create(c.withStencil ? rect(0, 0, 32, 64, kRedF) : nullptr);
        ASSERT_NE(clip, nullptr);
        clip->setInverted(c.inverted);
        clip->addChild(rect(0, 0, 64, 64, kGreenF));
        scene->addChild(clip);
        frames();
        EXPECT_EQ(at(10, 30), c.left);
        EXPECT_EQ(at(50, 30), c.right);
        clip->removeFromParent();
    }
}

TEST_F(ClippingNodeTest, NestedNodesShowTheIntersectionAndFreeTheirBits)
{
    ClippingNode* outer = ClippingNode::create(rect(0, 0, 32, 64, kRedF)); // left half
    ClippingNode* inner = ClippingNode::create(rect(0, 0, 64, 32, kRedF)); // bottom half
    inner->addChild(rect(0, 0, 64, 64, kGreenF));
    outer->addChild(inner);
    // Drawn after the inner node, still inside the outer one.
    outer->addChild(rect(0, 40, 64, 64, Color4F(0.0f, 0.0f, 1.0f, 1.0f)));
    scene->addChild(outer);
    frames();
    EXPECT_EQ(at(10, 10), kGreen);
    EXPECT_EQ(at(50, 10), kBlack);
    EXPECT_EQ(at(10, 36), kBlack);
    EXPECT_EQ(at(10, 50), kBlue);
    EXPECT_EQ(at(50, 50), kBlack);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ClippingNodeTest, WithoutChildrenNothingIsQueuedNotEvenTheStencil)
{
    ClippingNode* clip = ClippingNode::create(rect(0, 0, 32, 64, kRedF));
    Renderer* renderer = director->getRenderer();
    clip->visit(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(renderer->getRenderQueue(0).size(), 0u);
    clip->addChild(Node::create());
    clip->visit(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(renderer->getRenderQueue(0).size(), 1u) << "one group holds the rest";
    renderer->clean();
}

TEST_F(ClippingNodeTest, TheStencilFollowsTheNodeInAndOutOfTheScene)
{
    Log log;
    ClippingNode* clip = ClippingNode::create(RecordingNode::create("first", &log));
    scene->addChild(clip);
    frames();
    EXPECT_EQ(log, (Log{"first:onEnter", "first:onEnterTransitionDidFinish"}));

    log.clear();
    clip->setStencil(RecordingNode::create("second", &log));
    EXPECT_EQ(log, (Log{"first:onExitTransitionDidStart", "first:onExit", "second:onEnter",
                        "second:onEnterTransitionDidFinish"}));

    log.clear();
    clip->setCameraMask(4);
    EXPECT_EQ(clip->getStencil()->getCameraMask(), 4);
    clip->removeFromParent();
    EXPECT_EQ(log, (Log{"second:onExitTransitionDidStart", "second:onExit"}));
}

// A 16 x 16 white sprite whose left half is opaque and right half clear.
Sprite* halfClearSprite()
{
    Sprite* sprite = Sprite::createWithTexture(
        makeTexture(16, 16, false, [](int x, int) { return Color4B(255, 255, 255, x < 8 ? 255 : 0); }));
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setScale(4.0f); // 64 x 64 points
    return sprite;
}

TEST_F(ClippingNodeTest, AThresholdBelowOneLetsOnlyOpaqueStencilPixelsOpenTheClip)
{
    Sprite* stencil = halfClearSprite();
    GLProgram* own = stencil->getGLProgram();
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->addChild(rect(0, 0, 64, 64, kGreenF));
    scene->addChild(clip);

    frames();
    EXPECT_EQ(at(50, 30), kGreen) << "every fragment of the sprite counts at 1";

    clip->setAlphaThreshold(0.5f);
    frames();
    EXPECT_EQ(at(10, 30), kGreen);
    EXPECT_EQ(at(50, 30), kBlack);
    EXPECT_NE(stencil->getGLProgram(), own);

    clip->setAlphaThreshold(1.0f);
    EXPECT_EQ(stencil->getGLProgram(), own);
    frames();
    EXPECT_EQ(at(50, 30), kGreen);
}

TEST_F(ClippingNodeTest, NodesWithDifferentThresholdsEachUseTheirOwn)
{
    // Stencils of alpha 0.4 everywhere: open at threshold 0.2, shut at 0.6,
    // though both nodes share one alpha-test program in the same frame.
    auto stencil = [] {
        Sprite* sprite =
            Sprite::createWithTexture(makeTexture(4, 4, false, [](int, int) { return Color4B(255, 255, 255, 102); }));
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setScale(8.0f); // 32 x 32 points
        return sprite;
    };
    ClippingNode* low = ClippingNode::create(stencil());
    low->setAlphaThreshold(0.2f);
    low->addChild(rect(0, 0, 32, 32, kGreenF));
    ClippingNode* high = ClippingNode::create(stencil());
    high->setAlphaThreshold(0.6f);
    high->addChild(rect(0, 0, 32, 32, kGreenF));
    high->setPosition(32, 32);
    scene->addChild(low);
    scene->addChild(high);
    frames();
    EXPECT_EQ(at(16, 16), kGreen);
    EXPECT_EQ(at(48, 48), kBlack);
}

} // namespace
} // namespace fw::test
