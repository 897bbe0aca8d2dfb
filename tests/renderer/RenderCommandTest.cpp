// The render commands as records: what their initialisation keeps, their
// material ids, the queue ids of group commands and the shared quad indices.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "FreshProcess.h"
#include "RenderTestSupport.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "renderer/MeshCommand.h"
#include "renderer/QuadCommand.h"
#include "renderer/TrianglesCommand.h"

namespace fw::test {
namespace {

// Quad commands share class-wide state that only grows, so the first-use
// case runs in a process of its own, where no other quad command came first.
TEST(QuadCommandSharedIndices, TheFirstCommandRaisesThePatternAndLaterOnesGrowIt)
{
    // Runs the test below by its full name and expects exit code 0. The string has to follow any
    // renaming of that test.
    EXPECT_EQ(runInFreshProcess("QuadCommandFirstUse.DISABLED_TheFirstCommandRaisesThePatternAndLaterOnesGrowIt"), 0);
}

// The DISABLED_ prefix keeps this out of ordinary runs, where another quad command may already
// have raised the shared capacity.
TEST(QuadCommandFirstUse, DISABLED_TheFirstCommandRaisesThePatternAndLaterOnesGrowIt)
{
    // A capacity of -1 means that no pattern has been made yet; the exact sizes below hold only
    // from there.
    ASSERT_EQ(QuadCommand::getSharedIndexCapacity(), -1) << "another quad command ran first in this process";
    std::vector<V3F_C4B_T2F_Quad> quads(1000);

    QuadCommand first;
    // Ten quads need 60 indices and 40 vertices, but the first pattern has a floor of 2560. That
    // is no multiple of 6, so the last 4 places hold no whole quad.
    first.init(0, 1u, nullptr, BlendFunc::DISABLE, quads.data(), 10, Mat4::IDENTITY, 0);
    EXPECT_EQ(QuadCommand::getSharedIndexCapacity(), 2560);
    EXPECT_EQ(first.getIndexSize(), 2560);
    EXPECT_EQ(first.getIndexCount(), 60);
    EXPECT_EQ(first.getVertexCount(), 40);
    const unsigned short* pattern = QuadCommand::getSharedIndices();
    ASSERT_EQ(first.getIndices(), pattern);
    // 426 whole quads of pattern: 2556 indices.
    const unsigned short lastQuad[6] = {1700, 1701, 1702, 1703, 1702, 1701};
    // The last whole quad is number 425: its indices start at 425 * 6 = 2550 and its vertices at
    // 425 * 4 = 1700.
    EXPECT_EQ(std::memcmp(pattern + 2550, lastQuad, sizeof(lastQuad)), 0);
    const unsigned short firstQuad[6] = {0, 1, 2, 3, 2, 1};
    EXPECT_EQ(std::memcmp(pattern, firstQuad, sizeof(firstQuad)), 0);

    {
        QuadCommand later;
        // A thousand quads need 6000 indices, more than the 2560 there are. The new capacity is
        // 7500, a quarter above the need, and the pattern moves to a new array.
        later.init(0, 1u, nullptr, BlendFunc::DISABLE, quads.data(), 1000, Mat4::IDENTITY, 0);
        EXPECT_EQ(QuadCommand::getSharedIndexCapacity(), 7500);
        EXPECT_NE(QuadCommand::getSharedIndices(), pattern);
        // The first command still points at the old pattern, which lives on
        // with the command that replaced it (a freed array would trip the
        // address sanitizer here).
        EXPECT_EQ(first.getIndices()[2555], 1701);

        QuadCommand smaller;
        // Its 3000 indices fit into the pattern, so nothing grows. The command reports its own
        // need of 500 * 6, not the shared capacity.
        smaller.init(0, 1u, nullptr, BlendFunc::DISABLE, quads.data(), 500, Mat4::IDENTITY, 0);
        EXPECT_EQ(QuadCommand::getSharedIndexCapacity(), 7500);
        EXPECT_EQ(smaller.getIndexSize(), 3000);
    }
}

TEST(QuadCommandSharedIndices, TooManyQuadsLeaveTheCommandEmpty)
{
    // One quad more than allowed is really there, so both commands below point at valid data and
    // only the count decides.
    std::vector<V3F_C4B_T2F_Quad> quads(QuadCommand::MAX_QUADS + 1);
    QuadCommand full;
    full.init(0, 1u, nullptr, BlendFunc::DISABLE, quads.data(), QuadCommand::MAX_QUADS, Mat4::IDENTITY, 0);
    EXPECT_EQ(full.getIndexCount(), QuadCommand::MAX_QUADS * 6);
    // At the limit the pattern must still cover the whole command, or drawing would read past its
    // end.
    EXPECT_LE(full.getIndexCount(), QuadCommand::getSharedIndexCapacity());

    QuadCommand over;
    // One quad too many empties the command entirely; it is not cut down to MAX_QUADS.
    over.init(0, 1u, nullptr, BlendFunc::DISABLE, quads.data(), QuadCommand::MAX_QUADS + 1, Mat4::IDENTITY, 0);
    EXPECT_EQ(over.getIndexCount(), 0);
    EXPECT_EQ(over.getVertexCount(), 0);
}

// A 64 x 32 texture; the quad shows the 10 x 20 texels from (8, 4), drawn
// at (30, 40) in its own units, before the case changes it.
V3F_C4B_T2F_Quad texelQuad()
{
    constexpr float w = 64.0f;
    constexpr float h = 32.0f;
    V3F_C4B_T2F_Quad quad;
    quad.bl.vertices = Vec3(30, 40, 0);
    quad.br.vertices = Vec3(40, 40, 0);
    quad.tl.vertices = Vec3(30, 60, 0);
    quad.tr.vertices = Vec3(40, 60, 0);
    // Texture rows count from the top, so the bottom corners have the larger v: 24 / 32 against 4
    // / 32, which is 20 texels for 20 units of height.
    quad.bl.texCoords = Tex2F(8 / w, 24 / h);
    quad.br.texCoords = Tex2F(18 / w, 24 / h);
    quad.tl.texCoords = Tex2F(8 / w, 4 / h);
    quad.tr.texCoords = Tex2F(18 / w, 4 / h);
    return quad;
}

// Shifts all four corners alike, so the quad keeps its size and only its place relative to whole
// units can change.
void moveX(V3F_C4B_T2F_Quad& quad, float dx)
{
    for (V3F_C4B_T2F* vertex : {&quad.bl, &quad.br, &quad.tl, &quad.tr}) {
        vertex->vertices.x += dx;
    }
}

TEST(QuadCommandTexelGrid, OnlyUnscaledQuadsOnWholeUnitsAndTexelsSitOnTheGrid)
{
    // One change to the quad and whether it should still count as on the grid. The change is a
    // plain function pointer, so its lambda can't capture anything.
    struct Case {
        const char* name;
        void (*change)(V3F_C4B_T2F_Quad&);
        bool onGrid;
    };
    const Case cases[] = {
        {"as made", [](V3F_C4B_T2F_Quad&) {}, true},
        {"moved by whole units", [](V3F_C4B_T2F_Quad& q) { moveX(q, -25.0f); }, true},
        {"moved by half a unit", [](V3F_C4B_T2F_Quad& q) { moveX(q, 0.5f); }, false},
        {"wider than its texels", [](V3F_C4B_T2F_Quad& q) { q.br.vertices.x = q.tr.vertices.x = 41.0f; }, false},
        {"showing half texels",
         [](V3F_C4B_T2F_Quad& q) {
             // Moves the whole texture window by half a texel, from 8 to 18 to 8.5 to 18.5. The
             // width still matches, so only the check for whole texels can reject it.
             for (V3F_C4B_T2F* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
                 v->texCoords.u += 0.5f / 64.0f;
             }
         },
         false},
        {"mirrored", [](V3F_C4B_T2F_Quad& q) { std::swap(q.bl.texCoords.u, q.br.texCoords.u); }, false},
        {"upside down", [](V3F_C4B_T2F_Quad& q) { std::swap(q.bl.texCoords.v, q.tl.texCoords.v); }, false},
        {"sheared", [](V3F_C4B_T2F_Quad& q) { q.tl.vertices.x = q.tl.vertices.x + 1.0f; }, false},
        {"in front of the plane", [](V3F_C4B_T2F_Quad& q) { q.tr.vertices.z = 1.0f; }, false},
        {"texture rotated",
         [](V3F_C4B_T2F_Quad& q) {
             // The copy is needed because each corner takes another's coordinates: without it, the
             // last assignment would read a corner that was already overwritten. The result is a
             // quarter turn.
             const V3F_C4B_T2F_Quad was = q;
             q.bl.texCoords = was.br.texCoords;
             q.br.texCoords = was.tr.texCoords;
             q.tr.texCoords = was.tl.texCoords;
             q.tl.texCoords = was.bl.texCoords;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The changed quad stands between two good ones, so a check that looked only at the first
        // or the last would miss it.
        std::vector<V3F_C4B_T2F_Quad> quads(3, texelQuad());
        c.change(quads[1]);
        EXPECT_EQ(QuadCommand::quadsOnTexelGrid(quads.data(), 3, 64, 32), c.onGrid);
    }
    const V3F_C4B_T2F_Quad quad = texelQuad();
    // On a 128 texel wide texture the same coordinates span texels 16 to 36, which is 20 texels on
    // 10 units.
    EXPECT_FALSE(QuadCommand::quadsOnTexelGrid(&quad, 1, 128, 32)) << "the texture's real size counts";
    EXPECT_FALSE(QuadCommand::quadsOnTexelGrid(&quad, 0, 64, 32)) << "no quads";
    // A texture without width has no texel grid, so the answer is no.
    EXPECT_FALSE(QuadCommand::quadsOnTexelGrid(&quad, 1, 0, 32));
}

TEST(TrianglesCommandInit, TheIndexCountIsCutToWholeTriangles)
{
    struct Case {
        int given;
        int kept;
    };
    // The count is rounded down to a multiple of 3: 10 gives 9, 5 gives 3, and 2 is less than one
    // triangle and gives 0.
    const Case cases[] = {{10, 9}, {2, 0}, {9, 9}, {0, 0}, {5, 3}};
    V3F_C4B_T2F verts[4];
    unsigned short indices[12] = {};
    for (const Case& c : cases) {
        TrianglesCommand command;
        TrianglesCommand::Triangles triangles;
        triangles.verts = verts;
        triangles.vertCount = 4;
        triangles.indices = indices;
        triangles.indexCount = c.given;
        command.init(0, 3u, nullptr, BlendFunc::DISABLE, triangles, Mat4::IDENTITY);
        EXPECT_EQ(command.getIndexCount(), c.kept) << c.given;
    }
}

// Builds the expected id independently of the command, from a 24-byte record: texture, source and
// destination factor in bytes 0 to 11, four zero bytes, then the state's address in bytes 16 to
// 23. The gap has to be zero, or equal materials could hash differently.
uint32_t expectedMaterialID(uint32_t texture, BlendFunc blend, const void* state)
{
    unsigned char record[24] = {};
    const uint32_t words[3] = {texture, blend.src, blend.dst};
    for (int w = 0; w < 3; ++w) {
        for (int b = 0; b < 4; ++b) {
            // Low byte first, whatever the host's own order: texture 7 becomes 7, 0, 0, 0.
            record[w * 4 + b] = static_cast<unsigned char>(words[w] >> (8 * b));
        }
    }
    // Widened to 64 bits so that the address fills its eight bytes, with zeros on top where
    // pointers are shorter.
    const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(state));
    for (int b = 0; b < 8; ++b) {
        record[16 + b] = static_cast<unsigned char>(address >> (8 * b));
    }
    return XXH32(record, sizeof(record), 0);
}

TEST(TrianglesCommandInit, EqualMaterialsGiveEqualIds)
{
    V3F_C4B_T2F verts[6];
    unsigned short indices[6] = {0, 1, 2, 3, 4, 5};
    // A made-up address with no object behind it: the id depends on the pointer's value, and
    // nothing may read through it.
    auto* state = reinterpret_cast<GLProgramState*>(uintptr_t{0x1234560});
    Mat4 moved;
    Mat4::createTranslation(5, 6, 7, &moved);

    TrianglesCommand a;
    a.init(0, 7u, state, BlendFunc::ALPHA_PREMULTIPLIED, {verts, indices, 3, 3}, Mat4::IDENTITY);
    TrianglesCommand b;
    // Order, triangles and transform all differ from the first command, yet the id must be the
    // same, as only texture, blending and state enter it.
    b.init(2, 7u, state, BlendFunc::ALPHA_PREMULTIPLIED, {verts + 3, indices + 3, 3, 3}, moved);
    EXPECT_EQ(a.getMaterialID(), expectedMaterialID(7, BlendFunc::ALPHA_PREMULTIPLIED, state));
    EXPECT_EQ(a.getMaterialID(), b.getMaterialID());

    // From here one ingredient changes at a time, first the texture and then the blending.
    b.init(0, 8u, state, BlendFunc::ALPHA_PREMULTIPLIED, {verts, indices, 3, 3}, Mat4::IDENTITY);
    EXPECT_NE(a.getMaterialID(), b.getMaterialID());
    EXPECT_EQ(b.getMaterialID(), expectedMaterialID(8, BlendFunc::ALPHA_PREMULTIPLIED, state));
    b.init(0, 7u, state, BlendFunc::ADDITIVE, {verts, indices, 3, 3}, Mat4::IDENTITY);
    EXPECT_EQ(b.getMaterialID(), expectedMaterialID(7, BlendFunc::ADDITIVE, state));
}

TEST(MeshCommandInit, TheMaterialIdHashesThePackedRecord)
{
    MeshCommand command;
    void* state = reinterpret_cast<void*>(uintptr_t{0xABCDEF12345});
    command.genMaterialID(9, state, 21, 22, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    // Unlike the triangles' record this one has no gap: 4 + 8 + 4 + 4 + 4 + 4 makes 28 bytes, with
    // the state's address starting at byte 4.
    unsigned char record[28] = {};
    // Writes the low bytes of a value at a given offset, lowest first, so the layout doesn't
    // depend on the host.
    const auto put = [&](int at, uint64_t value, int bytes) {
        for (int b = 0; b < bytes; ++b) {
            record[at + b] = static_cast<unsigned char>(value >> (8 * b));
        }
    };
    put(0, 9, 4);
    put(4, reinterpret_cast<uintptr_t>(state), 8);
    put(12, 21, 4);
    put(16, 22, 4);
    put(20, GL_SRC_ALPHA, 4);
    put(24, GL_ONE_MINUS_SRC_ALPHA, 4);
    EXPECT_EQ(command.getMaterialID(), XXH32(record, sizeof(record), 0));

    // The flags argument is 0, so the 3D mark can't come from there.
    command.init(0, 1u, nullptr, nullptr, 21, 22, GL_TRIANGLES, GL_UNSIGNED_SHORT, 3, Mat4::IDENTITY, 0);
    EXPECT_TRUE(command.is3D()) << "a mesh is 3D whatever the flags";
}

TEST(CustomCommandExecute, RunsItsFunctionWhenItHasOne)
{
    CustomCommand command;
    // No function is set yet, and an empty std::function would throw when called, so execute has
    // to check first.
    command.execute();
    int calls = 0;
    command.func = [&calls] { ++calls; };
    command.execute();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(command.getType(), RenderCommand::Type::CUSTOM_COMMAND);
}

using RenderCommandTest = RenderTest;

TEST_F(RenderCommandTest, ThreeDCommandsTakeTheDrawingCamerasDepth)
{
    Mat4 transform;
    Mat4::createTranslation(0, 0, -40, &transform);
    CustomCommand command;
    Renderer* renderer = makeRenderer();

    // A camera at z = 10: the origin of the transform is 50 in front of it.
    RenderPassView pass = cameraPass(false);
    Mat4::createTranslation(0, 0, -10, &pass.view);
    // The pass must be set before init, which works out the depth there and then from the view and
    // the transform.
    renderer->setPassView(&pass);
    command.init(0, transform, RenderCommand::FLAGS_RENDER_AS_3D);
    EXPECT_TRUE(command.is3D());
    EXPECT_FLOAT_EQ(command.getDepth(), 50.0f);

    // Outside a camera's pass the depth is kept.
    renderer->setPassView(nullptr);
    // With the view still in use, the identity transform would give a depth of 10; the 50 left
    // from the previous init shows that nothing was computed.
    command.init(0, Mat4::IDENTITY, RenderCommand::FLAGS_RENDER_AS_3D);
    EXPECT_FLOAT_EQ(command.getDepth(), 50.0f);

    // A command that isn't 3D gets depth 0 even though the same object held 50 before, so reuse
    // leaves nothing behind.
    command.init(3, transform, 0);
    EXPECT_FALSE(command.is3D());
    EXPECT_FLOAT_EQ(command.getDepth(), 0.0f);
    EXPECT_FLOAT_EQ(command.getGlobalOrder(), 3.0f);
}

TEST_F(RenderCommandTest, CommandsAreFiledByOrderAndKind)
{
    struct Case {
        float order;
        bool threeD;
        bool transparent;
        RenderQueue::QUEUE_GROUP list;
    };
    // A negative or positive order decides the list by itself; only at 0 do the 3D and
    // transparency marks count. NaN is neither below nor above 0, so it is filed like 0.
    const Case cases[] = {
        {-1, false, true, RenderQueue::GLOBALZ_NEG},
        {-0.5f, true, true, RenderQueue::GLOBALZ_NEG},
        {0, false, true, RenderQueue::GLOBALZ_ZERO},
        {0, true, true, RenderQueue::TRANSPARENT_3D},
        {0, true, false, RenderQueue::OPAQUE_3D},
        {2, true, false, RenderQueue::GLOBALZ_POS},
        {std::numeric_limits<float>::quiet_NaN(), false, true, RenderQueue::GLOBALZ_ZERO},
        {std::numeric_limits<float>::quiet_NaN(), true, false, RenderQueue::OPAQUE_3D},
    };
    for (const Case& c : cases) {
        RenderQueue queue;
        CustomCommand command;
        command.init(c.order);
        command.set3D(c.threeD);
        command.setTransparent(c.transparent);
        queue.push_back(&command);
        EXPECT_EQ(queue.getSubQueueSize(c.list), 1u) << c.order << " 3D " << c.threeD;
        // A total of 1 shows that the command went into the expected list and into no other.
        EXPECT_EQ(queue.size(), 1u);
    }
}

TEST_F(RenderCommandTest, GroupCommandsKeepTheirQueueIdWhenReinitialised)
{
    makeRenderer();
    GroupCommand a;
    GroupCommand b;
    EXPECT_GT(a.getRenderQueueID(), 0);
    EXPECT_NE(a.getRenderQueueID(), b.getRenderQueueID());
    const int idA = a.getRenderQueueID();
    // Commands may be initialised anew many times, so init must not take another id, which would
    // add a queue each time.
    a.init(1);
    EXPECT_EQ(a.getRenderQueueID(), idA);
    // The renderer's own queue and one each for the two groups.
    EXPECT_EQ(renderer->getRenderQueueCount(), 3u);

    int released = 0;
    {
        // The inner scope destroys the group, and with it gives its id back, before the next one
        // is made.
        GroupCommand c;
        released = c.getRenderQueueID();
    }
    GroupCommand d;
    EXPECT_EQ(d.getRenderQueueID(), released) << "a released id is handed out again";
    // The queue of the released id is used again, so the count stays at the four reached while the
    // inner group existed.
    EXPECT_EQ(renderer->getRenderQueueCount(), 4u);
}

TEST_F(RenderCommandTest, AGroupCommandMayOutliveItsRenderer)
{
    makeRenderer();
    auto group = std::make_unique<GroupCommand>();
    // The renderer goes first and the director's pointer to it is cleared, so init and the group's
    // destructor have to manage without one.
    renderer.reset();
    renderDirector.renderer = nullptr;
    group->init(0);
    EXPECT_GE(group->getRenderQueueID(), 0) << "its own id comes back from the pool";
    // Destroyed inside the test on purpose, while the fixture still stands and there is no
    // renderer to return the id to.
    group.reset();
}

} // namespace
} // namespace fw::test

#undef XXH_INLINE_ALL
