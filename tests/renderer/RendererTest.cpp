// The renderer on a real context: the order of the lists, 2D batching into
// draw calls, the GL state of each list, group commands, culling and the
// guards against commands the batch cannot hold. Each test runs with and
// without vertex-array objects (and buffer mapping).
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "renderer/BatchCommand.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GroupCommand.h"
#include "renderer/MeshCommand.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TrianglesCommand.h"
#include "renderer/VertexIndexBuffer.h"

namespace fw::test {
namespace {

// Texture names no real texture of the test context uses; binding one makes
// an empty texture, which is all the batching tests need.
constexpr GLuint kTexA = 901;
// A second name gives commands a material different from kTexA's, which forces the batch to break
// between them.
constexpr GLuint kTexB = 902;

// Vertices and indices that triangles commands point at, kept for the frame.
struct Geometry {
    std::vector<V3F_C4B_T2F> verts;
    std::vector<unsigned short> indices;

    // The two counts are independent, so tests can exceed one limit without the other. Indices
    // wrap round the vertices to stay in range: 4 vertices and 6 indices give 0, 1, 2, 3, 0, 1.
    // With no vertices every index is 0, which avoids a modulo by zero.
    Geometry(int vertexCount, int indexCount)
        : verts(static_cast<size_t>(vertexCount)), indices(static_cast<size_t>(indexCount))
    {
        for (size_t i = 0; i < indices.size(); ++i) {
            indices[i] = static_cast<unsigned short>(vertexCount > 0 ? static_cast<int>(i) % vertexCount : 0);
        }
    }
    // Hands out pointers into the two vectors, so the Geometry must outlive every render that uses
    // them, and the vectors must not be resized after this call.
    TrianglesCommand::Triangles triangles()
    {
        return {verts.data(), indices.data(), static_cast<int>(verts.size()), static_cast<int>(indices.size())};
    }
};

// Holds four states twice, as GL reports them and as the default block records them, so a test
// notices when the record and the context drift apart.
struct GLSnapshot {
    bool depthTest;
    bool depthWrite;
    bool blend;
    bool cull;
    // As the default block records them.
    bool recordedDepthTest;
    bool recordedDepthWrite;
    bool recordedBlend;
    bool recordedCull;

    static GLSnapshot take()
    {
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        const RenderState::StateBlock* d = RenderState::StateBlock::getDefault();
        // Filled by position. All eight members are bools, so the compiler would not notice two
        // swapped entries; keep this order in step with the declarations.
        return {glIsEnabled(GL_DEPTH_TEST) == GL_TRUE,
                mask == GL_TRUE,
                glIsEnabled(GL_BLEND) == GL_TRUE,
                glIsEnabled(GL_CULL_FACE) == GL_TRUE,
                d->isDepthTest(),
                d->isDepthWrite(),
                d->isBlend(),
                d->isCullFace()};
    }
    // Holds the GL half and the recorded half to the same four values. The suffix in the message
    // tells which half failed.
    void expect(bool depthTest_, bool depthWrite_, bool blend_, bool cull_, const std::string& where) const
    {
        EXPECT_EQ(depthTest, depthTest_) << where;
        EXPECT_EQ(depthWrite, depthWrite_) << where;
        EXPECT_EQ(blend, blend_) << where;
        EXPECT_EQ(cull, cull_) << where;
        EXPECT_EQ(recordedDepthTest, depthTest_) << where << " (default block)";
        EXPECT_EQ(recordedDepthWrite, depthWrite_) << where << " (default block)";
        EXPECT_EQ(recordedBlend, blend_) << where << " (default block)";
        EXPECT_EQ(recordedCull, cull_) << where << " (default block)";
    }
};

// The parameter says whether the renderer may use vertex-array objects. False leaves the
// configuration without gathered GPU facts, as the base fixture set it up; true gathers them from
// the real context.
class RendererTest : public RenderTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here
        // before GL is touched.
        if (IsSkipped()) {
            return;
        }
        if (GetParam()) {
            // Must come before makeRenderer, because the renderer sets up its buffers according to
            // what the configuration says at that moment.
            gatherGPUInfo();
            if (!Configuration::getInstance()->supportsShareableVAO()) {
                GTEST_SKIP() << "this context has no vertex-array objects";
            }
        }
        makeRenderer();
        _state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
        ASSERT_NE(_state, nullptr);
    }

    void TearDown() override
    {
        // Commands go before the geometry they point into, and both go before the base class takes
        // down the renderer.
        _commands.clear();
        _geometry.clear();
        RenderTest::TearDown();
    }

    // A triangles command at the order, kept alive for the test.
    TrianglesCommand* triangles(float order, GLuint texture, int vertexCount = 4, int indexCount = 6,
                                bool skipBatching = false)
    {
        // Each Geometry has its own heap allocation, so the pointers given to earlier commands
        // stay valid when this vector grows.
        _geometry.push_back(std::make_unique<Geometry>(vertexCount, indexCount));
        auto command = std::make_unique<TrianglesCommand>();
        // Program state, blend function and transform are the same for every command made here,
        // which leaves the texture and the skip flag to decide what may share a draw call.
        command->init(order, texture, _state, BlendFunc::ALPHA_PREMULTIPLIED, _geometry.back()->triangles(),
                      Mat4::IDENTITY, 0);
        command->setSkipBatching(skipBatching);
        _commands.push_back(std::move(command));
        return static_cast<TrianglesCommand*>(_commands.back().get());
    }

    // A custom command that appends its label to `_trace` when it runs.
    CustomCommand* marker(float order, const std::string& label, uint32_t flags = 0, float z = 0,
                          bool transparent = true)
    {
        auto command = std::make_unique<CustomCommand>();
        Mat4 transform;
        // The z places 3D commands at a distance from the camera, which decides their order among
        // the transparent ones.
        Mat4::createTranslation(0, 0, z, &transform);
        command->init(order, transform, flags);
        command->setTransparent(transparent);
        // The label is captured by copy, since the argument is usually a temporary that is gone by
        // the time render() runs the function.
        command->func = [this, label] { _trace.push_back(label); };
        _commands.push_back(std::move(command));
        return static_cast<CustomCommand*>(_commands.back().get());
    }

    // Like marker(), but with a body supplied by the test. The body runs inside render(), so
    // whatever it captures by reference must still be alive then.
    CustomCommand* custom(float order, std::function<void()> func, uint32_t flags = 0, bool transparent = true)
    {
        auto command = std::make_unique<CustomCommand>();
        command->init(order, Mat4::IDENTITY, flags);
        command->setTransparent(transparent);
        command->func = std::move(func);
        _commands.push_back(std::move(command));
        return static_cast<CustomCommand*>(_commands.back().get());
    }

    // Each row holds the arguments of one glDrawElements in the order issued: mode, index count,
    // index type and byte offset into the index buffer.
    std::vector<std::vector<long long>> drawCalls() const
    {
        std::vector<std::vector<long long>> draws;
        for (const GLCall& call : GLCallRecorder::callsNamed("glDrawElements")) {
            draws.push_back(call.ints);
        }
        return draws;
    }

    GLProgramState* _state = nullptr;
    // Owns the vertex and index arrays that the commands in _commands point at.
    std::vector<std::unique_ptr<Geometry>> _geometry;
    // Owns the commands. The renderer is given plain pointers, so they have to stay here until
    // render() has run.
    std::vector<std::unique_ptr<RenderCommand>> _commands;
    std::vector<std::string> _trace;
};

TEST_P(RendererTest, ListsAreDrawnNegativeOpaqueTransparentZeroPositive)
{
    const RenderPassView pass = cameraPass(false);
    renderer->setPassView(&pass);
    constexpr uint32_t k3D = RenderCommand::FLAGS_RENDER_AS_3D;
    // Added out of drawing order, so the expected trace can only come from the renderer's sorting.
    renderer->addCommand(marker(2, "positive"));
    renderer->addCommand(marker(0, "zero"));
    // The camera looks down -z, so z = -50 is farther away than -5. Transparent 3D commands are
    // drawn back to front, which puts "far" before "near" although it was added later.
    renderer->addCommand(marker(0, "near", k3D, -5));
    renderer->addCommand(marker(0, "far", k3D, -50));
    // The same order and 3D flag as the two above; not being transparent is what moves it ahead of
    // them.
    renderer->addCommand(marker(0, "opaque", k3D, -1, false));
    renderer->addCommand(marker(1, "one"));
    renderer->addCommand(marker(-1, "negative"));
    renderer->addCommand(marker(-2, "more negative"));
    renderer->render();
    EXPECT_EQ(_trace, (std::vector<std::string>{"more negative", "negative", "opaque", "far", "near", "zero", "one",
                                                "positive"}));

    // Everything is forgotten once drawn.
    _trace.clear();
    renderer->render();
    EXPECT_TRUE(_trace.empty());
}

TEST_P(RendererTest, EqualMaterialsShareADrawCall)
{
    renderer->addCommand(triangles(0, kTexA));
    renderer->addCommand(triangles(0, kTexA));
    renderer->addCommand(triangles(0, kTexB));
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 2u);
    // Counts indices, not distinct vertices: three commands of 6 give 18, although each has only 4
    // vertices.
    EXPECT_EQ(renderer->getDrawnVertices(), 18u);
    const auto draws = drawCalls();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0], (std::vector<long long>{GL_TRIANGLES, 12, GL_UNSIGNED_SHORT, 0}));
    // The second draw starts after the 12 indices of the first, at 2 bytes each, hence byte 24.
    EXPECT_EQ(draws[1], (std::vector<long long>{GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 24}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(RendererTest, ACommandThatSkipsBatchingIsDrawnAlone)
{
    renderer->addCommand(triangles(0, kTexA));
    // All three commands have the same material, so without the flag they would make one draw
    // call. The flag cuts the batch on both sides, giving three.
    renderer->addCommand(triangles(0, kTexA, 4, 6, true));
    renderer->addCommand(triangles(0, kTexA));
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 3u);
}

TEST_P(RendererTest, ABatchHoldsExactly65536Vertices)
{
    // Sixteen commands of 4096 vertices fill the batch to the last vertex.
    for (int i = 0; i < 16; ++i) {
        // 16 x 4096 = 65536, which is as many vertices as a 16-bit index can address.
        renderer->addCommand(triangles(0, kTexA, 4096, 6));
    }
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);

    // The counters add up over render() calls; without this the second count would include the
    // first frame's batch.
    renderer->clearDrawStats();
    for (int i = 0; i < 16; ++i) {
        renderer->addCommand(triangles(0, kTexA, 4096, 6));
    }
    // A single vertex more makes 65537, so this command has to open a second batch.
    renderer->addCommand(triangles(0, kTexA, 1, 3));
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 2u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(RendererTest, CommandsBeyondTheBatchAreRefusedAndNothingElseIsLost)
{
    renderer->addCommand(triangles(0, kTexA));
    // One vertex too many, with an index count that fits.
    renderer->addCommand(triangles(0, kTexA, Renderer::VBO_SIZE + 1, 6));
    // One triangle too many, with a vertex count that fits.
    renderer->addCommand(triangles(0, kTexA, 4, Renderer::INDEX_VBO_SIZE + 3));
    renderer->addCommand(triangles(0, kTexA));
    renderer->render();
    // The refused commands leave no gap: the two accepted ones still merge into one call of 2 x 6
    // = 12 indices.
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    EXPECT_EQ(renderer->getDrawnVertices(), 12u);
    size_t refusals = 0;
    for (const std::string& line : logLines()) {
        // Looks for a piece of the log text, so rewording that message breaks this count.
        refusals += line.find("exceeds the batch") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(refusals, 2u);
}

TEST_P(RendererTest, AGroupDrawsThePendingTrianglesFirstAndThenItsQueue)
{
    GroupCommand group;
    renderer->addCommand(triangles(0, kTexA));
    group.init(0);
    renderer->addCommand(&group);
    // Until popGroup(), added commands go into the group's own queue and not into the main one.
    renderer->pushGroup(group.getRenderQueueID());
    // A value the renderer would not report here, so a function that never ran fails the check as
    // well.
    uint64_t batchesSeen = 99;
    // Runs while the group is drawn. Seeing one batch already counted shows that the triangles
    // queued ahead of the group were drawn before its contents.
    renderer->addCommand(custom(0, [&] { batchesSeen = renderer->getDrawnBatches(); }));
    renderer->addCommand(marker(-1, "group negative"));
    // A group inside its own queue must not recurse.
    renderer->addCommand(&group);
    renderer->popGroup();
    renderer->addCommand(marker(0, "after"));
    renderer->render();

    EXPECT_EQ(batchesSeen, 1u);
    // The group's label appears just once, although the group was also added to its own queue, and
    // "after" waits until the group is finished.
    EXPECT_EQ(_trace, (std::vector<std::string>{"group negative", "after"}));
}

TEST_P(RendererTest, TheMainQueueIsNeverPopped)
{
    // Nothing was pushed, so both pops must leave the main queue in place to receive the next
    // command.
    renderer->popGroup();
    renderer->popGroup();
    renderer->addCommand(marker(0, "still drawn"));
    // No group here made a queue with this number. A command added while it is pushed must still
    // be drawn and not lost.
    renderer->pushGroup(12345);
    renderer->addCommand(marker(0, "unknown queue"));
    renderer->popGroup();
    renderer->render();
    EXPECT_EQ(_trace, (std::vector<std::string>{"still drawn", "unknown queue"}));
}

TEST_P(RendererTest, EachListDrawsWithItsOwnGLState)
{
    for (const bool depth2D : {false, true}) {
        SCOPED_TRACE(depth2D ? "2D depth on" : "2D depth off");
        // Sets depth use for the 2D lists only: in the checks below the negative, zero and
        // positive lists follow depth2D, while the two 3D lists keep fixed values.
        renderer->setDepthTest(depth2D);
        // Something else than what the lists want, to be restored afterwards.
        glEnable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        const GLSnapshot before = GLSnapshot::take();

        std::vector<std::pair<std::string, GLSnapshot>> seen;
        // Builds a command body that takes its snapshot at the moment its list is drawn. `seen` is
        // captured by reference and so has to outlive render(); `where` points to a string
        // literal.
        const auto snap = [&seen](const char* where) {
            return [&seen, where] { seen.emplace_back(where, GLSnapshot::take()); };
        };
        constexpr uint32_t k3D = RenderCommand::FLAGS_RENDER_AS_3D;
        renderer->addCommand(custom(-1, snap("negative")));
        renderer->addCommand(custom(0, snap("opaque"), k3D, false));
        renderer->addCommand(custom(0, snap("transparent"), k3D, true));
        renderer->addCommand(custom(0, snap("zero")));
        renderer->addCommand(custom(1, snap("positive")));
        renderer->render();

        // Stops here if a list did not run, because the checks below index all five entries. The
        // entries stand in drawing order.
        ASSERT_EQ(seen.size(), 5u);
        seen[0].second.expect(depth2D, depth2D, true, false, seen[0].first);
        // The opaque list tests and writes depth with blending off, and culls back faces.
        seen[1].second.expect(true, true, false, true, seen[1].first);
        // The transparent list still tests depth but does not write it, and it blends.
        seen[2].second.expect(true, false, true, true, seen[2].first);
        seen[3].second.expect(depth2D, depth2D, true, false, seen[3].first);
        seen[4].second.expect(depth2D, depth2D, true, false, seen[4].first);

        const GLSnapshot after = GLSnapshot::take();
        EXPECT_EQ(after.cull, before.cull);
        EXPECT_EQ(after.depthTest, before.depthTest);
        EXPECT_EQ(after.depthWrite, before.depthWrite);
        // Compared with what GL had before, not with what the block recorded before: the direct GL
        // calls above change the context without telling the default block.
        EXPECT_EQ(after.recordedCull, before.cull);
        EXPECT_EQ(after.recordedDepthTest, before.depthTest);
        EXPECT_EQ(after.recordedDepthWrite, before.depthWrite);
    }
}

TEST_P(RendererTest, TheBatchTableGrowsWhenItsLastEntryComesIntoUse)
{
    // Alternating materials: one draw call per command.
    for (int i = 0; i < 499; ++i) {
        // Alternating textures keep neighbouring commands from merging, so the number of commands
        // is also the number of batches.
        renderer->addCommand(triangles(0, i % 2 ? kTexB : kTexA, 3, 3));
    }
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 499u);
    // 499 batches use entries 0 to 498 and leave the last of the 500 free, so the table keeps its
    // size.
    EXPECT_EQ(renderer->getBatchCapacity(), 500);

    for (int i = 0; i < 500; ++i) {
        renderer->addCommand(triangles(0, i % 2 ? kTexB : kTexA, 3, 3));
    }
    renderer->render();
    // The 500th batch takes entry 499, the last one, and that is enough to grow the table from 500
    // to 700.
    EXPECT_EQ(renderer->getBatchCapacity(), 700);
}

TEST_P(RendererTest, OnlyTheDefaultCameraCulls)
{
    Mat4 offscreen;
    Mat4::createTranslation(500, 500, 0, &offscreen);
    Mat4 inside;
    Mat4::createTranslation(40, 40, 0, &inside);
    const Size size(10, 10);

    // No pass view has been set yet, and without one nothing is culled.
    EXPECT_TRUE(renderer->checkVisibility(offscreen, size)) << "outside a pass";
    const RenderPassView otherCamera = cameraPass(false);
    renderer->setPassView(&otherCamera);
    EXPECT_TRUE(renderer->checkVisibility(offscreen, size));

    const RenderPassView defaultCamera = cameraPass(true);
    renderer->setPassView(&defaultCamera);
    EXPECT_FALSE(renderer->checkVisibility(offscreen, size));
    EXPECT_TRUE(renderer->checkVisibility(inside, size));
    // The rectangle grows by the node's half extent: a centre just outside still counts.
    Mat4 edge;
    Mat4::createTranslation(-12, 50, 0, &edge);
    // The position lies 12 units left of the window. A box 30 wide has a half extent of 15 and
    // reaches in; one 10 wide has only 5 and stays outside.
    EXPECT_TRUE(renderer->checkVisibility(edge, Size(30, 30)));
    EXPECT_FALSE(renderer->checkVisibility(edge, size));
}

// The default camera looks straight at the z = 0 plane and shows it at one
// unit per unit, so 2D boxes are culled in world units without projecting
// them; that answers as the projection would, for the orthographic camera
// and for the perspective one of the 3D projection. A camera that shows the
// plane at another scale keeps the projected test.
TEST_P(RendererTest, CullingInWorldUnitsAnswersAsTheProjectionDoes)
{
    // The eye distance matching the field of view below: the plane z = 0 shows zEye x 1.1566 = 100
    // units from bottom to top, exactly the window height, hence one unit per unit.
    const float zEye = 100.0f / 1.1566f;
    RenderPassView perspective = cameraPass(true);
    Mat4 projection;
    // The field of view is passed in degrees, so the angle from atan is multiplied by 180/pi. The
    // far plane lies 200 units beyond z = 0, which keeps the 2D plane within the depth range.
    Mat4::createPerspective(static_cast<float>(2.0 * std::atan(1.1566 / 2.0) * 57.29577951308232), 1.0f, 10.0f,
                            zEye + 200.0f, &projection);
    Mat4 view;
    Mat4::createLookAt(Vec3(50.0f, 50.0f, zEye), Vec3(50.0f, 50.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f), &view);
    perspective.viewProjection = projection * view;
    const RenderPassView views[] = {cameraPass(true), perspective};

    Mat4 turn;
    Mat4::createRotationZ(0.6f, &turn);
    for (const RenderPassView& projected : views) {
        // Works on a copy, so `projected` keeps worldCulls false and goes on giving the projected
        // answer to compare with.
        RenderPassView inWorld = projected;
        inWorld.setUpWorldCulling();
        ASSERT_TRUE(inWorld.worldCulls);
        ASSERT_FALSE(projected.worldCulls);
        // The grid runs past the window on all four sides, so boxes fall inside, across the edges
        // and outside. The uneven start and step make it unlikely that a box touches an edge
        // exactly, where rounding could split the two answers.
        for (float x = -31.37f; x < 135.0f; x += 7.3f) {
            for (float y = -29.61f; y < 135.0f; y += 6.7f) {
                Mat4 place;
                Mat4::createTranslation(x, y, 0.0f, &place);
                // `place * turn` rotates the box about its own origin before moving it, which
                // covers boxes that are not parallel to the window's sides.
                for (const Mat4& transform : {place, place * turn}) {
                    for (const Size& size : {Size(10.0f, 10.0f), Size(30.0f, 6.0f)}) {
                        renderer->setPassView(&projected);
                        const bool expected = renderer->checkVisibility(transform, size);
                        renderer->setPassView(&inWorld);
                        EXPECT_EQ(renderer->checkVisibility(transform, size), expected) << x << ", " << y;
                    }
                }
            }
        }
    }

    // Zoomed in two times: the plane is not shown at one unit per unit.
    RenderPassView zoomed = cameraPass(true);
    // 50 units now fill a window of 100, two window units per world unit, so world-unit culling
    // must stay off for this view.
    Mat4::createOrthographicOffCenter(0.0f, 50.0f, 0.0f, 50.0f, -1000.0f, 1000.0f, &zoomed.viewProjection);
    zoomed.setUpWorldCulling();
    EXPECT_FALSE(zoomed.worldCulls);
    // A pass that does not cull never culls in world units either.
    RenderPassView other = cameraPass(false);
    other.setUpWorldCulling();
    EXPECT_FALSE(other.worldCulls);
    // The pass views are locals of this test, so none is left set when they go out of scope.
    renderer->setPassView(nullptr);
}

TEST_P(RendererTest, ClearingRecordsDepthWriteOff)
{
    // Changes the record only; nothing is bound, so this is not a change to the context. clear()
    // has to leave the record at false.
    RenderState::StateBlock::getDefault()->setDepthWrite(true);
    renderer->setClearColor(Color4F(0.0f, 1.0f, 0.0f, 1.0f));
    renderer->clear();
    EXPECT_FALSE(RenderState::StateBlock::getDefault()->isDepthWrite());
    EXPECT_EQ(GLTestContext::pixel(3, 3), (std::array<int, 4>{0, 255, 0, 255}));
}

TEST_P(RendererTest, MeshesOfOneMaterialShareTheirBindings)
{
    VertexBuffer* vertices = VertexBuffer::create(12, 3);
    IndexBuffer* indices = IndexBuffer::create(0, 3);
    ASSERT_TRUE(vertices && indices);
    GLProgramState* state = GLProgramState::create(GLProgramCache::getInstance()->getGLProgram("ShaderPositionColor"));
    ASSERT_NE(state, nullptr);
    // 12 bytes is the stride of three floats and matches the vertex size the buffer was created
    // with. With a buffer bound, the null pointer means offset 0.
    state->setVertexAttribPointer("a_position", 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    RenderState::StateBlock* block = RenderState::StateBlock::create();
    block->setDepthFunction(GL_GREATER);

    MeshCommand meshes[3];
    for (MeshCommand& mesh : meshes) {
        mesh.init(0, 0, state, block, vertices->getVBO(), indices->getVBO(), GL_TRIANGLES, GL_UNSIGNED_SHORT, 3,
                  Mat4::IDENTITY, 0);
        mesh.setTransparent(false);
        // Equal arguments give all three meshes the same material ID, which is what lets
        // neighbours reuse bindings.
        mesh.genMaterialID(0, state, vertices->getVBO(), indices->getVBO(), BlendFunc::DISABLE);
    }
    // The third mesh has the same material but must not join the others, so it sets up its own
    // bindings.
    meshes[2].setSkipBatching(true);
    for (MeshCommand& mesh : meshes) {
        renderer->addCommand(&mesh);
    }
    // Drops the calls made while creating the buffers, which would otherwise be counted as binds
    // below.
    GLCallRecorder::clear();
    renderer->render();

    // Sharing saves bindings, not draws: each mesh still makes its own call.
    EXPECT_EQ(renderer->getDrawnBatches(), 3u);
    EXPECT_EQ(GLCallRecorder::count("glDrawElements"), 3u);
    size_t vertexBinds = 0;
    for (const GLCall& call : GLCallRecorder::callsNamed("glBindBuffer")) {
        vertexBinds += call.ints == std::vector<long long>{GL_ARRAY_BUFFER, vertices->getVBO()} ? 1 : 0;
    }
    // Once for the two batched meshes (directly or into their vertex-array
    // object), once for the one drawn alone.
    EXPECT_EQ(vertexBinds, 2u);
    EXPECT_EQ(GetParam(), meshes[0].getVAO() != 0);
    // The block's depth function reached the GL, and the default block
    // still says what the context has.
    GLint depthFunc = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(static_cast<GLenum>(depthFunc), RenderState::StateBlock::getDefault()->getDepthFunction());
    // The first recorded call is the one that applied the block; later ones may set the function
    // back.
    EXPECT_EQ(GLCallRecorder::callsNamed("glDepthFunc").front().ints[0], GL_GREATER);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(RendererTest, AnAtlasIsDrawnInOneCallBetweenTheBatches)
{
    auto* texture = new Texture2D();
    const unsigned char texel[4] = {255, 255, 255, 255};
    ASSERT_TRUE(texture->initWithData(texel, 4, PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
    texture->autorelease();
    TextureAtlas* atlas = TextureAtlas::create(texture, 4);
    ASSERT_NE(atlas, nullptr);
    V3F_C4B_T2F_Quad quad;
    // Filling slots 0 and 1 gives the atlas two quads out of a capacity of 4, and only those two
    // are drawn.
    atlas->updateQuad(&quad, 0);
    atlas->updateQuad(&quad, 1);

    BatchCommand batch;
    batch.init(0, GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor"), BlendFunc::DISABLE, atlas,
               Mat4::IDENTITY, 0);
    EXPECT_EQ(batch.getTextureID(), texture->getName());
    renderer->addCommand(triangles(0, kTexA));
    renderer->addCommand(&batch);
    // The same material as the first command. The two would merge if the atlas did not end the
    // batch between them, so three draws show that the order is kept.
    renderer->addCommand(triangles(0, kTexA));
    GLCallRecorder::clear();
    renderer->render();

    EXPECT_EQ(renderer->getDrawnBatches(), 3u);
    const auto draws = drawCalls();
    ASSERT_EQ(draws.size(), 3u);
    // Entry 1 of a draw call is its index count: 2 quads x 6 indices.
    EXPECT_EQ(draws[1][1], 12) << "two quads of the atlas";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The calls of the last frame that gave the vertex buffer bytes: its
// glBufferData (size, whether data came with it) and glBufferSubData (offset, size).
struct VertexUploads {
    std::vector<std::vector<long long>> data;
    std::vector<std::vector<long long>> sub;
};

// Sorts the recorded uploads by call and keeps those aimed at GL_ARRAY_BUFFER, since index data
// goes through the same two functions. The recorder must be cleared before the frame of interest,
// or earlier uploads are included.
VertexUploads vertexUploads()
{
    VertexUploads uploads;
    for (const GLCall& call : GLCallRecorder::callsNamed("glBufferData")) {
        if (call.ints[0] == GL_ARRAY_BUFFER) {
            uploads.data.push_back({call.ints[1], call.ints[2]});
        }
    }
    for (const GLCall& call : GLCallRecorder::callsNamed("glBufferSubData")) {
        if (call.ints[0] == GL_ARRAY_BUFFER) {
            uploads.sub.push_back({call.ints[1], call.ints[2]});
        }
    }
    return uploads;
}

// The vertices are written into the storage GL already holds, through a
// mapping where the context offers one (with vertex-array objects, whose
// storage is made for a full batch up front); without, the storage is
// given new room only when a frame's batch outgrows it.
TEST_P(RendererTest, VertexStorageIsMappedWhereOfferedAndGrowsOnlyWhenOutgrown)
{
    // Both conditions are needed: when the parameter is false the renderer does not map, even if
    // the context has the extension.
    const bool mapped = GetParam() && Configuration::getInstance()->checkForGLExtension("GL_OES_mapbuffer");
    using Calls = std::vector<std::vector<long long>>;
    struct Frame {
        int vertices;
        Calls dataWithoutArrays; // glBufferData without vertex-array objects
        Calls subWithoutArrays;
    };
    // One vertex takes 24 bytes: 12 for position, 4 for colour, 8 for texture coordinates. Without
    // vertex-array objects, frame one makes 96 bytes of storage, frame two outgrows it and makes
    // 192, and frame three fits and only overwrites the first 96.
    const Frame frames[] = {
        {4, {{4 * 24, 1}}, {}},
        {8, {{8 * 24, 1}}, {}},
        {4, {}, {{0, 4 * 24}}},
    };
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.vertices);
        GLCallRecorder::clear();
        // The batch counter runs on from frame to frame, so only the difference belongs to this
        // one.
        const uint64_t drawnBefore = renderer->getDrawnBatches();
        renderer->addCommand(triangles(0, kTexA, frame.vertices, 6));
        renderer->render();
        const VertexUploads uploads = vertexUploads();
        if (!GetParam()) {
            EXPECT_EQ(uploads.data, frame.dataWithoutArrays);
            EXPECT_EQ(uploads.sub, frame.subWithoutArrays);
        } else if (mapped) {
            // Writing through mapped memory makes neither upload call, so both lists stay empty
            // whatever the vertex count.
            EXPECT_EQ(uploads.data, Calls{});
            EXPECT_EQ(uploads.sub, Calls{});
        } else {
            EXPECT_EQ(uploads.data, Calls{});
            // The storage is already large enough for a full batch, so every frame only overwrites
            // its start.
            EXPECT_EQ(uploads.sub, (Calls{{0, frame.vertices * 24}}));
        }
        EXPECT_EQ(renderer->getDrawnBatches() - drawnBefore, 1u);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// A context with vertex-array objects but no buffer mapping.
const unsigned char* extensionsWithoutMapping(unsigned int name)
{
    // Static, because the caller receives a pointer to this text and may read it after the
    // function returns.
    static const char kExtensions[] = "GL_OES_vertex_array_object GL_OES_element_index_uint";
    return name == GL_EXTENSIONS ? reinterpret_cast<const unsigned char*>(kExtensions) : glGetString(name);
}

TEST_F(RenderTest, WithoutBufferMappingTheVerticesAreCopied)
{
    // The list above claims vertex-array objects whatever the context can do, so the real entry
    // point is checked before the renderer relies on it.
    if (!glExt().genVertexArraysOES) {
        GTEST_SKIP() << "this context has no vertex-array objects";
    }
    // Only the extension text is replaced; integer queries and error checks still go to the real
    // context. This has to happen before makeRenderer, which sets up its buffers to match.
    Configuration::getInstance()->gatherGPUInfo({extensionsWithoutMapping,
                                                 [](unsigned int name, int* value) { glGetIntegerv(name, value); },
                                                 [] { return static_cast<unsigned int>(glGetError()); }});
    ASSERT_TRUE(Configuration::getInstance()->supportsShareableVAO());
    makeRenderer();
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    Geometry geometry(4, 6);
    TrianglesCommand command;
    command.init(0, kTexA, state, BlendFunc::DISABLE, geometry.triangles(), Mat4::IDENTITY);
    // Leaves out the allocation done while setting up the renderer, so only the uploads of this
    // frame are examined.
    GLCallRecorder::clear();
    renderer->addCommand(&command);
    renderer->render();
    // Copied into the storage made for a full batch when the buffers were set up.
    const VertexUploads uploads = vertexUploads();
    EXPECT_TRUE(uploads.data.empty());
    EXPECT_EQ(uploads.sub, (std::vector<std::vector<long long>>{{0, 4 * 24}}));
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Runs each TEST_P twice, with false and then true; vaoCaseName turns the flag into the suffix of
// the test's name.
INSTANTIATE_TEST_SUITE_P(VertexArrayObjects, RendererTest, ::testing::Bool(), vaoCaseName);

} // namespace
} // namespace fw::test
