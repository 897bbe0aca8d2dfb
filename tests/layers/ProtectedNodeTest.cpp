// The protected child list: hidden from the ordinary child operations, drawn
// interleaved with the ordinary children, entered, exited, cleaned up,
// tinted and faded with the node.
#include "2d/actions/ActionTransform.h"
#include "LayersTestSupport.h"

namespace fw::test {
namespace {

class ProtectedNodeTest : public DirectorTest {
protected:
    // A running scene holding the protected node, and one frame run.
    ProtectedNode* runningNode()
    {
        // The caller gets no reference of its own: the scene holds the node, so a test that
        // removes it must retain it first. The frame makes the scene run, so children added later
        // enter at once.
        Scene* scene = Scene::create();
        ProtectedNode* node = ProtectedNode::create();
        scene->addChild(node);
        director->runWithScene(scene);
        frame();
        return node;
    }

    // Outlives the nodes that write to it: the pool lets go of them after
    // the test body.
    Log log;
};

TEST_F(ProtectedNodeTest, OrdinaryChildOperationsDoNotSeeProtectedChildren)
{
    ProtectedNode* node = ProtectedNode::create();
    Node* part = Node::create();
    part->setName("part");
    Node* child = Node::create();
    node->addProtectedChild(part, 0, 7);
    node->addChild(child, 0, 8);

    EXPECT_EQ(node->getChildrenCount(), 1);
    EXPECT_EQ(node->getChildByTag(7), nullptr);
    EXPECT_EQ(node->getChildByName("part"), nullptr);
    int found = 0;
    // The leading "//" searches the whole subtree. The callback counts the match and returns
    // false, so the search would go on and count any further ones.
    node->enumerateChildren("//part", [&found](Node*) { return ++found, false; });
    EXPECT_EQ(found, 0);
    EXPECT_EQ(node->getProtectedChildByTag(7), part);
    EXPECT_EQ(node->getProtectedChildByTag(8), nullptr);
    EXPECT_EQ(part->getParent(), node) << "the parent is the node all the same";

    // Clears the ordinary list alone; the protected child keeps its parent and can still be found
    // by its tag.
    node->removeAllChildren();
    EXPECT_EQ(node->getChildrenCount(), 0);
    EXPECT_EQ(node->getProtectedChildByTag(7), part);
    EXPECT_EQ(part->getParent(), node);
}

TEST_F(ProtectedNodeTest, DrawingInterleavesBothListsAroundTheNode)
{
    auto* node = TracedProtectedNode::create("node", &log);
    // Added out of order; each list sorts by Z, then arrival.
    node->addChild(TracedNode::create("child 0", &log), 0);
    node->addProtectedChild(TracedNode::create("part 0", &log), 0);
    node->addChild(TracedNode::create("child -1", &log), -1);
    node->addProtectedChild(TracedNode::create("part -1", &log), -1);
    node->addProtectedChild(TracedNode::create("part -1 later", &log), -1);

    node->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    // Below zero the ordinary children come before the protected ones; from zero up the order
    // turns round, so protected parts stay next to the node on both sides.
    EXPECT_EQ(only(log, "draw"), (Log{"child -1", "part -1", "part -1 later", "node", "part 0", "child 0"}));

    log.clear();
    // After the visit the protected list is sorted: "part -1", "part -1 later", "part 0". Index 1
    // is moved first and index 0 second, so the two meet at Z 5 in reversed order, and the next
    // drawing must show that.
    node->reorderProtectedChild(node->getProtectedChildren().at(1), 5);
    node->reorderProtectedChild(node->getProtectedChildren().at(0), 5);
    node->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_EQ(only(log, "draw"), (Log{"child -1", "node", "part 0", "part -1 later", "part -1", "child 0"}))
        << "a reordered child comes after its equals";
}

TEST_F(ProtectedNodeTest, ProtectedChildrenTakeTheDisplayedColourAndOpacityWithoutCascading)
{
    ProtectedNode* node = ProtectedNode::create();
    Node* part = Node::create();
    Node* child = Node::create();
    node->addProtectedChild(part);
    node->addChild(child);

    node->setOpacity(128);
    node->setColor(Color3B(200, 100, 50));
    // The part's own opacity and colour are still full and white, so what it displays is exactly
    // the node's 128 and colour, even with cascading off.
    EXPECT_EQ(part->getDisplayedOpacity(), 128);
    EXPECT_EQ(part->getDisplayedColor(), Color3B(200, 100, 50));
    EXPECT_EQ(child->getDisplayedOpacity(), 255) << "cascading is off";
    EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);

    // Switching on passes the current values to the ordinary child at once, without setting the
    // opacity again.
    node->setCascadeOpacityEnabled(true);
    node->setCascadeColorEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    node->setCascadeOpacityEnabled(false);
    node->setCascadeColorEnabled(false);
    // The protected part is reset as well, although it had followed the node before cascading was
    // ever switched on.
    for (Node* n : {part, child}) {
        EXPECT_EQ(n->getDisplayedOpacity(), 255) << "switching cascading off resets both lists";
        EXPECT_EQ(n->getDisplayedColor(), Color3B::WHITE);
    }
}

TEST_F(ProtectedNodeTest, AChildAddedWhileRunningEntersAndLeavesWithTheNode)
{
    ProtectedNode* node = runningNode();
    auto* part = TracedNode::create("part", &log);
    node->addProtectedChild(part);
    // The node is already running, so adding the part makes it enter at once.
    EXPECT_TRUE(part->isRunning());

    // Keeps the node valid after the scene drops it, so that the checks below can run.
    node->retain();
    node->removeFromParent();
    // Removal exits the part first and cleans it up last, following the node's own removal.
    EXPECT_EQ(log, (Log{"part:enter", "part:entered", "part:exiting", "part:exit", "part:cleanup"}));
    EXPECT_FALSE(part->isRunning());
    node->release();
}

TEST_F(ProtectedNodeTest, RemovingTouchesOnlyTheProtectedList)
{
    ProtectedNode* node = runningNode();
    auto* child = TracedNode::create("child", &log);
    auto* part = TracedNode::create("part", &log);
    node->addChild(child);
    node->addProtectedChild(part, 0, 3);
    // Drops the entries made on entering, so what follows shows removal only.
    log.clear();

    // The child is in the other list, so the call finds nothing: no exit is logged and the parent
    // stays.
    node->removeProtectedChild(child);
    EXPECT_EQ(child->getParent(), node) << "an ordinary child is no protected one";
    EXPECT_TRUE(log.empty());

    part->retain();
    // Counts the test's reference along with the node's, so only the difference matters: removal
    // must take away exactly one.
    const unsigned int held = part->getReferenceCount();
    node->removeProtectedChildByTag(3, false);
    EXPECT_EQ(log, (Log{"part:exiting", "part:exit"})) << "no cleanup when not asked";
    EXPECT_EQ(part->getParent(), nullptr);
    EXPECT_EQ(node->getProtectedChildByTag(3), nullptr);
    EXPECT_EQ(part->getReferenceCount(), held - 1) << "the node let go of it";
    part->release();
}

TEST_F(ProtectedNodeTest, DestroyingTheNodeCleansUpItsProtectedChildren)
{
    // Held by nothing but this test, so the release() below destroys it there and then.
    auto* node = new ProtectedNode();
    node->init();
    Node* part = Node::create();
    part->retain();
    // Taken after the test's own retain and before the node adopts the part; the count must come
    // back to this value when the node is gone.
    const unsigned int unheld = part->getReferenceCount();
    node->addProtectedChild(part);
    // An action left on the part would survive if the destructor only dropped its references, so
    // it shows whether cleanup ran.
    part->runAction(MoveBy::create(1.0f, Vec2(10.0f, 0.0f)));
    ASSERT_EQ(part->getNumberOfRunningActions(), 1);

    node->release();
    EXPECT_EQ(part->getNumberOfRunningActions(), 0) << "its actions were stopped";
    EXPECT_EQ(part->getParent(), nullptr);
    EXPECT_EQ(part->getReferenceCount(), unheld);
    part->release();
}

TEST_F(ProtectedNodeTest, ChildrenThatCannotBeAdoptedAreRefused)
{
    LogCapture logs;
    ProtectedNode* node = ProtectedNode::create();
    Node* elsewhere = Node::create();
    Node* adopted = Node::create();
    elsewhere->addChild(adopted);
    ProtectedNode* outer = ProtectedNode::create();
    // Makes outer the parent of node, so that adopting outer below would close a cycle.
    outer->addProtectedChild(node);

    // The four refusals are a null child, one that has another parent, the node's own parent, and
    // the node itself. Each logs one line, which makes the four counted below.
    node->addProtectedChild(nullptr);
    node->addProtectedChild(adopted, 1);
    node->addProtectedChild(outer, 1, 2);
    node->addProtectedChild(node);
    EXPECT_TRUE(node->getProtectedChildren().empty());
    EXPECT_EQ(adopted->getParent(), elsewhere);
    EXPECT_EQ(LogCapture::lines().size(), 4u);
}

TEST_F(ProtectedNodeTest, CameraMaskReachesProtectedChildrenWhenApplied)
{
    ProtectedNode* node = ProtectedNode::create();
    Node* part = Node::create();
    node->addProtectedChild(part);
    // With false the mask stays on the node and the part keeps its initial 1. With true it is
    // passed on to the protected list, and the part takes 2.
    node->setCameraMask(4, false);
    EXPECT_EQ(part->getCameraMask(), 1);
    node->setCameraMask(2, true);
    EXPECT_EQ(part->getCameraMask(), 2);
}

} // namespace
} // namespace fw::test
