// A clipping rectangle node scissors its subtree to its region: scaled by the
// node and its ancestors, never turned, replaced rather than intersected by
// an inner one.
#include <gtest/gtest.h>

#include <vector>

#include "2d/ClippingRectangleNode.h"
#include "SpecialNodesTestSupport.h"

namespace fw::test {
namespace {

class ClippingRectangleNodeTest : public SceneFrameTest {};

TEST_F(ClippingRectangleNodeTest, TheRegionFollowsPositionAndScalesButNotTurns)
{
    struct Probe {
        int x;
        int y;
        Pixel expected;
    };
    struct Case {
        const char* name;
        float nodeScale;
        float parentScale;
        float rotation;
        bool enabled;
        std::vector<Probe> probes;
    };
    // A 16 x 16 region whose origin lands at world (8, 8): the box runs to
    // (24, 24) whenever the scales multiply to 1.
    const Case cases[] = {
        {"scaled twice inside a half",
         2.0f,
         0.5f,
         0.0f,
         true,
         {{10, 10, kGreen}, {22, 22, kGreen}, {30, 30, kBlack}, {4, 4, kBlack}}},
        {"turned, still axis-aligned",
         1.0f,
         1.0f,
         45.0f,
         true,
         {{23, 23, kGreen}, {9, 22, kGreen}, {30, 16, kBlack}, {16, 4, kBlack}}},
        {"clipping off", 1.0f, 1.0f, 0.0f, false, {{10, 10, kGreen}, {50, 50, kGreen}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* parent = Node::create();
        parent->setScale(c.parentScale);
        ClippingRectangleNode* clip = ClippingRectangleNode::create(Rect(0, 0, 16, 16));
        ASSERT_NE(clip, nullptr);
        clip->setPosition(8.0f / c.parentScale, 8.0f / c.parentScale);
        clip->setScale(c.nodeScale);
        clip->setRotation(c.rotation);
        clip->setClippingEnabled(c.enabled);
        clip->addChild(rect(-200, -200, 200, 200, kGreenF));
        parent->addChild(clip);
        scene->addChild(parent);
        frames();
        for (const Probe& p : c.probes) {
            EXPECT_EQ(at(p.x, p.y), p.expected) << "at (" << p.x << ", " << p.y << ")";
        }
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
        parent->removeFromParent();
    }
}

TEST_F(ClippingRectangleNodeTest, AnInnerNodeReplacesTheBoxAndEndsTheClipping)
{
    ClippingRectangleNode* outer = ClippingRectangleNode::create(Rect(0, 0, 32, 64)); // left half
    ClippingRectangleNode* inner = ClippingRectangleNode::create(Rect(0, 0, 64, 32)); // bottom half
    inner->addChild(rect(0, 0, 64, 64, kGreenF));
    outer->addChild(inner);
    // After the inner node the scissor test is off: the outer box is gone.
    outer->addChild(rect(0, 40, 64, 64, Color4F(0.0f, 0.0f, 1.0f, 1.0f)));
    scene->addChild(outer);
    frames();
    EXPECT_EQ(at(50, 10), kGreen) << "outside the outer box, inside the inner one";
    EXPECT_EQ(at(10, 36), kBlack);
    EXPECT_EQ(at(50, 50), kBlue) << "the outer node's later child is not clipped";
}

} // namespace
} // namespace fw::test
