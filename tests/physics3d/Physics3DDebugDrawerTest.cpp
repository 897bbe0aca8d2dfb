// The world's debug lines on real GL: how the vertex array grows, the
// segments the physics library's calls become, one draw per frame (also of
// no lines), and the lines on screen, with and without vertex-array objects.
#include "physics3d/Physics3DDebugDrawer.h"
#include "Physics3DTestSupport.h"
#include "RenderTestSupport.h"

namespace fw::test {
namespace {

// Exercises the debug drawer both alone, fed with lines by hand, and through a world whose
// debugDraw fills it and queues its command on a renderer. The pixels and draw statistics come
// only once render() runs that command, so the tests read vertex counts and the queue before it,
// and statistics or screen pixels after it. The parameterised suite at the end reuses the same
// fixture to check real pixels over two frames.
class Physics3DDebugDrawerTest : public RenderTest {
protected:
    // The pool is drained before the base teardown, so worlds and bodies left in it by a test are
    // released while the render fixture is still up.
    void TearDown() override
    {
        PoolManager::getInstance()->getCurrentPool()->clear();
        RenderTest::TearDown();
    }
};

TEST_F(Physics3DDebugDrawerTest, NewDrawerHasRoomForLinesAndTheDefaultMode)
{
    Physics3DDebugDrawer drawer;
    EXPECT_EQ(drawer.getDebugMode(), 0x1801);
    EXPECT_EQ(drawer.getCapacity(), 512);
    EXPECT_EQ(drawer.getVertexCount(), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A segment takes two vertices, so 256 segments fill the first 512 places exactly without growing.
// The next 44 make 600 and double the array to 1024, 212 more fill that to the last place, and one
// more needs 1026 and brings 2048.
TEST_F(Physics3DDebugDrawerTest, ArrayGrowsByAtLeastItsSizeAndClearingKeepsIt)
{
    Physics3DDebugDrawer drawer;
    struct Case {
        int segments;
        int capacity;
    };
    // Cumulative: each row adds its segments to those before.
    const Case cases[] = {{256, 512}, {44, 1024}, {212, 1024}, {1, 2048}};
    int total = 0;
    for (const Case& c : cases) {
        for (int i = 0; i < c.segments; ++i) {
            drawer.drawLine(btVector3(0, 0, 0), btVector3(1, static_cast<float>(i), 0), btVector3(1, 0, 0));
        }
        total += c.segments;
        EXPECT_EQ(drawer.getVertexCount(), total * 2);
        EXPECT_EQ(drawer.getCapacity(), c.capacity);
    }
    drawer.clearLines();
    EXPECT_EQ(drawer.getVertexCount(), 0);
    EXPECT_EQ(drawer.getCapacity(), 2048);
}

// The far end is the point plus the normal times the distance: (0, 0, 0) + (0, 1, 0) * 0.5 = (0,
// 0.5, 0). The colour has three parts, so the drawer supplies alpha 1 itself.
TEST_F(Physics3DDebugDrawerTest, ContactPointBecomesTheSegmentAlongItsNormal)
{
    Physics3DDebugDrawer drawer;
    drawer.drawContactPoint(btVector3(0, 0, 0), btVector3(0, 1, 0), 0.5f, 7, btVector3(0.25f, 0.5f, 0.75f));
    ASSERT_EQ(drawer.getVertexCount(), 2);
    const Physics3DDebugDrawer::Vertex* v = drawer.getVertices();
    const Vec3 ends[2] = {Vec3(0, 0, 0), Vec3(0, 0.5f, 0)};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        expectVec3Near(Vec3(v[i].x, v[i].y, v[i].z), ends[i]);
        EXPECT_FLOAT_EQ(v[i].r, 0.25f);
        EXPECT_FLOAT_EQ(v[i].g, 0.5f);
        EXPECT_FLOAT_EQ(v[i].b, 0.75f);
        EXPECT_FLOAT_EQ(v[i].a, 1.0f);
    }
}

TEST_F(Physics3DDebugDrawerTest, EmptyFrameQueuesOneCommandThatDrawsNoVertices)
{
    Renderer* r = makeRenderer();
    Physics3DWorldDes des;
    des.isDebugDrawEnabled = true;
    Physics3DWorld* world = Physics3DWorld::create(&des);
    ASSERT_TRUE(world->isDebugDrawEnabled());
    world->debugDraw(r);
    const auto& queued = r->getRenderQueue(0).getSubQueue(RenderQueue::GLOBALZ_ZERO);
    // This has to stop the test on failure, because the lines after it index the first entry.
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0], &world->getDebugDrawer()->getCommand());
    EXPECT_EQ(queued[0]->getGlobalOrder(), 0.0f);
    EXPECT_FALSE(queued[0]->is3D());
    // Zeroed so that the counts cover this one render. One batch with no vertices shows that the
    // command ran and was not skipped for being empty.
    r->clearDrawStats();
    r->render();
    EXPECT_EQ(r->getDrawnBatches(), 1u);
    EXPECT_EQ(r->getDrawnVertices(), 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Physics3DDebugDrawerTest, EachFrameDrawsTheWorldAgainInTheSameMemory)
{
    Renderer* r = makeRenderer();
    Physics3DWorldDes des;
    des.isDebugDrawEnabled = true;
    Physics3DWorld* world = Physics3DWorld::create(&des);
    world->addPhysics3DObject(boxBody(0, Vec3::ZERO));
    world->stepSimulate(1.0f / 60);
    world->debugDraw(r);
    Physics3DDebugDrawer* drawer = world->getDebugDrawer();
    // A box's wireframe: twelve edges.
    EXPECT_EQ(drawer->getVertexCount(), 24);
    r->clearDrawStats();
    r->render();
    EXPECT_EQ(r->getDrawnVertices(), 24u);

    // The count stays at 24 and does not reach 48, so debugDraw drops the previous frame's lines
    // before it gathers new ones.
    world->debugDraw(r);
    EXPECT_EQ(drawer->getVertexCount(), 24);
    EXPECT_EQ(drawer->getCapacity(), 512);
    // The queue holds a pointer to the drawer's own command, so the second frame is rendered while
    // the world still exists.
    r->render();
}

TEST_F(Physics3DDebugDrawerTest, EnablingAgainReusesTheDrawer)
{
    Physics3DWorld* world = Physics3DWorld::create(nullptr);
    world->setDebugDrawEnable(true);
    Physics3DDebugDrawer* first = world->getDebugDrawer();
    // Without this check, two null pointers would satisfy the comparisons further down.
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(world->isDebugDrawEnabled());
    world->setDebugDrawEnable(false);
    EXPECT_FALSE(world->isDebugDrawEnabled());
    EXPECT_EQ(world->getDebugDrawer(), first);
    world->setDebugDrawEnable(true);
    EXPECT_EQ(world->getDebugDrawer(), first);
    EXPECT_EQ(world->getBulletWorld()->getDebugDrawer(), first);
}

// The parameter says whether the test body gathers the GPU information and then insists on
// vertex-array objects; the false case does neither.
class Physics3DDebugLinesPixelTest : public Physics3DDebugDrawerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(Physics3DDebugLinesPixelTest, LinesAreDrawnInWorldCoordinatesWithDepthTestingAfterwardsOff)
{
    if (GetParam()) {
        gatherGPUInfo();
        if (!GL::vertexArrayObjectsAvailable()) {
            GTEST_SKIP() << "No vertex-array objects on this GL";
        }
    }
    Renderer* r = makeRenderer();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Physics3DDebugDrawer drawer;
    // The director's projection is the identity: the window spans -1 to 1.
    // Row 8 of 16 has its centre at 0.0625.
    drawer.drawLine(btVector3(-1, 0.0625f, 0), btVector3(1, 0.0625f, 0), btVector3(1, 0, 0));
    drawer.draw(r);
    r->render();
    EXPECT_EQ(GLTestContext::pixel(8, 8), (std::array<int, 4>{255, 0, 0, 255}));
    // Row 3 is black here and green in the second frame, which makes it the control for both.
    EXPECT_EQ(GLTestContext::pixel(8, 3), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    // GL's own flag and the state block's record of it are checked separately, as a mismatch would
    // mislead later state changes.
    EXPECT_FALSE(RenderState::StateBlock::getDefault()->isDepthTest());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // A second frame with new lines uploads them.
    drawer.clearLines();
    // Row 3 has its centre at 3.5 / 16 * 2 - 1 = -0.5625. Row 8 must then be black again, which
    // shows that the first line is gone from the uploaded vertices.
    drawer.drawLine(btVector3(-1, -0.5625f, 0), btVector3(1, -0.5625f, 0), btVector3(0, 1, 0));
    glClear(GL_COLOR_BUFFER_BIT);
    drawer.draw(r);
    r->render();
    EXPECT_EQ(GLTestContext::pixel(8, 3), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(GLTestContext::pixel(8, 8), (std::array<int, 4>{0, 0, 0, 255}));
}

INSTANTIATE_TEST_SUITE_P(VAO, Physics3DDebugLinesPixelTest, ::testing::Bool(), vaoCaseName);

} // namespace
} // namespace fw::test
