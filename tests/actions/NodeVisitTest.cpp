// Visiting: draw order around the children, invisible subtrees, camera masks,
// and matrices refreshed only when something moved.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "2d/Camera.h"
#include "2d/Node.h"
#include "2d/core/Director.h"
#include "ActionsTestSupport.h"

namespace fw::test {
namespace {

// Records its draws and counts how often its local matrix is asked for.
class Drawn : public Node {
public:
    // A null log is allowed: the node then records no name but still keeps its last draw's matrix
    // and flags. A log that is given must outlive the visits.
    static Drawn* create(const std::string& id, Log* log)
    {
        auto* n = new (std::nothrow) Drawn();
        n->init();
        n->_id = id;
        n->_log = log;
        n->autorelease();
        return n;
    }
    using Node::draw;
    void draw(Renderer*, const Mat4& transform, uint32_t flags) override
    {
        if (_log) {
            _log->push_back(_id);
        }
        lastTransform = transform;
        lastFlags = flags;
        // Copied during the draw because the visit takes the matrix off the stack again before a
        // test can look.
        stackTopWhileDrawing = Director::getInstance()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    }
    // Counting here shows when a visit really rebuilds a local matrix. Calls made by a test count
    // as well, so counters are reset or compared with that in mind.
    const Mat4& getNodeToParentTransform() const override
    {
        ++localMatrixReads;
        return Node::getNodeToParentTransform();
    }
    Mat4 lastTransform;
    uint32_t lastFlags = 0;
    Mat4 stackTopWhileDrawing;
    // Mutable because the getter that raises it is const.
    mutable int localMatrixReads = 0;

private:
    std::string _id;
    Log* _log = nullptr;
};

// The tests compare matrices with ==. That works for these because they use small whole offsets,
// whose sums are exact in floating point.
Mat4 translation(float x, float y)
{
    Mat4 m;
    Mat4::createTranslation(x, y, 0.0f, &m);
    return m;
}

class NodeVisitTest : public ActionsTest {
protected:
    void TearDown() override
    {
        // The visiting camera is static and would carry over into the next test. Clearing it here
        // also covers a test that a failed ASSERT ends while its camera is set.
        Camera::setVisitingCamera(nullptr);
        ActionsTest::TearDown();
    }
};

TEST_F(NodeVisitTest, NegativeZChildrenDrawBeforeTheParent)
{
    Log log;
    Drawn* parent = Drawn::create("P", &log);
    // The children are added out of z order on purpose, so the visit has to sort them. Those below
    // 0 draw first, then the parent, then 0 and up.
    parent->addChild(Drawn::create("0", &log), 0);
    parent->addChild(Drawn::create("-1", &log), -1);
    parent->addChild(Drawn::create("1", &log), 1);
    parent->addChild(Drawn::create("-2", &log), -2);
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(log, (Log{"-2", "-1", "P", "0", "1"}));
}

TEST_F(NodeVisitTest, AnInvisibleParentHidesAndFreezesItsSubtree)
{
    Log log;
    Drawn* parent = Drawn::create("P", &log);
    Drawn* child = Drawn::create("C", &log);
    parent->addChild(child);
    child->setPosition(5, 5);
    parent->setVisible(false);
    // Even with the dirty flag passed in, a hidden parent stops the visit before its child, whose
    // matrix stays the identity it was made with.
    parent->visit(nullptr, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(child->getModelViewTransform(), Mat4::IDENTITY) << "not refreshed";
    EXPECT_EQ(child->localMatrixReads, 0);

    parent->setVisible(true);
    // No flag comes in this time, yet the child ends at (5, 5): its move stayed pending through
    // the hidden visit.
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(log, (Log{"P", "C"}));
    EXPECT_EQ(child->getModelViewTransform(), translation(5, 5));
}

TEST_F(NodeVisitTest, CameraMaskSkipsTheNodeButNotItsChildren)
{
    Log log;
    Drawn* parent = Drawn::create("P", &log);
    Drawn* masked = Drawn::create("N", &log);
    Drawn* child = Drawn::create("C", &log);
    parent->addChild(masked);
    masked->addChild(child);
    masked->setPosition(10, 0);
    child->setPosition(1, 0);
    // A first visit without a camera settles the matrices: 10 + 1 puts the child at 11.
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    ASSERT_EQ(child->getModelViewTransform(), translation(11, 0));

    // The mask does not match the default camera, so N is skipped. The false keeps the mask from
    // being passed on to the child, which is why C still draws.
    masked->setCameraMask(2, false);
    masked->setPosition(20, 0);
    // Everything applied would put the child at 100 + 20 + 1 = 121. Under the camera N is passed
    // over and keeps 10, so the child comes out at 10 + 1 = 11 in spite of both moves.
    parent->setPosition(100, 0);
    Camera* camera = Camera::createOrthographic(480, 320, 1, 1000);
    camera->setCameraFlag(CameraFlag::DEFAULT);
    Camera::setVisitingCamera(camera);
    log.clear();
    parent->visit(nullptr, Mat4::IDENTITY, 0);

    EXPECT_EQ(log, (Log{"P", "C"}));
    EXPECT_EQ(masked->getModelViewTransform(), translation(10, 0)) << "kept its old matrix";
    // The child builds on the matrix its parent passed on, the stale one,
    // with the flags it received.
    EXPECT_EQ(child->getModelViewTransform(), translation(11, 0));
    // The child's matrix has the same value as before, but it was rebuilt: the parent's move sends
    // the dirty flag down through the skipped node.
    EXPECT_EQ(child->lastFlags & Node::FLAGS_TRANSFORM_DIRTY, Node::FLAGS_TRANSFORM_DIRTY);

    Camera::setVisitingCamera(nullptr);
    log.clear();
    // Without a camera N is visited again. Its own move is still pending, so it is rebuilt on the
    // parent's current matrix and the child reaches 121.
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(log, (Log{"P", "N", "C"}));
    EXPECT_EQ(child->getModelViewTransform(), translation(121, 0)) << "the pending move is applied later";
}

TEST_F(NodeVisitTest, AnUnchangedTreeRecomputesNoMatrix)
{
    Drawn* root = Drawn::create("root", nullptr);
    Drawn* a = Drawn::create("a", nullptr);
    Drawn* b = Drawn::create("b", nullptr);
    Drawn* leaf = Drawn::create("leaf", nullptr);
    root->addChild(a);
    root->addChild(b);
    a->addChild(leaf);
    Drawn* all[] = {root, a, b, leaf};

    // The first visit has to build every matrix, so its reads are thrown away and the counters
    // start from the second one.
    root->visit(nullptr, Mat4::IDENTITY, 0);
    for (Drawn* d : all) {
        d->localMatrixReads = 0;
    }
    root->visit(nullptr, Mat4::IDENTITY, 0);
    for (Drawn* d : all) {
        EXPECT_EQ(d->localMatrixReads, 0) << "second frame";
        EXPECT_EQ(d->lastFlags, 0u);
    }

    // Just one node moves. Its matrix and its child's are rebuilt once each, while the root above
    // it and b beside it are left alone.
    a->setPosition(3, 4);
    root->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(root->localMatrixReads, 0);
    EXPECT_EQ(b->localMatrixReads, 0);
    EXPECT_EQ(a->localMatrixReads, 1);
    EXPECT_EQ(leaf->localMatrixReads, 1) << "the moved node's subtree follows";
    EXPECT_EQ(leaf->getModelViewTransform(), translation(3, 4));

    // A content-size change reaches the children as flag 2.
    root->setContentSize(Size(10, 10));
    root->visit(nullptr, Mat4::IDENTITY, 0);
    // The leaf is two levels below the root, so the flag must be passed on by a, whose own size
    // did not change.
    EXPECT_EQ(leaf->lastFlags & Node::FLAGS_CONTENT_SIZE_DIRTY, Node::FLAGS_CONTENT_SIZE_DIRTY);
}

TEST_F(NodeVisitTest, VisitWithoutArgumentsUsesTheDirectorsStack)
{
    Drawn* node = Drawn::create("n", nullptr);
    node->setPosition(7, 8);
    // Pushing first keeps the matrix that was on top, since loadMatrix overwrites the top entry.
    // The matching pop comes after the checks.
    director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, translation(100, 0));
    node->visit();
    // The stack's top serves as the parent's matrix: 100 + 7 = 107 across, 0 + 8 = 8 up.
    EXPECT_EQ(node->getModelViewTransform(), translation(107, 8));
    EXPECT_EQ(node->stackTopWhileDrawing, translation(107, 8)) << "loaded while drawing";
    EXPECT_EQ(node->lastFlags & Node::FLAGS_TRANSFORM_DIRTY, Node::FLAGS_TRANSFORM_DIRTY);
    EXPECT_EQ(director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), translation(100, 0)) << "popped";
    director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);

    // Reset so that the next check sees the flags of the direct draw and not those left by the
    // visit. That draw uses the node's current model-view and reports the transform as dirty.
    node->lastFlags = 0;
    node->draw();
    EXPECT_EQ(node->lastFlags, static_cast<uint32_t>(Node::FLAGS_TRANSFORM_DIRTY));
    EXPECT_EQ(node->lastTransform, translation(107, 8));
}

// A visit that builds a moved node's local matrix itself gives the same
// model-view as the node's own getNodeToParentTransform would, for every
// kind of placement; a class with its own local matrix still has it used.
TEST_F(NodeVisitTest, AMovedNodesModelViewIsItsParentsTimesItsLocalMatrix)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the row lambdas capture nothing.
        void (*place)(Node*);
    };
    const Case cases[] = {
        {"moved", [](Node* n) { n->setPosition(3.5f, -7.25f); }},
        {"turned", [](Node* n) { n->setRotation(30.0f); }},
        {"skewed rotation", [](Node* n) { n->setRotationSkewX(15.0f); }},
        {"turned in 3D", [](Node* n) { n->setRotation3D(Vec3(10.0f, 20.0f, 30.0f)); }},
        {"scaled and mirrored", [](Node* n) { n->setScale(2.0f, -1.0f); }},
        {"skewed", [](Node* n) { n->setSkewX(10.0f); }},
        {"anchored",
         [](Node* n) {
             n->setContentSize(Size(40.0f, 20.0f));
             n->setAnchorPoint(Vec2(0.5f, 0.25f));
         }},
        {"anchor ignored", [](Node* n) { n->setIgnoreAnchorPointForPosition(true); }},
        {"lifted", [](Node* n) { n->setPositionZ(4.0f); }},
    };
    Node* parent = Node::create();
    parent->setPosition(100.0f, 50.0f);
    // The parent is turned as well as moved, so the product depends on its order and a swapped
    // multiplication would show.
    parent->setRotation(-12.0f);
    Node* node = Node::create();
    parent->addChild(node);
    for (const Case& c : cases) {
        // Nothing is reset between rows: each placement adds to those before it, so the last row
        // is lifted, turned, skewed, scaled and anchored all at once.
        c.place(node);
        // A step of one in x marks the node as moved in each row, so the visit has a local matrix
        // to build.
        node->setPosition(node->getPositionX() + 1.0f, node->getPositionY());
        parent->visit(nullptr, Mat4::IDENTITY, 0);
        EXPECT_EQ(node->getModelViewTransform(), parent->getModelViewTransform() * node->getNodeToParentTransform())
            << c.name;
    }

    // Its own matrix, whatever its placement says.
    Drawn* own = Drawn::create("own", nullptr);
    own->setPosition(9.0f, 9.0f);
    parent->addChild(own);
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    // At least one read proves that the visit asked the override. The comparison below reads it
    // again, so an exact count after that would mean little.
    EXPECT_GE(own->localMatrixReads, 1);
    EXPECT_EQ(own->getModelViewTransform(), parent->getModelViewTransform() * own->getNodeToParentTransform());
}

// Runs a function while it draws.
class DrawHook : public Node {
public:
    static DrawHook* create(std::function<void()> hook)
    {
        auto* n = new (std::nothrow) DrawHook();
        n->init();
        n->_hook = std::move(hook);
        n->autorelease();
        return n;
    }
    // The hook is called without a check, so it must not be empty. Hooks here capture locals by
    // reference, and the visit must run while those are alive.
    void draw(Renderer*, const Mat4&, uint32_t) override { _hook(); }

private:
    std::function<void()> _hook;
};

// The visits of nodes that draw nothing of their own leave the stack alone;
// a draw that reads or changes it still finds every visited ancestor's
// matrix in its place, and the stack is as before once the visit is over.
TEST_F(NodeVisitTest, ADrawFindsTheAncestorsMatricesOnTheStack)
{
    // Returns a copy of the top matrix, so a stored value does not change when the stack does.
    const auto stackTop = [this] { return director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW); };
    const auto depth = [this] { return director->getMatrixStackDepth(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW); };
    const size_t before = depth();
    const Mat4 outside = stackTop();

    Node* root = Node::create();
    root->setPosition(10, 0);
    Node* middle = Node::create();
    middle->setPosition(0, 5);
    std::vector<Mat4> seen;
    std::vector<size_t> depths;
    // Seen from the leaf, the stack holds one matrix each for root, middle and leaf, hence the
    // depth of before + 3. The positions add up to (10 + 0 + 2, 0 + 5 + 0) = (12, 5).
    DrawHook* leaf = DrawHook::create([&] {
        depths.push_back(depth());
        seen.push_back(stackTop());
        // The push duplicates the top, so the multiplication changes the copy, (13, 6), and the
        // pop brings the leaf's own matrix back.
        director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        director->multiplyMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, translation(1, 1));
        seen.push_back(stackTop());
        director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        // Its own matrix off, the middle node's is on top; put it back.
        const Mat4 own = stackTop();
        director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        seen.push_back(stackTop());
        // The depth and the top must be restored before the draw returns, because the visits
        // around it go on using the same stack.
        director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, own);
        depths.push_back(depth());
    });
    leaf->setPosition(2, 0);
    // Drawn after the leaf, it must find (10 + 0, 5 + 3) = (10, 8), untouched by what the leaf's
    // hook did to the stack.
    Node* sibling = DrawHook::create([&] { seen.push_back(stackTop()); });
    sibling->setPosition(0, 3);
    root->addChild(middle);
    middle->addChild(leaf);
    middle->addChild(sibling);

    root->visit(nullptr, Mat4::IDENTITY, 0);

    // Three entries come from the leaf and one from the sibling. A wrong count ends the test
    // before the entries are indexed.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], translation(12, 5)) << "the leaf's own matrix";
    EXPECT_EQ(seen[1], translation(13, 6)) << "pushed and multiplied";
    EXPECT_EQ(seen[2], translation(10, 5)) << "the middle node's, under the leaf's";
    EXPECT_EQ(seen[3], translation(10, 8)) << "the sibling's own";
    EXPECT_EQ(depths, (std::vector<size_t>{before + 3, before + 3}));
    EXPECT_EQ(depth(), before);
    EXPECT_EQ(stackTop(), outside);
}

} // namespace
} // namespace fw::test
