// The debug recorder as Recast's routines drive it, what the mesh records
// for its obstacles, agents and connections, and the playback on real GL:
// lines and triangles drawn from one buffer, points never.
#include <gtest/gtest.h>

#include <DebugDraw.h>

#include <numeric>

#include "2d/core/Director.h"
#include "DirectorFixture.h"
#include "GLCallRecorder.h"
#include "HeadlessGL.h"
#include "HeadlessGLView.h"
#include "NavMeshTestSupport.h"
#include "renderer/Renderer.h"

namespace fw::test {
namespace {

// Each case drives a fresh recorder and compares the vertex count and the primitive types in
// order. The cases cover the call orders the recorder must tolerate, and afterwards no primitive
// may be left open.
TEST(NavMeshDebugRecorder, RecordsOnlyBetweenBeginAndEnd)
{
    struct Case {
        const char* name;
        std::function<void(NavMeshDebugDraw&)> record;
        size_t vertices;
        std::vector<GLenum> primitives;
    };
    const unsigned int white = duRGBA(255, 255, 255, 255);
    const Case cases[] = {
        {"a vertex before begin is dropped",
         [&](NavMeshDebugDraw& d) {
             d.vertex(1, 2, 3, white);
             d.begin(DU_DRAW_LINES);
             d.vertex(1, 2, 3, white);
             d.end();
         },
         1,
         {GL_LINES}},
        {"a second begin is ignored",
         [&](NavMeshDebugDraw& d) {
             // The first begin decides: the triangles request neither changes the type nor starts
             // a new primitive, so both vertices end up in one lines primitive.
             d.begin(DU_DRAW_LINES, 3.0f);
             d.vertex(0, 0, 0, white);
             d.begin(DU_DRAW_TRIS);
             d.vertex(1, 0, 0, white);
             d.end();
         },
         2,
         {GL_LINES}},
        {"quads are recorded as points",
         [&](NavMeshDebugDraw& d) {
             // OpenGL ES has no quads, so they are stored as points, and since playback skips
             // points they leave nothing on screen.
             d.begin(DU_DRAW_QUADS);
             for (int i = 0; i < 4; ++i) {
                 d.vertex(static_cast<float>(i), 0, 0, white);
             }
             d.end();
         },
         4,
         {GL_POINTS}},
        {"textured vertices are dropped",
         [&](NavMeshDebugDraw& d) {
             const float pos[3] = {1, 2, 3};
             const float uv[2] = {0, 1};
             // Both textured overloads drop their vertex, but begin and end still leave a
             // triangles primitive of zero length. Playback has to tolerate such an empty range.
             d.begin(DU_DRAW_TRIS);
             d.vertex(pos, white, uv);
             d.vertex(1, 2, 3, white, 0, 1);
             d.end();
         },
         0,
         {GL_TRIANGLES}},
        {"an end without begin adds nothing", [&](NavMeshDebugDraw& d) { d.end(); }, 0, {}},
    };
    for (const Case& c : cases) {
        NavMeshDebugDraw recorder;
        c.record(recorder);
        EXPECT_EQ(recorder.getVertices().size(), c.vertices) << c.name;
        std::vector<GLenum> types;
        for (const auto& p : recorder.getPrimitives()) {
            types.push_back(p.type);
        }
        EXPECT_EQ(types, c.primitives) << c.name;
        EXPECT_FALSE(recorder.isPrimitiveOpen()) << c.name;
    }
}

TEST(NavMeshDebugRecorder, KeepsColoursDepthMasksAndSizes)
{
    NavMeshDebugDraw recorder;
    // The depth mask is a current state that begin copies into the primitive. Turning it back on
    // before end must not alter the primitive already open.
    recorder.depthMask(false);
    recorder.begin(DU_DRAW_LINES, 2.5f);
    const float pos[3] = {4, 5, 6};
    recorder.vertex(pos, duRGBA(255, 0, 51, 128));
    recorder.vertex(7, 8, 9, duRGBA(0, 255, 0, 255));
    recorder.depthMask(true);
    recorder.end();
    ASSERT_EQ(recorder.getPrimitives().size(), 1u);
    const auto& p = recorder.getPrimitives()[0];
    EXPECT_FALSE(p.depthMask);
    EXPECT_EQ(p.size, 2.5f);
    EXPECT_EQ(p.start, 0u);
    // The end is exclusive: two vertices give the range 0 to 2, and its difference is the vertex
    // count.
    EXPECT_EQ(p.end, 2u);
    const auto& v = recorder.getVertices()[0];
    EXPECT_EQ(v.position, Vec3(4, 5, 6));
    EXPECT_FLOAT_EQ(v.color.r, 1.0f);
    EXPECT_FLOAT_EQ(v.color.g, 0.0f);
    // Colour bytes are divided by 255, so 51 becomes 0.2.
    EXPECT_FLOAT_EQ(v.color.b, 0.2f);
    EXPECT_NEAR(v.color.a, 128.0f / 255.0f, 1e-6f);
    recorder.reset();
    EXPECT_TRUE(recorder.getVertices().empty());
    EXPECT_TRUE(recorder.getPrimitives().empty());
}

// With 16-bit indices the second primitive would start at 70000 - 65536 = 4464 and draw the wrong
// vertices.
TEST(NavMeshDebugRecorder, IndicesPastSixteenBitsDoNotWrap)
{
    NavMeshDebugDraw recorder;
    recorder.begin(DU_DRAW_POINTS);
    for (int i = 0; i < 70000; ++i) {
        recorder.vertex(0, 0, 0, 0);
    }
    recorder.end();
    recorder.begin(DU_DRAW_LINES);
    recorder.vertex(0, 0, 0, 0);
    recorder.vertex(1, 0, 0, 0);
    recorder.end();
    EXPECT_EQ(recorder.getPrimitives()[1].start, 70000u);
    EXPECT_EQ(recorder.getPrimitives()[1].end, 70002u);
}

// Adds a real GL context and a director with a 64 x 64 view to the mesh fixture. The context must
// be open before the director is created, because the renderer needs GL.
class NavMeshDebugDrawTest : public NavMeshTest {
protected:
    void SetUp() override
    {
        // A test without GL may have left a director whose program cache was
        // filled with no context current: start from a fresh one.
        purgeDirector();
        // The skip returns from SetUp at once, so the base fixture is not set up and director
        // stays null. TearDown still runs after a skip and has to allow for both.
        if (!gl.open(64, 64)) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << gl.why << ")";
        }
        NavMeshTest::SetUp();
        director = Director::getInstance();
        auto* view = new HeadlessGLView();
        view->setFrameSize(64, 64);
        director->setOpenGLView(view);
        // The director holds its own reference to the view, so the one from new is given up here.
        view->release();
        renderer = director->getRenderer();
    }
    void TearDown() override
    {
        // The mesh goes first, while the director and the GL context still exist; gl is a member
        // and closes after TearDown.
        NavMeshTest::TearDown();
        if (director) {
            purgeDirector();
        }
    }

    // A mesh with a connection, an obstacle and an agent on its way.
    void populate()
    {
        // The floor is rebuilt because the connection has to be given when the mesh is loaded. The
        // few frames at the end let the obstacle be cut out and set the agent moving.
        FW_SAFE_RELEASE_NULL(mesh);
        mesh = meshFrom(floorSet(), connectionRow(2, 0, 2, 6, 0, 2, 0.5f, 1, 0, 1));
        ASSERT_NE(mesh, nullptr);
        mesh->retain();
        mesh->addNavMeshObstacle(obstacleAt(Vec3(9.6f, 0, 9.6f), 1.5f));
        NavMeshAgent* agent = agentAt(Vec3(2, 0, 9.6f));
        mesh->addNavMeshAgent(agent);
        agent->move(Vec3(17, 0, 9.6f));
        run(5);
    }

    HeadlessGL gl;
    Director* director = nullptr;
    Renderer* renderer = nullptr;
};

TEST_F(NavMeshDebugDrawTest, WithDebugOffNothingIsRecordedOrQueued)
{
    populate();
    mesh->debugDraw(renderer);
    // The scene is populated, so an empty recorder shows that the switch was off and not that
    // there was nothing to draw.
    EXPECT_TRUE(mesh->getDebugDraw().getVertices().empty());
    const auto& queue = renderer->getRenderQueue(0);
    EXPECT_EQ(queue.getSubQueueSize(RenderQueue::TRANSPARENT_3D), 0u);
    renderer->clean();
}

TEST_F(NavMeshDebugDrawTest, TheMeshRecordsObstaclesWithDepthWritesThenItsPolygonsWithout)
{
    populate();
    mesh->setDebugDrawEnable(true);
    mesh->debugDraw(renderer);
    const auto& prims = mesh->getDebugDraw().getPrimitives();
    // At least four primitives are needed for the first three and the last to be different ones.
    // The assert also keeps the indexing below in range.
    ASSERT_GE(prims.size(), 4u);
    // The obstacle first: a filled and a wire cylinder with depth writes.
    EXPECT_EQ(prims[0].type, GLenum(GL_TRIANGLES));
    EXPECT_TRUE(prims[0].depthMask);
    EXPECT_EQ(prims[1].type, GLenum(GL_LINES));
    EXPECT_EQ(prims[1].size, 2.0f);
    EXPECT_TRUE(prims[1].depthMask);
    // Then the mesh's polygons without (Recast's routine may turn depth
    // writes back on for what it draws last).
    EXPECT_EQ(prims[2].type, GLenum(GL_TRIANGLES));
    EXPECT_FALSE(prims[2].depthMask);
    // The geometry file's connections last, in one lines primitive of width 2.
    EXPECT_EQ(prims.back().type, GLenum(GL_LINES));
    EXPECT_EQ(prims.back().size, 2.0f);
    // Four vertices would be two plain segments; more are needed for the arc and end marks of a
    // connection.
    EXPECT_GT(prims.back().end - prims.back().start, 4u);

    const auto& queued = renderer->getRenderQueue(0).getSubQueue(RenderQueue::TRANSPARENT_3D);
    ASSERT_EQ(queued.size(), 1u);
    // One command stands for all primitives, and the queue holds a pointer to the recorder's own
    // command, so the recorder must live until the frame is rendered.
    EXPECT_EQ(queued[0], &mesh->getDebugDraw().getCommand());
    EXPECT_TRUE(queued[0]->is3D());
    EXPECT_EQ(queued[0]->getGlobalOrder(), 0.0f);
    // Nothing renders this frame, so the queue is emptied before TearDown destroys the mesh that
    // owns the queued command.
    renderer->clean();
}

TEST_F(NavMeshDebugDrawTest, PlaybackDrawsLinesAndTrianglesFromOneUploadAndNoPoints)
{
    populate();
    mesh->setDebugDrawEnable(true);
    mesh->debugDraw(renderer);
    const auto& prims = mesh->getDebugDraw().getPrimitives();
    long long drawnVertices = 0;
    size_t drawn = 0;
    for (const auto& p : prims) {
        // Points and empty ranges are left out of the expected totals, as playback must issue no
        // draw call for them.
        if (p.type != GL_POINTS && p.end > p.start) {
            drawnVertices += p.end - p.start;
            ++drawn;
        }
    }
    ASSERT_GT(drawn, 0u);
    // Calls are cleared after recording and just before rendering, so the counts below belong to
    // the playback.
    GLCallRecorder::clear();
    renderer->render();
    const auto draws = GLCallRecorder::callsNamed("glDrawArrays");
    ASSERT_EQ(draws.size(), drawn);
    long long counted = 0;
    for (const GLCall& call : draws) {
        EXPECT_NE(call.ints[0], GL_POINTS);
        // The logged integers follow glDrawArrays: mode, first, count. Index 2 is the vertex
        // count, and its sum must match the recorded ranges.
        counted += call.ints[2];
    }
    EXPECT_EQ(counted, drawnVertices);
    EXPECT_EQ(GLCallRecorder::count("glBufferData"), 1u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The next frame records anew and uploads again; an unchanged recorder
    // would not.
    GLCallRecorder::clear();
    // A second debugDraw replaces the recording, so the vertices have to be uploaded once more,
    // again in a single call.
    mesh->debugDraw(renderer);
    renderer->render();
    EXPECT_EQ(GLCallRecorder::count("glBufferData"), 1u);
}

} // namespace
} // namespace fw::test
