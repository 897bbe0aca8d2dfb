// Debug drawing: a draw node in the running scene, filled from the space on
// every frame that steps, gone again with the mask cleared (real GL).
#include "2d/DrawNode.h"
#include "HeadlessGL.h"
#include "HeadlessGLView.h"
#include "PhysicsTestSupport.h"

namespace fw::test {
namespace {

class PhysicsDebugDrawTest : public PhysicsTest {
protected:
    void SetUp() override
    {
        if (!gl.open(64, 64)) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << gl.why << ")";
        }
        PhysicsTest::SetUp();
        auto* view = new HeadlessGLView();
        view->setFrameSize(64, 64);
        director->setOpenGLView(view);
        view->release();
    }

    int drawNodes() const
    {
        int count = 0;
        for (Node* child : scene->getChildren()) {
            count += dynamic_cast<DrawNode*>(child) ? 1 : 0;
        }
        return count;
    }

    HeadlessGL gl;
};

TEST_F(PhysicsDebugDrawTest, TheMaskBringsAndTakesTheDrawNode)
{
    director->runWithScene(scene);
    director->mainLoop();
    ASSERT_EQ(director->getRunningScene(), scene);
    drop();
    world->setAutoStep(false);
    world->setDebugDrawMask(PhysicsWorld::DEBUGDRAW_ALL);

    world->update(0, false);
    EXPECT_EQ(drawNodes(), 0);
    world->step(1.0f / 60.0f);
    EXPECT_EQ(drawNodes(), 1);
    world->step(1.0f / 60.0f);
    EXPECT_EQ(drawNodes(), 1);
    // The frame draws with it.
    director->mainLoop();

    world->setDebugDrawMask(PhysicsWorld::DEBUGDRAW_NONE);
    EXPECT_EQ(drawNodes(), 0);
}

} // namespace
} // namespace fw::test
