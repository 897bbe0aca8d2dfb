// The timeline skeleton: its cross-shaped rack, skin groups, the bones whose
// skins it draws in Z order, its bounds, and all bone racks drawn by one
// batched command on real GL (headless EGL), with the GL calls recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Scene.h"
#include "BoneTestSupport.h"
#include "GLCallRecorder.h"
#include "editor-support/atelier/ActionTimeline/BoneNode.h"
#include "editor-support/atelier/ActionTimeline/SkeletonNode.h"

namespace bonenode_skeleton_node_test {

namespace {

using atelier::timeline::BoneNode;
using atelier::timeline::SkeletonNode;
using fw::Node;
using fw::Vec2;
using fw::test::GLCallRecorder;
using SkeletonNodeTest = fw::test::GLBoneTest;

// Name and Z are set while the bone has no parent yet, so the later addChild is its one arrival in
// the skeleton, with no reorder after it. Bones made without a Z share 0 and tie.
BoneNode* bone(const std::string& name, int z = 0)
{
    BoneNode* b = BoneNode::create();
    b->setName(name);
    b->setLocalZOrder(z);
    return b;
}

// The square's side matters to the bounds test alone. The other tests leave it at 0, where a skin
// is just a name with a visible flag.
Node* skin(const std::string& name, float size = 0.0f)
{
    Node* s = Node::create();
    s->setName(name);
    s->setContentSize(fw::Size(size, size));
    return s;
}

// Turns bones into names in the order given, so a wrong draw order fails with readable text
// instead of pointers.
std::vector<std::string> names(const fw::Vector<BoneNode*>& bones)
{
    std::vector<std::string> out;
    for (BoneNode* b : bones) {
        out.push_back(b->getName());
    }
    return out;
}

// Collects every visible skin rather than the first. A skin change that showed the new skin
// without hiding the old one would return two names and fail the one-name comparisons.
std::vector<std::string> visibleSkins(const BoneNode* b)
{
    std::vector<std::string> out;
    for (Node* s : b->getSkins()) {
        if (s->isVisible()) {
            out.push_back(s->getName());
        }
    }
    return out;
}

// A skin that counts the visits it gets.
struct CountingSkin : Node {
    // Leaves the last release to the autorelease pool, which TearDown clears, so a test must not
    // release the skin itself.
    static CountingSkin* create()
    {
        auto* s = new CountingSkin();
        s->init();
        s->autorelease();
        return s;
    }
    // Does not call the base visit, so the skin queues no render command and visits no children;
    // the count is its one effect.
    void visit(fw::Renderer*, const fw::Mat4&, uint32_t) override { ++visits; }
    int visits = 0;
};

// Both diamonds come from the debug length and width of 20: the long tips lie at half of that, 10,
// and the short ones at an eighth, 2.5. Vertices 0 to 3 are the tall diamond and 4 to 7 the flat
// one, each ordered for a triangle strip.
TEST_F(SkeletonNodeTest, TheRackIsACrossOfATallAndAFlatDiamondAroundTheAnchor)
{
    SkeletonNode* skeleton = SkeletonNode::create();
    EXPECT_EQ(skeleton->getDebugDrawLength(), 20.0f);
    EXPECT_EQ(skeleton->getDebugDrawWidth(), 20.0f);
    const struct {
        fw::Size size;
        Vec2 anchor;
        Vec2 at;
    } cases[] = {{fw::Size(0, 0), Vec2(0, 0), Vec2(0, 0)}, {fw::Size(40, 10), Vec2(0.5f, 1.0f), Vec2(20, 10)}};
    // One skeleton goes through both cases, so the second also shows that a new size and anchor
    // move the existing vertices. The centre is size times anchor: 40 * 0.5 = 20 and 10 * 1.0 =
    // 10.
    for (const auto& c : cases) {
        skeleton->setContentSize(c.size);
        skeleton->setAnchorPoint(c.anchor);
        const Vec2* p = skeleton->getSkeletonRackVertices();
        const Vec2 expected[] = {{0, -10}, {2.5f, 0}, {-2.5f, 0}, {0, 10}, {0, -2.5f}, {-10, 0}, {10, 0}, {0, 2.5f}};
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(p[i], c.at + expected[i]) << i;
        }
    }
}

// The rack's colours are a stored array that is filled on a colour change, not on creation or when
// debug drawing is switched on. Each case needs its own skeleton, because an earlier change would
// already have filled the array.
TEST_F(SkeletonNodeTest, TheRackTakesItsColourOnlyWhenAColourChangeAsks)
{
    const struct {
        const char* change;
        void (*apply)(SkeletonNode*);
        fw::Color4F expected;
    } cases[] = {
        {"debug colour", [](SkeletonNode* s) { s->setDebugDrawColor(fw::Color4F(1, 0, 0, 1)); },
         fw::Color4F(1, 0, 0, 1)},
        {"colour", [](SkeletonNode* s) { s->setColor(fw::Color3B(10, 20, 30)); }, fw::Color4F(1, 1, 1, 1)},
        {"opacity", [](SkeletonNode* s) { s->setOpacity(100); }, fw::Color4F(1, 1, 1, 1)},
    };
    for (const auto& c : cases) {
        SkeletonNode* skeleton = SkeletonNode::create();
        skeleton->setDebugDrawEnabled(true);
        EXPECT_EQ(skeleton->getSkeletonRackColors()[0], fw::Color4F(0, 0, 0, 0)) << c.change;
        c.apply(skeleton);
        // Colour (10, 20, 30) and opacity 100 still give opaque white: they trigger the fill, but
        // the values come from the debug colour.
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(skeleton->getSkeletonRackColors()[i], c.expected) << c.change << " " << i;
        }
    }
}

TEST_F(SkeletonNodeTest, BonesAreFoundByNameAnywhereBelowTheSkeleton)
{
    SkeletonNode* skeleton = SkeletonNode::create();
    // The hand joins the arm before the arm joins the skeleton, so attaching the arm has to
    // register the whole subtree, not just the bone passed to addChild.
    BoneNode* arm = bone("arm");
    arm->addChild(bone("hand"));
    skeleton->addChild(arm);
    EXPECT_EQ(skeleton->getBoneNode("arm"), arm);
    ASSERT_NE(skeleton->getBoneNode("hand"), nullptr);
    EXPECT_EQ(skeleton->getBoneNode("hand")->getRootSkeletonNode(), skeleton);
    EXPECT_EQ(skeleton->getBoneNode("leg"), nullptr);
    EXPECT_EQ(skeleton->getAllSubBonesMap().size(), 2u);
}

// Z is compared across the whole skeleton, not among siblings: the hand with -1 comes before the
// head with 0, although its parent, the arm, has 1.
TEST_F(SkeletonNodeTest, DrawBonesFollowZOrderThenArrivalAndSkipHiddenSubtrees)
{
    SkeletonNode* skeleton = SkeletonNode::create();
    BoneNode* arm = bone("arm", 1);
    arm->addChild(bone("hand", -1));
    skeleton->addChild(arm);
    skeleton->addChild(bone("leg", 1));
    skeleton->addChild(bone("head", 0));
    EXPECT_EQ(names(skeleton->getDrawBones()), (std::vector<std::string>{"hand", "head", "arm", "leg"}));

    // Equal Z: the bone reordered last comes last.
    arm->setLocalZOrder(2);
    // The arm ends at the Z it started with, yet the round trip through 2 counts as a new arrival,
    // so it now follows the leg, which also has 1.
    arm->setLocalZOrder(1);
    EXPECT_EQ(names(skeleton->getDrawBones()), (std::vector<std::string>{"hand", "head", "leg", "arm"}));

    // Hiding the arm drops the hand as well, though the hand's own flag is untouched. Showing the
    // arm again brings back all four.
    arm->setVisible(false);
    EXPECT_EQ(names(skeleton->getDrawBones()), (std::vector<std::string>{"head", "leg"}));
    arm->setVisible(true);
    EXPECT_EQ(skeleton->getDrawBones().size(), 4);
}

TEST_F(SkeletonNodeTest, SkinGroupsShowOneSkinPerKnownBone)
{
    SkeletonNode* skeleton = SkeletonNode::create();
    BoneNode* arm = bone("arm");
    BoneNode* leg = bone("leg");
    for (BoneNode* b : {arm, leg}) {
        b->addSkin(skin("plain"), true);
        b->addSkin(skin("armour"), false);
        skeleton->addChild(b);
    }
    // The ghost entry names no bone and stands between two that exist, so the check on the leg
    // shows that the change carries on past it.
    skeleton->addSkinGroup("armoured", {{"arm", "armour"}, {"ghost", "armour"}, {"leg", "armour"}});
    skeleton->addSkinGroup("armoured", {{"arm", "plain"}});
    EXPECT_EQ(skeleton->getSkinGroups().at("armoured").size(), 3u) << "the first map stays";

    skeleton->changeSkins("unknown");
    EXPECT_EQ(visibleSkins(arm), std::vector<std::string>{"plain"});
    skeleton->changeSkins("armoured");
    EXPECT_EQ(visibleSkins(arm), std::vector<std::string>{"armour"});
    EXPECT_EQ(visibleSkins(leg), std::vector<std::string>{"armour"}) << "an unknown bone skips only its entry";
    // A map given directly changes the bones it names and no others: the arm keeps the armour from
    // the group.
    skeleton->changeSkins({{"leg", "plain"}});
    EXPECT_EQ(visibleSkins(leg), std::vector<std::string>{"plain"});
    EXPECT_EQ(visibleSkins(arm), std::vector<std::string>{"armour"});
}

TEST_F(SkeletonNodeTest, BoundsCoverTheVisibleSkinsOfEveryBoneInTheSkeletonsParent)
{
    SkeletonNode* skeleton = SkeletonNode::create();
    skeleton->setPosition(Vec2(5, 7));
    EXPECT_TRUE(skeleton->getBoundingBox().equals(fw::Rect(5, 7, 0, 0))) << "no visible skin: the moved zero rectangle";

    BoneNode* arm = bone("arm");
    arm->setPosition(Vec2(10, 0));
    BoneNode* hand = bone("hand");
    hand->setPosition(Vec2(0, 20));
    arm->addChild(hand);
    skeleton->addChild(arm);
    hand->addSkin(skin("glove", 4), true);
    arm->addSkin(skin("sleeve", 2), true);
    arm->addSkin(skin("hidden", 100), false);
    // The sleeve covers (15, 7) to (17, 9), since the skeleton's (5, 7) and the arm's (10, 0) add
    // up. The glove starts 20 higher and covers (15, 27) to (19, 31). Their union is 4 wide and 24
    // high; the hidden skin would have made it at least 100 each way.
    EXPECT_TRUE(skeleton->getBoundingBox().equals(fw::Rect(15, 7, 4, 24))) << skeleton->getBoundingBox().origin.x;
}

TEST_F(SkeletonNodeTest, TheSkeletonVisitsTheSkinsOfVisibleBonesOnly)
{
    SkeletonNode* skeleton = SkeletonNode::create();
    BoneNode* arm = bone("arm");
    BoneNode* hand = bone("hand");
    arm->addChild(hand);
    skeleton->addChild(arm);
    CountingSkin* sleeve = CountingSkin::create();
    CountingSkin* glove = CountingSkin::create();
    CountingSkin* own = CountingSkin::create();
    arm->addSkin(sleeve, true);
    hand->addSkin(glove, true);
    // A skeleton can carry skins of its own. This one hangs on no other bone, so it is still
    // visited after the arm is hidden.
    skeleton->addSkin(own, true);

    skeleton->visit(renderer, fw::Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    EXPECT_EQ(sleeve->visits, 1);
    EXPECT_EQ(glove->visits, 1);
    EXPECT_EQ(own->visits, 1);

    arm->setVisible(false);
    skeleton->visit(renderer, fw::Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    EXPECT_EQ(sleeve->visits, 1);
    EXPECT_EQ(glove->visits, 1) << "a hidden bone hides its subtree";
    EXPECT_EQ(own->visits, 2);
    renderer->clean();
}

TEST_F(SkeletonNodeTest, EveryBoneRackIsDrawnByOneBatchedCommand)
{
    SkeletonNode* skeleton = SkeletonNode::create();
    skeleton->setPosition(Vec2(32, 32));
    skeleton->setDebugDrawColor(fw::Color4F(0, 1, 0, 1));
    BoneNode* arm = bone("arm");
    arm->setDebugDrawColor(fw::Color4F(1, 0, 0, 1));
    arm->addChild(bone("hand"));
    skeleton->addChild(arm);
    skeleton->addChild(bone("leg"));

    skeleton->visit(renderer, fw::Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    EXPECT_EQ(renderer->getRenderQueue(0).size(), 0u) << "debug drawing is off by default";
    // Set on the skeleton alone, this also brings in the racks of the bones, whose own switches
    // the test never touches.
    skeleton->setDebugDrawEnabled(true);
    skeleton->visit(renderer, fw::Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    EXPECT_EQ(renderer->getRenderQueue(0).size(), 2u) << "the skeleton's rack and one batch for three bones";
    // Drops the commands queued by the direct visits, so the frame below draws its own and the
    // batch and draw counts hold.
    renderer->clean();

    director->setProjection(fw::Director::Projection::_2D);
    fw::Scene* scene = fw::Scene::create();
    scene->addChild(skeleton);
    director->runWithScene(scene);
    // Cleared right before the frame, so the recorded draws are those of this one mainLoop.
    GLCallRecorder::clear();
    director->mainLoop();
    // The two strips are the skeleton's diamonds. The three fans are the bones' kites, at offsets
    // 0, 4 and 8 in one shared buffer, which makes the 12 batched vertices. Batches count
    // commands, not GL calls: two for five draws.
    const auto draws = GLCallRecorder::callsNamed("glDrawArrays");
    const std::vector<std::vector<long long>> expected = {
        {GL_TRIANGLE_STRIP, 0, 4}, {GL_TRIANGLE_STRIP, 4, 4}, {GL_TRIANGLE_FAN, 0, 4},
        {GL_TRIANGLE_FAN, 4, 4},   {GL_TRIANGLE_FAN, 8, 4},
    };
    ASSERT_EQ(draws.size(), expected.size());
    for (size_t i = 0; i < draws.size(); ++i) {
        EXPECT_EQ(draws[i].ints, expected[i]) << i;
    }
    EXPECT_EQ(skeleton->getBatchedVertexCount(), 12);
    EXPECT_EQ(renderer->getDrawnBatches(), 2u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The arm's red kite reaches 10 points along its axis; the skeleton's
    // green cross lies at its centre, drawn first and covered by the kites.
    unsigned char kite[4] = {};
    unsigned char cross[4] = {};
    glReadPixels(42, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, kite);
    // Six pixels above the centre the tall diamond is still nearly a point to each side (2.5 * (1
    // - 6.5 / 10) = 0.875), enough to cover this pixel's middle, half a point off the axis.
    glReadPixels(32, 38, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, cross);
    EXPECT_EQ(kite[0], 255);
    EXPECT_EQ(cross[1], 255);
}

} // namespace

} // namespace bonenode_skeleton_node_test
