// Parallax scrolling: children placed at offset + p x (ratio - 1) for the
// node's absolute position p, refreshed at visits where p moved.
#include "2d/nodes/ParallaxNode.h"
#include "LayersTestSupport.h"

namespace fw::test {
namespace {

class ParallaxNodeTest : public DirectorTest {
protected:
    // Visits the tree directly, with no scene or frame, which is enough to refresh the positions.
    // Starting at an ancestor lets its own movement count.
    void visit(Node* root) { root->visit(director->getRenderer(), Mat4::IDENTITY, 0); }
};

TEST_F(ParallaxNodeTest, ChildrenAreShiftedByTheirShareOfTheMovement)
{
    // In "each axis its own", x is 0 + 10 x (2 - 1) = 10 and y is 8 + 40 x (0.25 - 1) = -22. With
    // ratio 0 the child gets minus the node's position, which cancels the movement; with ratio 1
    // only the offset is left.
    const struct {
        const char* name;
        Vec2 ratio, offset, at, expected;
    } cases[] = {
        {"half speed", Vec2(0.5f, 0.5f), Vec2(10.0f, 0.0f), Vec2(100.0f, 0.0f), Vec2(-40.0f, 0.0f)},
        {"moves with the node", Vec2(1.0f, 1.0f), Vec2(3.0f, 4.0f), Vec2(100.0f, -50.0f), Vec2(3.0f, 4.0f)},
        {"stays in place", Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f), Vec2(100.0f, -50.0f), Vec2(-100.0f, 50.0f)},
        {"each axis its own", Vec2(2.0f, 0.25f), Vec2(0.0f, 8.0f), Vec2(10.0f, 40.0f), Vec2(10.0f, -22.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParallaxNode* node = ParallaxNode::create();
        // The node is moved before the child is added, because the child is placed on adding,
        // without a visit.
        node->setPosition(c.at);
        Node* child = Node::create();
        node->addChild(child, 0, c.ratio, c.offset);
        EXPECT_EQ(child->getPosition(), c.expected) << "placed when added";
        EXPECT_EQ(child->getParent(), node);
    }
}

TEST_F(ParallaxNodeTest, MovingTheNodeOrAnAncestorMovesTheChildrenAtTheNextVisit)
{
    Node* world = Node::create();
    ParallaxNode* node = ParallaxNode::create();
    world->addChild(node);
    node->setPosition(100.0f, 0.0f);
    Node* child = Node::create();
    node->addChild(child, 1, Vec2(0.5f, 0.5f), Vec2(10.0f, 0.0f));
    ASSERT_EQ(child->getPosition(), Vec2(-40.0f, 0.0f));

    node->setPosition(200.0f, 0.0f);
    EXPECT_EQ(child->getPosition(), Vec2(-40.0f, 0.0f)) << "not before the visit";
    visit(world);
    // 10 + 200 x (0.5 - 1) = -90.
    EXPECT_EQ(child->getPosition(), Vec2(-90.0f, 0.0f));

    world->setPosition(0.0f, 40.0f);
    visit(world);
    // The node's absolute position is now (200, 40), so y becomes 40 x (0.5 - 1) = -20 although
    // the node itself did not move.
    EXPECT_EQ(child->getPosition(), Vec2(-90.0f, -20.0f)) << "the ancestor's move counts";

    // A position set by hand stays until the node moves again.
    child->setPosition(1.0f, 1.0f);
    // The absolute position is the same as at the last visit, so the children are not placed
    // again.
    visit(world);
    EXPECT_EQ(child->getPosition(), Vec2(1.0f, 1.0f));
    node->setPosition(0.0f, 0.0f);
    visit(world);
    // The world is still at (0, 40), so the absolute position is (0, 40) and not zero: x is the
    // bare offset 10 and y stays -20.
    EXPECT_EQ(child->getPosition(), Vec2(10.0f, -20.0f));
}

TEST_F(ParallaxNodeTest, ChildrenWithoutRatioAndOffsetAreNotAdded)
{
    LogCapture logs;
    ParallaxNode* node = ParallaxNode::create();
    Node* child = Node::create();
    // None of these overloads carries a ratio and an offset, so no entry could be made; the child
    // must stay without a parent as well.
    node->addChild(child);
    node->addChild(child, 1);
    node->addChild(child, 1, 5);
    node->addChild(child, 1, std::string("name"));
    EXPECT_EQ(node->getChildrenCount(), 0);
    EXPECT_TRUE(node->getParallaxEntries().empty());
    EXPECT_EQ(child->getParent(), nullptr);

    // Nor is a child another node holds: its entry would outlive it.
    Node* other = Node::create();
    other->addChild(child);
    node->addChild(child, 0, Vec2(1.0f, 1.0f), Vec2::ZERO);
    node->addChild(nullptr, 0, Vec2(1.0f, 1.0f), Vec2::ZERO);
    EXPECT_TRUE(node->getParallaxEntries().empty());
    EXPECT_EQ(child->getParent(), other);
}

TEST_F(ParallaxNodeTest, RemovingChildrenDropsTheirEntries)
{
    ParallaxNode* node = ParallaxNode::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    node->addChild(a, 0, Vec2(0.5f, 0.5f), Vec2::ZERO);
    node->addChild(b, 0, Vec2(0.5f, 0.5f), Vec2::ZERO);
    node->addChild(c, 0, Vec2(0.5f, 0.5f), Vec2::ZERO);

    // A child can leave through the node or by its own call. Both ways must drop the entry, since
    // entries and children are separate lists that have to agree.
    node->removeChild(b);
    c->removeFromParent();
    ASSERT_EQ(node->getParallaxEntries().size(), 1);
    EXPECT_EQ(node->getParallaxEntries().at(0)->getChild(), a);

    node->removeAllChildrenWithCleanup(true);
    EXPECT_TRUE(node->getParallaxEntries().empty());
    EXPECT_EQ(node->getChildrenCount(), 0);
}

TEST_F(ParallaxNodeTest, MovingAfterRemovalLeavesRemovedChildrenAlone)
{
    auto* node = ParallaxNode::create();
    // Without this reference, clearing the pool below would free the node too.
    node->retain();
    Node* kept = Node::create();
    node->addChild(kept, 0, Vec2(0.5f, 0.5f), Vec2::ZERO);
    node->addChild(Node::create(), 0, Vec2(0.5f, 0.5f), Vec2::ZERO);
    // After this only the pool holds the second child, so clearing the pool destroys it.
    node->getChildren().at(1)->removeFromParent();
    PoolManager::getInstance()->getCurrentPool()->clear(); // the removed child is freed

    node->setPosition(50.0f, 0.0f);
    // The visit walks the entries to place the children; one left over for the freed child would
    // be followed into released memory. The child that stayed gets 50 x (0.5 - 1) = -25.
    visit(node);
    EXPECT_EQ(kept->getPosition(), Vec2(-25.0f, 0.0f));
    node->release();
}

} // namespace
} // namespace fw::test
