// Cascading colour and opacity, the camera mask and the user slots.
#include <gtest/gtest.h>

#include "2d/Node.h"
#include "SceneGraphTestSupport.h"

namespace fw::test {
namespace {

// Exercises the values a node inherits from its ancestors and the references it keeps. Each colour
// and opacity test builds a small tree, turns cascading on, sets values near the top and compares
// the displayed values further down with the nodes' own. The camera mask is checked the same way,
// with and without the request to descend. The user object tests follow the reference count
// through setting, replacing and destroying the node.
class NodeColorTest : public SceneGraphTest {};

class Payload : public Ref {};

// Counts updateColor calls so that drawing classes' hook is seen to run.
class ColorProbe : public Node {
public:
    // Returns an autoreleased probe, so the caller owns no reference and must add it to a parent
    // or retain it to keep it past the pool's next clear.
    static ColorProbe* create()
    {
        auto* node = new ColorProbe();
        node->init();
        node->autorelease();
        return node;
    }
    int updates = 0;

protected:
    void updateColor() override { ++updates; }
};

TEST_F(NodeColorTest, OpacityCascadesOnlyThroughCascadingNodes)
{
    Node* parent = Node::create();
    Node* child = Node::create();
    ColorProbe* grandchild = ColorProbe::create();
    parent->addChild(child);
    child->addChild(grandchild);
    parent->setCascadeOpacityEnabled(true);
    // The child's own 255 times 128 over 255 displays 128. The child does not cascade yet, so the
    // grandchild stays at 255 and its hook never runs.
    parent->setOpacity(128);

    EXPECT_EQ(parent->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getOpacity(), 255);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);
    EXPECT_EQ(grandchild->updates, 0);

    // No opacity is set after this call, so enabling the cascade must itself push the child's
    // displayed 128 down.
    child->setCascadeOpacityEnabled(true);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 128);
    EXPECT_GT(grandchild->updates, 0);
}

TEST_F(NodeColorTest, ScalingTruncatesTowardZero)
{
    struct Case {
        uint8_t parent, child, displayed;
    };
    // A displayed value is parent times child over 255 with the fraction dropped: 1 x 254 gives
    // 0.996 and so 0, 128 x 128 gives 64.25 and so 64, 200 x 100 gives 78.4 and so 78. The first
    // case tells truncation from rounding.
    for (const Case& c :
         {Case{1, 254, 0}, Case{255, 255, 255}, Case{0, 255, 0}, Case{128, 128, 64}, Case{200, 100, 78}}) {
        Node* parent = Node::create();
        Node* child = Node::create();
        parent->addChild(child);
        parent->setCascadeOpacityEnabled(true);
        parent->setCascadeColorEnabled(true);
        child->setOpacity(c.child);
        // Green is full, so it shows the parent's value unchanged; blue is 0 and stays 0; red
        // carries the scaled case.
        child->setColor(Color3B(c.child, 255, 0));
        parent->setOpacity(c.parent);
        parent->setColor(Color3B(c.parent, c.parent, c.parent));
        EXPECT_EQ(child->getDisplayedOpacity(), c.displayed) << int(c.parent) << "x" << int(c.child);
        EXPECT_EQ(child->getDisplayedColor(), Color3B(c.displayed, c.parent, 0));
    }
}

TEST_F(NodeColorTest, AddingAChildPushesTheCascadedValuesToIt)
{
    Node* parent = Node::create();
    parent->setCascadeColorEnabled(true);
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(100);
    parent->setColor(Color3B(10, 20, 30));
    // The child is created after the parent's values are set, so only addChild can deliver them.
    Node* child = Node::create();
    parent->addChild(child);
    EXPECT_EQ(child->getDisplayedOpacity(), 100);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(10, 20, 30));
}

TEST_F(NodeColorTest, DisablingOpacityResetsParentAndChildren)
{
    Node* root = Node::create();
    Node* parent = Node::create();
    Node* child = Node::create();
    root->addChild(parent);
    parent->addChild(child);
    root->setCascadeOpacityEnabled(true);
    parent->setCascadeOpacityEnabled(true);
    // Root's 51 scales the parent's 200 to 40, and that displayed 40, not the 200, scales the
    // child's 100 to 15.7, cut to 15.
    root->setOpacity(51);
    parent->setOpacity(200);
    child->setOpacity(100);
    ASSERT_EQ(parent->getDisplayedOpacity(), 40);
    ASSERT_EQ(child->getDisplayedOpacity(), 15);

    // Root still cascades 51, yet the parent returns to its own 200 and the child to its own 100.
    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(parent->getDisplayedOpacity(), 200);
    EXPECT_EQ(child->getDisplayedOpacity(), 100);
}

TEST_F(NodeColorTest, DisablingColorKeepsTheParentsOwnTint)
{
    Node* root = Node::create();
    Node* parent = Node::create();
    Node* child = Node::create();
    root->addChild(parent);
    parent->addChild(child);
    root->setCascadeColorEnabled(true);
    parent->setCascadeColorEnabled(true);
    root->setColor(Color3B(255, 0, 128));
    child->setColor(Color3B(200, 200, 200));
    ASSERT_EQ(parent->getDisplayedColor(), Color3B(255, 0, 128));
    ASSERT_EQ(child->getDisplayedColor(), Color3B(200, 0, 100));

    // Unlike opacity, the parent's displayed colour is not reset: it keeps the tint that came from
    // root, as setColor was never called on the parent. Only the child returns to its own colour.
    parent->setCascadeColorEnabled(false);
    EXPECT_EQ(parent->getDisplayedColor(), Color3B(255, 0, 128));
    EXPECT_EQ(child->getDisplayedColor(), Color3B(200, 200, 200));
}

TEST_F(NodeColorTest, CameraMaskReachesChildrenOnlyWhenAsked)
{
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);

    parent->setCameraMask(4, false);
    EXPECT_EQ(parent->getCameraMask(), 4);
    EXPECT_EQ(child->getCameraMask(), 1);

    parent->setCameraMask(2, true);
    EXPECT_EQ(child->getCameraMask(), 2);
    EXPECT_EQ(grandchild->getCameraMask(), 2);
}

TEST_F(NodeColorTest, UserObjectIsRetainedAndSurvivesBeingSetAgain)
{
    Node* node = Node::create();
    Ref* object = new Payload();
    node->setUserObject(object);
    EXPECT_EQ(object->getReferenceCount(), 2u);
    node->setUserObject(object);
    EXPECT_EQ(object->getReferenceCount(), 2u);
    // Gives up the test's reference, leaving the node as the only owner.
    object->release();
    EXPECT_EQ(node->getUserObject(), object);
    EXPECT_EQ(object->getReferenceCount(), 1u);

    // Takes a reference back first, so that the object outlives the node's release and its count
    // can still be read.
    object->retain();
    node->setUserObject(nullptr);
    EXPECT_EQ(object->getReferenceCount(), 1u);
    object->release();

    int payload = 7;
    node->setUserData(&payload);
    EXPECT_EQ(node->getUserData(), &payload);
}

TEST_F(NodeColorTest, NodeReleasesItsUserObject)
{
    Ref* object = new Payload();
    Node* node = Node::create();
    node->retain();
    // Drops the pool's reference, leaving the one from retain(). The release below then destroys
    // the node inside the test; with the pool still holding it, the object's count would stay at
    // 2.
    PoolManager::getInstance()->getCurrentPool()->clear();
    node->setUserObject(object);
    node->release();
    EXPECT_EQ(object->getReferenceCount(), 1u);
    object->release();
}

} // namespace
} // namespace fw::test
