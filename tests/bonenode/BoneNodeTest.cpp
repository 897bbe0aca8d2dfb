/*
 * Checks how a bone sorts its children into bones and skins, how a tree of bones registers with
 * the skeleton above it, and what reaches the renderer. Tests build a small tree, change it and
 * read back lists, map entries or dirty flags. Those that read the flags first clear them with
 * settle(), because attaching a bone raises them too. The drawing tests use the fixture's
 * renderer, and one runs a whole frame and reads pixels back.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/core/Director.h"
#include "BoneTestSupport.h"
#include "GLCallRecorder.h"
#include "base/AutoreleasePool.h"
#include "editor-support/atelier/ActionTimeline/BoneNode.h"
#include "editor-support/atelier/ActionTimeline/SkeletonNode.h"
#include "renderer/Renderer.h"

namespace bonenode_bone_node_test {

namespace {

using atelier::timeline::BoneNode;
using atelier::timeline::SkeletonNode;
using fw::Node;
using fw::Vec2;
using fw::test::GLCallRecorder;

// A skeleton whose dirty flags a test can clear, as the skeleton's own
// rebuild would.
struct TestSkeleton : SkeletonNode {
    // The one reference from new goes to the autorelease pool, so a test need not release the
    // skeleton; one that must control its death uses new directly.
    static TestSkeleton* create()
    {
        auto* s = new TestSkeleton();
        s->init();
        s->autorelease();
        return s;
    }
    void settle()
    {
        _subBonesDirty = false;
        _subBonesOrderDirty = false;
    }
    using BoneNode::appendRackToSkeletonBatch;
    using BoneNode::visitBoneSkins;
};

// A skin with a blend function that counts how often it is set.
struct BlendSkin : Node, fw::BlendProtocol {
    static BlendSkin* create(const std::string& name = std::string())
    {
        auto* s = new BlendSkin();
        s->init();
        s->setName(name);
        s->autorelease();
        return s;
    }
    void setBlendFunc(const fw::BlendFunc& f) override
    {
        func = f;
        ++sets;
    }
    const fw::BlendFunc& getBlendFunc() const override { return func; }
    // Starts equal to a new bone's own function, which lets a test see that adding the skin sets
    // nothing.
    fw::BlendFunc func = fw::BlendFunc::ALPHA_NON_PREMULTIPLIED;
    int sets = 0;
};

// The name is set before the bone joins a tree, so it registers with the skeleton under that name.
BoneNode* bone(const std::string& name)
{
    BoneNode* b = BoneNode::create();
    b->setName(name);
    return b;
}

std::vector<std::string> names(const fw::Vector<BoneNode*>& bones)
{
    std::vector<std::string> out;
    for (BoneNode* b : bones) {
        out.push_back(b->getName());
    }
    return out;
}

std::vector<bool> visibility(const BoneNode* b)
{
    std::vector<bool> out;
    for (Node* skin : b->getSkins()) {
        out.push_back(skin->isVisible());
    }
    return out;
}

using BoneNodeTest = fw::test::GLBoneTest;

// The four points run side, root, side, tip. The root sits at the anchor point, the sides lie a
// tenth of the length along the axis and half the width off it, and the tip lies the full length
// out. In the centred case the anchor is at (50, 20), so the sides are (55, 10) and (55, 30) and
// the tip is (100, 20).
TEST_F(BoneNodeTest, RackIsAKiteFromTheAnchorInPoints)
{
    struct Case {
        const char* name;
        fw::Size size;
        Vec2 anchor;
        float length;
        float width;
        Vec2 expected[4];
    };
    // The last case truncates before it derives the points: 12.7 becomes 12 and 7.9 becomes 7, so
    // the offsets are 1.2 and 3.5 rather than 1.27 and 3.95.
    const Case cases[] = {
        {"defaults", {0, 0}, {0, 0}, 50, 20, {{5, -10}, {0, 0}, {5, 10}, {50, 0}}},
        {"anchor at the centre", {100, 40}, {0.5f, 0.5f}, 50, 20, {{55, 10}, {50, 20}, {55, 30}, {100, 20}}},
        {"truncated length and width", {0, 0}, {0, 0}, 12.7f, 7.9f, {{1.2f, -3.5f}, {0, 0}, {1.2f, 3.5f}, {12, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoneNode* b = BoneNode::create();
        b->setContentSize(c.size);
        b->setAnchorPoint(c.anchor);
        b->setDebugDrawLength(c.length);
        b->setDebugDrawWidth(c.width);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(b->getRackVertices()[i].x, c.expected[i].x) << i;
            EXPECT_FLOAT_EQ(b->getRackVertices()[i].y, c.expected[i].y) << i;
        }
    }
}

// Truncation drops the fraction, so -3.9 gives -3, not -4. Out-of-range values stop at the limits
// of an int and NaN becomes 0, since a plain cast of such a float is undefined in C++.
TEST_F(BoneNodeTest, RackLengthAndWidthAreWholePointsTruncatedTowardZero)
{
    const struct {
        float given;
        float stored;
    } cases[] = {{12.7f, 12.0f},
                 {-3.9f, -3.0f},
                 {0.99f, 0.0f},
                 {20.0f, 20.0f},
                 // Lengths from layouts beyond an int stop at its ends.
                 {1e20f, 2147483647.0f},
                 {-1e20f, -2147483648.0f},
                 {std::numeric_limits<float>::infinity(), 2147483647.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    BoneNode* b = BoneNode::create();
    EXPECT_EQ(b->getDebugDrawLength(), 50.0f);
    EXPECT_EQ(b->getDebugDrawWidth(), 20.0f);
    for (const auto& c : cases) {
        b->setDebugDrawLength(c.given);
        b->setDebugDrawWidth(c.given);
        EXPECT_EQ(b->getDebugDrawLength(), c.stored) << c.given;
        EXPECT_EQ(b->getDebugDrawWidth(), c.stored) << c.given;
    }
    EXPECT_EQ(BoneNode::create(30)->getDebugDrawLength(), 30.0f);
}

TEST_F(BoneNodeTest, RackColourFillsEveryVertex)
{
    BoneNode* b = BoneNode::create();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(b->getRackColors()[i], fw::Color4F(1, 1, 1, 1));
    }
    b->setDebugDrawColor(fw::Color4F(1, 0, 0, 0.5f));
    EXPECT_EQ(b->getDebugDrawColor(), fw::Color4F(1, 0, 0, 0.5f));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(b->getRackColors()[i], fw::Color4F(1, 0, 0, 0.5f));
    }
}

TEST_F(BoneNodeTest, ChildrenAreSortedIntoBonesAndSkins)
{
    BoneNode* parent = BoneNode::create();
    BoneNode* child = bone("child");
    Node* skin = Node::create();
    parent->addChild(child);
    parent->addChild(skin, 0, 7);
    // A null child is ignored: neither the lists nor the child count change.
    parent->addChild(nullptr, 0, 1);
    parent->addChild(child, 0, 2); // already a child: refused, listed once
    EXPECT_EQ(parent->getChildBones().size(), 1u);
    ASSERT_EQ(parent->getSkins().size(), 1u);
    EXPECT_EQ(parent->getSkins().at(0), skin);

    Node* stranger = Node::create();
    parent->removeChild(stranger, true); // not a child: nothing
    parent->removeChild(child, true);
    parent->removeChild(skin, true);
    EXPECT_TRUE(parent->getChildBones().empty());
    EXPECT_TRUE(parent->getSkins().empty());
    EXPECT_EQ(parent->getChildrenCount(), 0);
}

TEST_F(BoneNodeTest, AddSkinAndDisplaySkinSetWhichSkinsShow)
{
    BoneNode* b = BoneNode::create();
    // The second argument says whether the new skin shows, the third whether the others are
    // hidden. Names need not be unique.
    b->addSkin(BlendSkin::create("arm"), true);
    b->addSkin(BlendSkin::create("leg"), true);
    b->addSkin(BlendSkin::create("arm"), true);
    EXPECT_EQ(visibility(b), (std::vector<bool>{true, true, true}));

    // Hiding the others and showing the new skin are independent, so this call leaves nothing
    // visible.
    b->addSkin(BlendSkin::create("hand"), false, true);
    EXPECT_EQ(visibility(b), (std::vector<bool>{false, false, false, false})) << "others hidden, new one hidden";

    // Selecting by name shows both skins called "arm", the first and the third.
    b->displaySkin("arm", false);
    EXPECT_EQ(visibility(b), (std::vector<bool>{true, false, true, false}));
    b->getSkins().at(1)->setVisible(true);
    b->displaySkin("arm", false);
    EXPECT_EQ(visibility(b), (std::vector<bool>{true, true, true, false})) << "without hideOthers the rest keep theirs";
    b->displaySkin("arm", true);
    EXPECT_EQ(visibility(b), (std::vector<bool>{true, false, true, false}));
    b->displaySkin(b->getSkins().at(3), true);
    EXPECT_EQ(visibility(b), (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(b->getVisibleSkins().size(), 1u);
    EXPECT_EQ(b->getVisibleSkins().at(0)->getName(), "hand");
}

// A has the children B then C, and B has D. The last child comes first, so C leads; B follows, and
// its child D comes straight after it. A itself is not in the list.
TEST_F(BoneNodeTest, SubBonesComeDepthFirstLastChildFirst)
{
    BoneNode* a = bone("A");
    BoneNode* b = bone("B");
    BoneNode* c = bone("C");
    BoneNode* d = bone("D");
    a->addChild(b);
    a->addChild(c);
    b->addChild(d);
    EXPECT_EQ(names(a->getAllSubBones()), (std::vector<std::string>{"C", "B", "D"}));

    Node* skinB = Node::create();
    Node* skinC = Node::create();
    Node* skinD = Node::create();
    Node* skinA = Node::create();
    b->addSkin(skinB, true);
    c->addSkin(skinC, true);
    d->addSkin(skinD, true);
    a->addSkin(skinA, true);
    // Skins follow the same bone order, and skinA is absent because a bone's own skins do not
    // count as sub skins.
    const fw::Vector<Node*> skins = a->getAllSubSkins();
    EXPECT_EQ(std::vector<Node*>(skins.begin(), skins.end()), (std::vector<Node*>{skinC, skinB, skinD}));
}

// The map holds one bone per name, and the first to register keeps it. Arm, hand and finger make
// three entries; the second arm gets none but still learns its root skeleton. When the subtree
// leaves, an entry may go only if it belongs to the leaving bone, or the second arm would take out
// the first one's.
TEST_F(BoneNodeTest, ATreeAddedUnderASkeletonBoneRegistersEachNameOnceFirstKept)
{
    TestSkeleton* skeleton = TestSkeleton::create();
    EXPECT_EQ(skeleton->getRootSkeletonNode(), skeleton);
    BoneNode* arm = bone("arm");
    skeleton->addChild(arm);
    EXPECT_EQ(arm->getRootSkeletonNode(), skeleton);

    BoneNode* hand = bone("hand");
    BoneNode* finger = bone("finger");
    BoneNode* namesake = bone("arm");
    hand->addChild(finger);
    hand->addChild(namesake);
    EXPECT_EQ(finger->getRootSkeletonNode(), nullptr);
    skeleton->settle();
    arm->addChild(hand);

    EXPECT_EQ(skeleton->getAllSubBonesMap().size(), 3u);
    EXPECT_EQ(skeleton->getBoneNode("arm"), arm) << "the first bone of a name keeps it";
    EXPECT_EQ(skeleton->getBoneNode("hand"), hand);
    EXPECT_EQ(skeleton->getBoneNode("finger"), finger);
    EXPECT_EQ(namesake->getRootSkeletonNode(), skeleton);
    EXPECT_TRUE(skeleton->isBoneMapDirty());
    EXPECT_TRUE(skeleton->isBoneOrderDirty());

    // Leaving takes the tree's entries out, but not the namesake's first one.
    skeleton->settle();
    arm->removeChild(hand, true);
    EXPECT_EQ(skeleton->getAllSubBonesMap().size(), 1u);
    EXPECT_EQ(skeleton->getBoneNode("arm"), arm);
    EXPECT_EQ(hand->getRootSkeletonNode(), nullptr);
    EXPECT_EQ(finger->getRootSkeletonNode(), nullptr);
    EXPECT_TRUE(skeleton->isBoneMapDirty());
}

TEST_F(BoneNodeTest, RemovingAllChildrenEmptiesTheListsAndTheSkeletonsMap)
{
    TestSkeleton* skeleton = TestSkeleton::create();
    BoneNode* arm = bone("arm");
    BoneNode* hand = bone("hand");
    skeleton->addChild(arm);
    arm->addChild(hand);
    arm->addSkin(Node::create(), true);
    // The bulk removal needs the same bookkeeping as single removals: hand leaves the bone list
    // and the skeleton's map, while arm, which stays attached, keeps its entry.
    arm->removeAllChildren();
    EXPECT_TRUE(arm->getChildBones().empty());
    EXPECT_TRUE(arm->getSkins().empty());
    EXPECT_EQ(skeleton->getBoneNode("hand"), nullptr);
    EXPECT_EQ(skeleton->getBoneNode("arm"), arm);
}

TEST_F(BoneNodeTest, BonesThatOutliveTheirSkeletonNoLongerPointAtIt)
{
    BoneNode* first = bone("arm");
    BoneNode* namesake = bone("arm");
    first->retain();
    namesake->retain();
    {
        // Built without autorelease, so the release below drops the last reference and destroys
        // the skeleton at once, while the retained bones live on.
        auto* skeleton = new TestSkeleton();
        skeleton->init();
        skeleton->addChild(first);
        first->addChild(namesake);
        EXPECT_EQ(namesake->getRootSkeletonNode(), skeleton);
        skeleton->release();
    }
    EXPECT_EQ(first->getRootSkeletonNode(), nullptr);
    // The namesake had no entry in the name map, so clearing only mapped bones would leave it with
    // a dangling pointer.
    EXPECT_EQ(namesake->getRootSkeletonNode(), nullptr);
    namesake->release();
    first->release();
}

// An entry moves to the new name only if it belongs to this bone and the new name is free. After
// the refused move, arm is named "leg" but is still found under "wing", so a map key and its
// bone's name can differ.
TEST_F(BoneNodeTest, RenamingABoneMovesItsMapEntryUnlessTheNameIsTaken)
{
    TestSkeleton* skeleton = TestSkeleton::create();
    BoneNode* arm = bone("arm");
    BoneNode* leg = bone("leg");
    skeleton->addChild(arm);
    skeleton->addChild(leg);
    arm->setName("wing");
    EXPECT_EQ(skeleton->getBoneNode("wing"), arm);
    EXPECT_EQ(skeleton->getBoneNode("arm"), nullptr);
    arm->setName("leg");
    EXPECT_EQ(skeleton->getBoneNode("wing"), arm) << "a taken name leaves the entry where it was";
    EXPECT_EQ(skeleton->getBoneNode("leg"), leg);
    EXPECT_EQ(skeleton->getAllSubBonesMap().size(), 2u);

    // A namesake that is not in the map does not move the first one's entry.
    BoneNode* second = bone("leg");
    skeleton->addChild(second);
    // The entry under the old name is the first leg's, so it must stay, and the second bone, which
    // was never registered, gains no entry by being renamed.
    second->setName("tail");
    EXPECT_EQ(skeleton->getBoneNode("leg"), leg);
    EXPECT_EQ(skeleton->getBoneNode("tail"), nullptr);
}

// The map flag and the order flag are separate: a visibility change sets both, z order only the
// second. Setting a value that is already there, or one that only shapes the bone's own rack, sets
// neither.
TEST_F(BoneNodeTest, OnlyRealChangesMarkTheSkeletonDirty)
{
    struct Case {
        const char* name;
        void (*change)(BoneNode*);
        bool map;
        bool order;
    };
    const Case cases[] = {
        {"same visibility", [](BoneNode* b) { b->setVisible(true); }, false, false},
        {"new visibility", [](BoneNode* b) { b->setVisible(false); }, true, true},
        {"local z order", [](BoneNode* b) { b->setLocalZOrder(3); }, false, true},
        {"rack length", [](BoneNode* b) { b->setDebugDrawLength(9); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSkeleton* skeleton = TestSkeleton::create();
        BoneNode* b = bone("b");
        skeleton->addChild(b);
        skeleton->settle();
        c.change(b);
        EXPECT_EQ(skeleton->isBoneMapDirty(), c.map);
        EXPECT_EQ(skeleton->isBoneOrderDirty(), c.order);
    }
}

TEST_F(BoneNodeTest, BlendFunctionReachesSkinsOnlyWhenItChanges)
{
    const fw::BlendFunc additive{GL_SRC_ALPHA, GL_ONE};
    BoneNode* b = BoneNode::create();
    EXPECT_EQ(b->getBlendFunc(), (fw::BlendFunc{0x302, 0x303}));
    BlendSkin* same = BlendSkin::create();
    b->addSkin(same, true);
    EXPECT_EQ(same->sets, 0) << "an equal function is not set again";

    b->setBlendFunc(additive);
    EXPECT_EQ(same->func, additive);
    EXPECT_EQ(same->sets, 1);
    b->setBlendFunc(additive);
    EXPECT_EQ(same->sets, 1);

    BlendSkin* late = BlendSkin::create();
    b->addChild(late);
    EXPECT_EQ(late->func, additive) << "a new skin takes the bone's function";
}

TEST_F(BoneNodeTest, ColourAndOpacityCascadeToSkinsOnly)
{
    BoneNode* b = BoneNode::create();
    Node* skin = Node::create();
    BoneNode* child = BoneNode::create();
    b->addSkin(skin, true);
    b->addChild(child);
    b->setCascadeColorEnabled(true);
    b->setCascadeOpacityEnabled(true);
    b->setColor(fw::Color3B(255, 0, 0));
    b->setOpacity(100);
    EXPECT_EQ(skin->getDisplayedColor(), fw::Color3B(255, 0, 0));
    EXPECT_EQ(skin->getDisplayedOpacity(), 100);
    EXPECT_EQ(child->getDisplayedColor(), fw::Color3B(255, 255, 255)) << "child bones are not passed the colour";

    // Turning the cascade off gives the skin back its own values, white and 255, without another
    // call to setColor.
    b->setCascadeColorEnabled(false);
    b->setCascadeOpacityEnabled(false);
    EXPECT_EQ(skin->getDisplayedColor(), fw::Color3B(255, 255, 255));
    EXPECT_EQ(skin->getDisplayedOpacity(), 255);
}

// The first skin spans x 2 to 12 and y 3 to 23, the second x -1 to 3 and y 30 to 34. Their union
// starts at (-1, 3) and is 13 by 31, and the bone's position (5, 7) moves it to (4, 10). The
// hidden skin is 100 by 100, so counting it by mistake would change the result.
TEST_F(BoneNodeTest, BoundingBoxCoversVisibleSkinsInTheParentsSpace)
{
    BoneNode* b = BoneNode::create();
    b->setPosition(Vec2(5, 7));
    b->setDebugDrawEnabled(true);
    EXPECT_TRUE(b->getBoundingBox().equals(fw::Rect(5, 7, 0, 0))) << "no visible skin: the moved zero rectangle";

    Node* first = Node::create();
    first->setContentSize(fw::Size(10, 20));
    first->setPosition(Vec2(2, 3));
    Node* second = Node::create();
    second->setContentSize(fw::Size(4, 4));
    second->setPosition(Vec2(-1, 30));
    Node* hidden = Node::create();
    hidden->setContentSize(fw::Size(100, 100));
    b->addSkin(first, true);
    b->addSkin(second, true);
    b->addSkin(hidden, false);
    EXPECT_TRUE(b->getVisibleSkinsRect().equals(fw::Rect(-1, 3, 13, 31)));
    EXPECT_TRUE(b->getBoundingBox().equals(fw::Rect(4, 10, 13, 31)));
}

TEST_F(BoneNodeTest, AStandaloneBoneDrawsItsRackAsATriangleFan)
{
    BoneNode* b = BoneNode::create();
    b->setPosition(Vec2(10, 32));
    b->setDebugDrawLength(40);
    b->setDebugDrawColor(fw::Color4F(1, 0, 0, 1));

    b->visit(renderer, fw::Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    EXPECT_EQ(renderer->getRenderQueue(0).size(), 0u) << "the rack is off by default";

    b->setDebugDrawEnabled(true);
    b->visit(renderer, fw::Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    EXPECT_EQ(renderer->getRenderQueue(0).size(), 1u);

    // Drops the rack command queued by the direct visit, so it cannot add a second draw to the
    // frame below.
    renderer->clean();

    // A whole frame: the bone in a scene with a flat projection.
    director->setProjection(fw::Director::Projection::_2D);
    fw::Scene* scene = fw::Scene::create();
    scene->addChild(b);
    director->runWithScene(scene);
    GLCallRecorder::clear();
    director->mainLoop();
    const auto draws = GLCallRecorder::callsNamed("glDrawArrays");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].ints, (std::vector<long long>{GL_TRIANGLE_FAN, 0, 4}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Inside the kite (10 points along its axis) red; beyond its tip not.
    unsigned char inside[4] = {};
    unsigned char beyond[4] = {};
    // The root is at x 10 and the rack is 40 long, so the tip is at x 50: pixel 20 lies inside and
    // pixel 55 is 5 past the tip.
    glReadPixels(20, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, inside);
    glReadPixels(55, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, beyond);
    EXPECT_EQ(inside[0], 255);
    EXPECT_EQ(inside[1], 0);
    EXPECT_EQ(beyond[0], 0);
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1u);
}

// Under a skeleton, a bone's own visit draws nothing, because the skeleton collects racks into one
// batch and visits the skins itself. The same bone is appended repeatedly here only to fill the
// batch.
TEST_F(BoneNodeTest, ABoneInsideASkeletonNeverDrawsItsOwnRackOrSkins)
{
    TestSkeleton* skeleton = TestSkeleton::create();
    BoneNode* b = bone("b");
    b->setDebugDrawEnabled(true);
    b->addSkin(BlendSkin::create(), true);
    skeleton->addChild(b);

    struct CountingSkin : Node {
        void visit(fw::Renderer*, const fw::Mat4&, uint32_t) override { ++visits; }
        int visits = 0;
    };
    auto* skin = new CountingSkin();
    skin->init();
    b->addSkin(skin, true);
    skin->release();

    b->visit(renderer, fw::Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    EXPECT_EQ(renderer->getRenderQueue(0).size(), 0u);
    EXPECT_EQ(skin->visits, 0) << "the skeleton visits the skins";

    skeleton->appendRackToSkeletonBatch(b);
    EXPECT_EQ(skeleton->getBatchedVertexCount(), 4);
    EXPECT_EQ(skeleton->getBatchedRackVertices().size(), 100u);
    EXPECT_EQ(skeleton->getBatchedRackColors()[3], fw::Color4F(1, 1, 1, 1));
    // The arrays grow by 100 once fewer than 8 places are left.
    for (int i = 1; i < 25; ++i) {
        skeleton->appendRackToSkeletonBatch(b);
    }
    // After 24 racks, 96 of the 100 places are used and 4 are left, fewer than 8, so the arrays
    // grow to 96 + 100 = 196. The 25th rack brings the count to 100.
    EXPECT_EQ(skeleton->getBatchedVertexCount(), 100);
    EXPECT_EQ(skeleton->getBatchedRackVertices().size(), 196u);
    EXPECT_EQ(skeleton->getBatchedRackColors().size(), 196u);

    // The skeleton visits the skins of a visible bone only.
    skeleton->visitBoneSkins(renderer, b);
    EXPECT_EQ(skin->visits, 1);
    // Hiding the bone is enough: its skin stays marked visible but is not visited, so the count
    // does not move.
    b->setVisible(false);
    skeleton->visitBoneSkins(renderer, b);
    EXPECT_EQ(skin->visits, 1);
}

} // namespace

} // namespace bonenode_bone_node_test
