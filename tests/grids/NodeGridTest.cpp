// A grid node draws like a plain node (its target first) until its grid is
// active; then its subtree goes into the grid's texture and comes to the
// screen through the grid's mesh. It hands its children only the
// transform-dirty flag.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "GridsTestSupport.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"

namespace fw::test {
namespace {

using DrawLog = std::vector<std::string>;

// Adds its name to the log when the renderer runs its draw.
template <class Base>
class Logging : public Base {
public:
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override
    {
        _command.init(this->getGlobalZOrder());
        renderer->addCommand(&_command);
    }
    void setLog(const std::string& name, DrawLog* log)
    {
        _command.func = [name, log] { log->push_back(name); };
    }

private:
    CustomCommand _command;
};

template <class T>
T* logging(const std::string& name, DrawLog* log)
{
    auto* node = new (std::nothrow) T();
    node->init();
    node->setLog(name, log);
    node->autorelease();
    return node;
}

// Keeps the flags its parent handed it.
class FlagNode : public Node {
public:
    static FlagNode* create()
    {
        auto* node = new (std::nothrow) FlagNode();
        node->init();
        node->autorelease();
        return node;
    }
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override
    {
        seen = parentFlags;
        Node::visit(renderer, parentTransform, parentFlags);
    }
    uint32_t seen = 0xFFFFFFFFu;
};

class NodeGridTest : public GridSceneTest {};

TEST_F(NodeGridTest, WithoutAnActiveGridTheTargetComesFirstThenThePlainOrder)
{
    for (const char* state : {"no grid", "inactive grid"}) {
        SCOPED_TRACE(state);
        DrawLog log;
        auto* node = logging<Logging<NodeGrid>>("node", &log);
        node->setTarget(logging<Logging<Node>>("target", &log));
        node->addChild(logging<Logging<Node>>("plus", &log), 1);
        node->addChild(logging<Logging<Node>>("minus", &log), -1);
        if (std::string(state) == "inactive grid") {
            node->setGrid(Grid3D::create(Size(2, 2)));
        }
        scene->addChild(node);
        frames();
        EXPECT_EQ(log, (DrawLog{"target", "minus", "node", "plus"}));
        node->removeFromParent();
    }
}

TEST_F(NodeGridTest, AnActiveGridShowsTheSubtreeThroughItsMesh)
{
    NodeGrid* node = addGridNode();
    node->addChild(rect(0, 0, 32, 64, kRedF));
    node->addChild(rect(32, 0, 64, 64, kGreenF));
    Grid3D* grid = Grid3D::create(Size(1, 1));
    node->setGrid(grid);
    grid->setActive(true);
    frames();
    // The mesh as laid out shows the picture as it is.
    EXPECT_EQ(at(10, 30), kRed);
    EXPECT_EQ(at(50, 30), kGreen);

    // The right edge pulled to the middle squeezes the picture into the
    // left half.
    grid->setVertex(Vec2(1, 0), Vec3(32, 0, 0));
    grid->setVertex(Vec2(1, 1), Vec3(32, 64, 0));
    frames();
    EXPECT_EQ(at(8, 30), kRed);
    EXPECT_EQ(at(24, 30), kGreen);
    EXPECT_EQ(at(50, 30), kBlack);

    // Switched off, the children draw directly again.
    grid->setActive(false);
    frames();
    EXPECT_EQ(at(50, 30), kGreen);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(frameBuffer));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(NodeGridTest, ChildrenReceiveOnlyTheTransformDirtyFlag)
{
    Renderer* renderer = director->getRenderer();
    struct Case {
        const char* name;
        uint32_t parentFlags;
        bool moved;
        uint32_t expected;
    };
    const Case cases[] = {
        {"still, content size changed above", Node::FLAGS_CONTENT_SIZE_DIRTY, false, 0},
        {"parent moved and resized", Node::FLAGS_DIRTY_MASK, false, Node::FLAGS_TRANSFORM_DIRTY},
        {"grid node moved", 0, true, Node::FLAGS_TRANSFORM_DIRTY},
        {"grid node moved, content size changed above", Node::FLAGS_CONTENT_SIZE_DIRTY, true,
         Node::FLAGS_TRANSFORM_DIRTY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeGrid* node = NodeGrid::create();
        FlagNode* child = FlagNode::create();
        node->addChild(child);
        node->visit(renderer, Mat4::IDENTITY, 0); // settles the first visit's dirt
        if (c.moved) {
            node->setPosition(Vec2(3, 4));
        }
        node->visit(renderer, Mat4::IDENTITY, c.parentFlags);
        EXPECT_EQ(child->seen, c.expected);
        renderer->clean();
    }
}

TEST_F(NodeGridTest, SettingTheHeldTargetOrGridAgainKeepsItAlive)
{
    NodeGrid* node = addGridNode();
    Node* target = keep(Node::create());
    GridBase* grid = keep(Grid3D::create(Size(2, 2)));
    for (int i = 0; i < 2; ++i) {
        node->setTarget(target);
        node->setGrid(grid);
    }
    frames(); // the autorelease pool empties
    EXPECT_EQ(target->getReferenceCount(), 2u);
    EXPECT_EQ(grid->getReferenceCount(), 2u);
    node->setTarget(nullptr);
    node->setGrid(nullptr);
    EXPECT_EQ(target->getReferenceCount(), 1u);
    EXPECT_EQ(grid->getReferenceCount(), 1u);
}

TEST_F(NodeGridTest, ATargetThatLeadsBackIsNotVisitedAgain)
{
    NodeGrid* outer = addGridNode();
    NodeGrid* inner = NodeGrid::create();
    outer->addChild(inner);
    inner->addChild(rect(0, 0, 64, 64, kGreenF));
    inner->setTarget(outer);
    outer->setTarget(outer);
    frames();
    EXPECT_EQ(at(30, 30), kGreen);
    // The cycles hold references: break them.
    inner->setTarget(nullptr);
    outer->setTarget(nullptr);
}

} // namespace
} // namespace fw::test
