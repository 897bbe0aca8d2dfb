// The texture atlas: editing the quad array, resizing, and drawing runs of
// quads with and without vertex-array objects on the real GL.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "GLQueries.h"
#include "TextureTestSupport.h"
#include "base/fwMacros.h"
#include "renderer/GLProgram.h"
#include "renderer/TextureAtlas.h"

namespace fw::test {
namespace {

// A quad labelled by the x of its first corner.
V3F_C4B_T2F_Quad labelled(float label)
{
    // The braces set every other field to zero, so two labelled quads differ only in their label.
    V3F_C4B_T2F_Quad quad{};
    quad.tl.vertices.x = label;
    return quad;
}

// Reads the quads in use back as letters, undoing the labels: x = 1 gives 'A', x = 2 gives 'B'. An
// empty quad has x = 0 and shows as '@', the character before 'A'. Quads beyond the total are not
// included.
std::string labels(TextureAtlas* atlas)
{
    std::string out;
    for (ssize_t i = 0; i < atlas->getTotalQuads(); ++i) {
        out += static_cast<char>('A' + static_cast<int>(atlas->getQuads()[i].tl.vertices.x) - 1);
    }
    return out;
}

// Compares every byte, so a leftover in a colour or texture coordinate counts as well as one in a
// position.
bool isZero(const V3F_C4B_T2F_Quad& quad)
{
    const V3F_C4B_T2F_Quad zero{};
    return std::memcmp(&quad, &zero, sizeof(quad)) == 0;
}

// The atlas is made by each test, since capacity and texture differ, and released here before the
// base tear-down.
class TextureAtlasTest : public TextureTest {
protected:
    TextureAtlas* atlas = nullptr;

    void TearDown() override
    {
        FW_SAFE_RELEASE_NULL(atlas);
        TextureTest::TearDown();
    }

    // Quads labelled A, B, C ... in an atlas of room `capacity`.
    void fill(const std::string& letters, ssize_t capacity)
    {
        // Lets one test call fill twice; the second call starts over with a new atlas.
        FW_SAFE_RELEASE_NULL(atlas);
        atlas = new TextureAtlas();
        // Editing quads needs no texture, so null is passed here. A failing ASSERT leaves only
        // this helper and not the test that called it.
        ASSERT_TRUE(atlas->initWithTexture(nullptr, capacity));
        for (size_t i = 0; i < letters.size(); ++i) {
            const V3F_C4B_T2F_Quad quad = labelled(static_cast<float>(letters[i] - 'A' + 1));
            atlas->updateQuad(&quad, static_cast<ssize_t>(i));
        }
    }
};

TEST_F(TextureAtlasTest, UpdatingPastTheEndRaisesTheTotal)
{
    fill("AB", 8);
    const V3F_C4B_T2F_Quad quad = labelled(6);
    // Index 5 lies past the 2 quads in use but inside the room of 8. The total becomes 5 + 1 = 6,
    // and the skipped places 2 to 4 must be empty quads.
    atlas->updateQuad(&quad, 5);
    EXPECT_EQ(atlas->getTotalQuads(), 6);
    for (int i = 2; i < 5; ++i) {
        EXPECT_TRUE(isZero(atlas->getQuads()[i])) << i;
    }
    EXPECT_EQ(atlas->getDescription(), "<TextureAtlas | totalQuads = 6>");
}

struct MoveCase {
    std::string before;
    ssize_t from;
    ssize_t amount;
    // Where the run starts once the move is done, counted in the resulting order. Moving B from
    // index 1 to 3 in ABCDE gives ACDBE, with B at index 3.
    ssize_t to;
    std::string after;
};

class AtlasMoveTest : public TextureAtlasTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(AtlasMoveTest, RunsMoveAndTheRestKeepsItsOrder)
{
    const MoveCase& c = GetParam();
    fill(c.before, 8);
    atlas->moveQuadsFromIndex(c.from, c.amount, c.to);
    EXPECT_EQ(labels(atlas), c.after);
}

// The cases are a run moved towards the front, a single quad and a run moved towards the back, and
// a move onto its own place that changes nothing. In the first, EF goes to index 1 and BCD shifts
// up by two.
INSTANTIATE_TEST_SUITE_P(Cases, AtlasMoveTest,
                         ::testing::Values(MoveCase{"ABCDEF", 4, 2, 1, "AEFBCD"}, MoveCase{"ABCDE", 1, 1, 3, "ACDBE"},
                                           MoveCase{"ABCDE", 0, 2, 3, "CDEAB"}, MoveCase{"ABC", 1, 1, 1, "ABC"}));

TEST_F(TextureAtlasTest, InsertingAndRemovingShiftTheQuads)
{
    fill("BCD", 8);
    const V3F_C4B_T2F_Quad a = labelled(1);
    atlas->insertQuad(&a, 0);
    EXPECT_EQ(labels(atlas), "ABCD");
    const V3F_C4B_T2F_Quad e = labelled(5);
    // An index equal to the total is allowed and appends.
    atlas->insertQuad(&e, 4);
    EXPECT_EQ(labels(atlas), "ABCDE");

    atlas->removeQuadAtIndex(1);
    EXPECT_EQ(labels(atlas), "ACDE");
    // Takes two quads from index 1 on, so C and D go and E closes the gap.
    atlas->removeQuadsAtIndex(1, 2);
    EXPECT_EQ(labels(atlas), "AE");
    atlas->removeQuadAtIndex(1);
    EXPECT_EQ(labels(atlas), "A");

    // The used quads from an index slide to another; the total stays.
    fill("ABC", 8);
    // B and C move to places 3 and 4, but the total is still 3, so they lie outside the used range
    // until it is raised by two.
    atlas->moveQuadsFromIndex(1, 3);
    atlas->increaseTotalQuadsWith(2);
    // Only places 3 and 4 are compared; what remains in the places the quads came from is left
    // open.
    EXPECT_EQ(labels(atlas).substr(3), "BC");
    atlas->fillWithEmptyQuadsFromIndex(3, 2);
    EXPECT_TRUE(isZero(atlas->getQuads()[3]) && isZero(atlas->getQuads()[4]));
    // Emptying resets the total only. The room stays, so the atlas can be filled again without a
    // resize.
    atlas->removeAllQuads();
    EXPECT_EQ(atlas->getTotalQuads(), 0);
    EXPECT_EQ(atlas->getCapacity(), 8);
}

TEST_F(TextureAtlasTest, ResizingKeepsWhatFitsAndZeroesTheNewRoom)
{
    fill("ABCDEFG", 10);
    // The total is cut from 7 to 4 along with the room; left at 7 it would reach past the array.
    ASSERT_TRUE(atlas->resizeCapacity(4));
    EXPECT_EQ(atlas->getTotalQuads(), 4);
    EXPECT_EQ(labels(atlas), "ABCD");
    ASSERT_TRUE(atlas->resizeCapacity(10));
    EXPECT_EQ(atlas->getCapacity(), 10);
    // E, F and G once stood in places 4 to 6. Growing again must give zeroed quads there and not
    // bring the old ones back.
    for (int i = 4; i < 10; ++i) {
        EXPECT_TRUE(isZero(atlas->getQuads()[i])) << i;
    }
    EXPECT_TRUE(atlas->resizeCapacity(10));
    // A refused size must leave the array as it was, which the capacity check after it confirms.
    EXPECT_FALSE(atlas->resizeCapacity(-1));
    EXPECT_EQ(atlas->getCapacity(), 10);
    // No room at all is a valid state, and the atlas must be able to grow out of it again.
    ASSERT_TRUE(atlas->resizeCapacity(0));
    EXPECT_EQ(atlas->getTotalQuads(), 0);
    ASSERT_TRUE(atlas->resizeCapacity(2));
    const V3F_C4B_T2F_Quad quad = labelled(1);
    atlas->updateQuad(&quad, 1);
    EXPECT_EQ(atlas->getTotalQuads(), 2);
}

TEST_F(TextureAtlasTest, TheTextureIsHeld)
{
    auto* texture = new Texture2D();
    atlas = TextureAtlas::create(texture, 4);
    ASSERT_NE(atlas, nullptr);
    // TearDown releases the atlas, so the test needs a reference of its own besides the one create
    // deals with.
    atlas->retain();
    // One reference is the test's and one the atlas's; setting a null texture gives the second one
    // back.
    EXPECT_EQ(texture->getReferenceCount(), 2u);
    atlas->setTexture(nullptr);
    EXPECT_EQ(texture->getReferenceCount(), 1u);
    texture->release();
}

// Runs each drawing test twice: with the parameter true, vertex-array objects are reported as
// available, with false they are not.
class AtlasDrawTest : public TextureAtlasTest, public ::testing::WithParamInterface<bool> {
protected:
    Texture2D* white = nullptr;
    GLProgram* program = nullptr;

    void SetUp() override
    {
        TextureAtlasTest::SetUp();
        // Without a GL context nothing below can run, so the set-up stops here.
        if (!_gl) {
            return;
        }
        // This has to happen before a test creates its atlas, so that the atlas lives under one
        // setting from its first buffer to its last draw.
        Configuration::getInstance()->gatherGPUInfo(glQueriesWithVAO(GetParam()));
        if (GetParam() && !Configuration::getInstance()->supportsShareableVAO()) {
            GTEST_SKIP() << "this GL has no vertex-array objects";
        }
        white = new Texture2D();
        const Bytes pixel = solidRgba(1, 1, {255, 255, 255, 255});
        // A single white texel lets the vertex colours come through unchanged, so the pixels can
        // be compared exactly.
        ASSERT_TRUE(white->initWithData(pixel.data(), 4, PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
        program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
        ASSERT_NE(program, nullptr);
        glDisable(GL_BLEND);
    }
    void TearDown() override
    {
        FW_SAFE_RELEASE_NULL(atlas);
        FW_SAFE_RELEASE_NULL(white);
        TextureAtlasTest::TearDown();
    }

    // A quad over clip-space x from `left` to `right`, full height.
    static V3F_C4B_T2F_Quad band(float left, float right, Color4B colour)
    {
        V3F_C4B_T2F_Quad quad{};
        // Clip space has y = 1 at the top, and the texture's v = 0 goes with that edge.
        quad.tl = {Vec3(left, 1, 0), colour, Tex2F(0, 0)};
        quad.bl = {Vec3(left, -1, 0), colour, Tex2F(0, 1)};
        quad.tr = {Vec3(right, 1, 0), colour, Tex2F(1, 0)};
        quad.br = {Vec3(right, -1, 0), colour, Tex2F(1, 1)};
        return quad;
    }

    void draw(ssize_t count, ssize_t start)
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        // Uniforms are set on the program in use, so it has to be made current first.
        program->use();
        program->setUniformsForBuiltins();
        // Clearing the record last leaves only the calls of the atlas itself in it.
        GLCallRecorder::clear();
        atlas->drawNumberOfQuads(count, start);
    }
};

TEST_P(AtlasDrawTest, RunsDrawInOneCallAndUploadOnlyWhenChanged)
{
    atlas = new TextureAtlas();
    ASSERT_TRUE(atlas->initWithTexture(white, 4));
    const V3F_C4B_T2F_Quad red = band(-1, 0, Color4B(255, 0, 0, 255));
    const V3F_C4B_T2F_Quad green = band(0, 1, Color4B(0, 255, 0, 255));
    atlas->updateQuad(&red, 0);
    atlas->updateQuad(&green, 1);

    draw(2, 0);
    EXPECT_EQ(TextureGLContext::pixel(2, 8), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(TextureGLContext::pixel(13, 8), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(GLCallRecorder::callsNamed("glDrawElements").size(), 1u);
    EXPECT_EQ(director.renderer->getDrawnBatches(), 1u);
    // 2 quads of two triangles each count as 2 * 6 = 12 vertices, one for each index.
    EXPECT_EQ(director.renderer->getDrawnVertices(), 12u);

    // Unchanged: nothing is uploaded again. A run from quad 1 starts at
    // index byte 12.
    draw(1, 1);
    EXPECT_EQ(GLCallRecorder::uploadedBytes(), 0);
    const auto draws = GLCallRecorder::callsNamed("glDrawElements");
    ASSERT_EQ(draws.size(), 1u);
    // Six indices for one quad. The offset is 1 quad * 6 indices * 2 bytes for an unsigned short =
    // 12.
    EXPECT_EQ(draws[0].ints, (std::vector<long long>{GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, 12}));
    EXPECT_EQ(TextureGLContext::pixel(2, 8), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(TextureGLContext::pixel(13, 8), (std::array<int, 4>{0, 255, 0, 255}));

    // A write through the array counts as a change.
    atlas->getQuads()[1] = band(0, 1, Color4B(0, 0, 255, 255));
    // getQuads hands out a writable array, so the atlas cannot see the write itself. The new blue
    // must still reach the GL, and after the draw the atlas counts as clean.
    draw(2, 0);
    EXPECT_EQ(TextureGLContext::pixel(13, 8), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_FALSE(atlas->isDirty());

    // After a resize the buffers are refilled and still draw.
    ASSERT_TRUE(atlas->resizeCapacity(3));
    // Room for 3 still keeps both quads, so the picture must be the same as before the resize.
    draw(2, 0);
    EXPECT_EQ(TextureGLContext::pixel(2, 8), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(TextureGLContext::pixel(13, 8), (std::array<int, 4>{0, 0, 255, 255}));
}

TEST_P(AtlasDrawTest, NothingToDrawMakesNoCallAndCountsNothing)
{
    atlas = new TextureAtlas();
    ASSERT_TRUE(atlas->initWithTexture(white, 4));
    // With the cached GL state dropped, a needless bind would really reach the GL and be recorded,
    // instead of being filtered out as already set.
    GL::invalidateStateCache();
    GLCallRecorder::clear();
    atlas->drawNumberOfQuads(0, 0);
    atlas->drawQuads(); // none in use
    EXPECT_TRUE(GLCallRecorder::calls().empty());
    EXPECT_EQ(director.renderer->getDrawnBatches(), 0u);
    EXPECT_EQ(director.renderer->getDrawnVertices(), 0u);

    // A run past the room is cut to it.
    const V3F_C4B_T2F_Quad red = band(-1, 1, Color4B(255, 0, 0, 255));
    atlas->updateQuad(&red, 3);
    // Five quads from index 3 would end at 8, but the room is 4. One quad is left, hence the count
    // of 6 indices below.
    draw(5, 3);
    EXPECT_EQ(GLCallRecorder::callsNamed("glDrawElements")[0].ints[1], 6);
    EXPECT_EQ(TextureGLContext::pixel(8, 8), (std::array<int, 4>{255, 0, 0, 255}));
}

// The name function makes the two runs readable in the test report, where they would otherwise be
// numbered.
INSTANTIATE_TEST_SUITE_P(VertexArrays, AtlasDrawTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("WithVAO") : std::string("WithoutVAO");
                         });

} // namespace
} // namespace fw::test
