// Terrain from height maps written by the test: the size rules, heights,
// levels of detail, crack fixing, the index caches and what gets uploaded.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "3d/Terrain.h"
#include "GLCallRecorder.h"
#include "Scene3DTestSupport.h"
#include "platform/Image.h"

namespace fw::test {
namespace {

using PixelRule = std::function<int(int x, int y)>;

// Writes a width x height RGBA map whose red byte is rule(x, y).
std::string writeMap(const std::string& name, int width, int height, const PixelRule& rule)
{
    std::vector<unsigned char> rgba;
    rgba.reserve(static_cast<size_t>(width * height * 4));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The cast keeps only the low eight bits, so a rule must stay within 0 to 255 to
            // arrive unchanged. The slope map's x * 7, for example, peaks at 32 * 7 = 224.
            const auto v = static_cast<unsigned char>(rule(x, y));
            rgba.insert(rgba.end(), {v, v, v, 255});
        }
    }
    Image image;
    EXPECT_TRUE(image.initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), width, height, 8));
    // A map written under a name used before replaces the earlier file. The size test relies on
    // this and creates each terrain before it writes the next map.
    const std::string path = ::testing::TempDir() + "fw_terrain_" + name + ".png";
    EXPECT_TRUE(image.saveToFile(path, false));
    return path;
}

std::string flatMap(int size, int value = 128)
{
    // Size and value are both part of the name, so flat maps of different kinds can exist side by
    // side in one test.
    return writeMap("flat_" + std::to_string(size) + "_" + std::to_string(value), size, size,
                    [value](int, int) { return value; });
}

// A single colour detail texture.
std::string writeTexture(const std::string& name, unsigned char r, unsigned char g, unsigned char b,
                         unsigned char a = 255)
{
    std::vector<unsigned char> rgba;
    // Sixteen equal pixels fill the 4 x 4 picture, so sampling gives the same colour at any
    // texture coordinate.
    for (int i = 0; i < 16; ++i) {
        rgba.insert(rgba.end(), {r, g, b, a});
    }
    Image image;
    EXPECT_TRUE(image.initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), 4, 4, 8));
    const std::string path = ::testing::TempDir() + "fw_terrain_tex_" + name + ".png";
    EXPECT_TRUE(image.saveToFile(path, false));
    return path;
}

Terrain::TerrainData dataFor(const std::string& map, float chunk = 32, float mapScale = 1.0f)
{
    // The map height of 2 stretches pixel values 0 to 255 over -1 to 1, which the height tests
    // below count on. The detail texture is pure red, so the drawing tests can look for red.
    Terrain::TerrainData data(map, writeTexture("red", 255, 0, 0), Size(chunk, chunk), 2.0f, mapScale);
    return data;
}

// Counts what was recorded since the last GLCallRecorder::clear(), so a test clears the recorder
// just before the step it wants to measure.
size_t bufferUploads(GLenum target)
{
    size_t count = 0;
    for (const GLCall& call : GLCallRecorder::callsNamed("glBufferData")) {
        // The target is the first argument of glBufferData, and the recorder keeps integer
        // arguments in order.
        if (call.ints[0] == static_cast<long long>(target)) {
            ++count;
        }
    }
    return count;
}

class TerrainTest : public Scene3DTest {
protected:
    // Looks straight down from above (x, z) at the given height.
    void lookDownFrom(float x, float z, float height = 40.0f)
    {
        camera->setPosition3D(Vec3(x, height, z));
        // The aim point is moved by a hair in z. A view exactly along the y axis would be parallel
        // to an upward up vector and leave the camera's sideways axis undefined.
        camera->lookAt(Vec3(x, 0, z - 0.001f));
    }

    // Looks from (x, height, z) at the origin.
    void lookAtOriginFrom(float x, float z, float height = 40.0f)
    {
        camera->setPosition3D(Vec3(x, height, z));
        camera->lookAt(Vec3(0, 0, 0));
    }
};

TEST_F(TerrainTest, MapSizesGiveTheirChunkGridsOrAreRefused)
{
    struct Case {
        int width, height;
        float chunk;
        Terrain::CrackFixMode mode;
        bool created;
        int chunksPerSide;
        size_t verticesPerChunk;
    };
    using M = Terrain::CrackFixMode;
    // A chunk of 32 cells has 33 vertices a side, 33 * 33 = 1089, and skirts add 33 per side,
    // giving 1221. The limit is 65536 vertices, as 16-bit indices end at 65535: chunk 255 fills it
    // exactly with 256 * 256, chunk 256 needs 257 * 257 = 66049, and skirts on chunk 255 would add
    // 1024 more.
    const Case cases[] = {
        {257, 257, 32, M::STITCH_LOWER, true, 8, 33 * 33},
        {257, 257, 32, M::SKIRT, true, 8, 33 * 33 + 4 * 33},
        // Power-of-two sides: the last chunks are completed from the edge.
        {256, 256, 32, M::STITCH_LOWER, true, 8, 33 * 33},
        {33, 33, 32, M::STITCH_LOWER, true, 1, 33 * 33},
        {300, 300, 32, M::STITCH_LOWER, false, 0, 0},
        {257, 129, 32, M::STITCH_LOWER, false, 0, 0},  // chunk grid not square
        {17, 17, 32, M::STITCH_LOWER, false, 0, 0},    // no whole chunk
        {33, 33, 0, M::STITCH_LOWER, false, 0, 0},     // no cells
        {513, 513, 1, M::STITCH_LOWER, false, 0, 0},   // over 256 chunks a side
        {257, 257, 256, M::STITCH_LOWER, false, 0, 0}, // beyond 16-bit indices
        {256, 256, 255, M::STITCH_LOWER, true, 1, 256 * 256},
        {256, 256, 255, M::SKIRT, false, 0, 0}, // its skirts would pass 16-bit indices
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " chunk " << c.chunk);
        const std::string map = writeMap("size", c.width, c.height, [](int x, int y) { return (x + y) % 256; });
        Terrain* terrain = Terrain::create(dataFor(map, c.chunk), c.mode);
        ASSERT_EQ(terrain != nullptr, c.created);
        // A refused map gives null and has nothing further to check. The assertion above has
        // already made sure that null was expected.
        if (!terrain) {
            continue;
        }
        EXPECT_EQ(terrain->getChunkRows(), c.chunksPerSide);
        EXPECT_EQ(terrain->getChunkColumns(), c.chunksPerSide);
        EXPECT_EQ(terrain->getTerrainSize(), Size(c.width, c.height));
        const int last = c.chunksPerSide - 1;
        // The first and the last chunk are compared because on power-of-two maps the last one is
        // filled up from the edge, yet must have the full vertex count.
        for (const TerrainChunk* chunk : {terrain->getChunk(0, 0), terrain->getChunk(last, last)}) {
            ASSERT_NE(chunk, nullptr);
            EXPECT_EQ(chunk->getVertexCount(), c.verticesPerChunk);
        }
        // One past the last row must give null, not a neighbouring chunk.
        EXPECT_EQ(terrain->getChunk(c.chunksPerSide, 0), nullptr);
    }
    // A file that cannot be read is refused in the same way as a bad size.
    EXPECT_EQ(Terrain::create(dataFor("no/such/map.png")), nullptr);
}

TEST_F(TerrainTest, TheLastChunksOfAPowerOfTwoMapRepeatItsEdge)
{
    const std::string map = writeMap("pow2", 64, 64, [](int x, int y) { return (x * 3 + y * 5) % 256; });
    Terrain* terrain = Terrain::create(dataFor(map), Terrain::CrackFixMode::SKIRT);
    ASSERT_NE(terrain, nullptr);
    // With 64 pixels and chunks of 32 cells, chunk (1, 1) starts at pixel 32 and needs pixels up
    // to 64, but the image ends at 63. Its last row and column therefore have no pixels of their
    // own.
    const TerrainChunk* chunk = terrain->getChunk(1, 1);
    // Local row 32 and column 32 lie past the image: they copy row and column 31.
    for (int i = 0; i <= 32; ++i) {
        // Vertices are stored row by row, 33 to a row, so 32 * 33 + i is local row 32. Whole
        // positions are compared, not just heights: the added cells have no width.
        EXPECT_EQ(chunk->getVertex(static_cast<size_t>(32 * 33 + i)).position,
                  chunk->getVertex(static_cast<size_t>(31 * 33 + i)).position);
        EXPECT_EQ(chunk->getVertex(static_cast<size_t>(i * 33 + 32)).position,
                  chunk->getVertex(static_cast<size_t>(i * 33 + 31)).position);
    }
    // Pixel (32, 32) holds (96 + 160) % 256 = 0, the lowest value. It ties the chunk's first
    // vertex to the right place in the image.
    EXPECT_FLOAT_EQ(chunk->getVertex(0).position.y, terrain->getImageHeight(32, 32));
}

TEST_F(TerrainTest, PixelValuesSpanTheMapHeightAroundZero)
{
    const std::string map = writeMap("values", 33, 33, [](int x, int) { return x == 0 ? 0 : x == 1 ? 255 : 51; });
    Terrain* terrain = Terrain::create(dataFor(map));
    ASSERT_NE(terrain, nullptr);
    EXPECT_FLOAT_EQ(terrain->getImageHeight(0, 5), -1.0f);
    EXPECT_FLOAT_EQ(terrain->getImageHeight(1, 5), 1.0f);
    // 51 / 255 = 0.2, which is -0.6 once stretched over the range -1 to 1.
    EXPECT_FLOAT_EQ(terrain->getImageHeight(2, 5), -0.6f);
    EXPECT_FLOAT_EQ(terrain->getMinHeight(), -1.0f);
    EXPECT_FLOAT_EQ(terrain->getMaxHeight(), 1.0f);
    const std::vector<float> heights = terrain->getHeightData();
    ASSERT_EQ(heights.size(), 33u * 33u);
    // Heights are listed row by row: 33 * 4 + 1 is row 4, column 1, the column filled with 255.
    EXPECT_FLOAT_EQ(heights[33 * 4 + 1], 1.0f);
    // Reads off the image stop at its edge.
    EXPECT_FLOAT_EQ(terrain->getImageHeight(-3, 40), -1.0f);
    // At the largest int, stepping to a neighbouring pixel would overflow if the coordinate were
    // used as it comes. The answer here must still be a unit vector pointing straight up.
    EXPECT_EQ(terrain->getNormal(2147483647, 2147483647), Vec3(0, 1, 0));
}

TEST_F(TerrainTest, HeightUnderAPointInterpolatesAndIsZeroOffTheMap)
{
    // Height rises by 14/255 x 2 per column; scale 1 puts column c at x = c - 16.
    const std::string map = writeMap("slope", 33, 33, [](int x, int) { return x * 7; });
    Terrain* terrain = Terrain::create(dataFor(map));
    ASSERT_NE(terrain, nullptr);
    // Takes fractional columns because the map is linear in x. Column 16.5, for example, gives
    // 115.5 / 255 * 2 - 1, about -0.094.
    const auto pixelHeight = [](float column) { return column * 7.0f / 255.0f * 2.0f - 1.0f; };
    const float step = 14.0f / 255.0f;
    // Scales (step, 2, step) to unit length; the 4 under the root is the square of the middle
    // part.
    const float n = 1.0f / std::sqrt(step * step + 4.0f + step * step);
    struct Case {
        float x, z;
        float height;
        Vec3 normal;
    };
    // A point needs a whole cell around it. At x = 15.5 the column is 15.5 + 16.5 = 32, the last
    // of 33, with no cell beyond it, so the height is 0 and the normal is zero. At -16.6 the
    // column is already below 0.
    const Case cases[] = {
        // The map's corner lies at -16.5: x maps to column x + 16.5.
        {0.0f, 0.0f, pixelHeight(16.5f), Vec3(step * n, 2 * n, step * n)},
        {-16.5f, -16.5f, pixelHeight(0.0f), Vec3(step * n, 2 * n, step * n)},
        {15.5f, 0.0f, 0.0f, Vec3::ZERO},  // on the last column
        {0.0f, 15.5f, 0.0f, Vec3::ZERO},  // on the last row
        {-16.6f, 0.0f, 0.0f, Vec3::ZERO}, // before the first column
        {100.0f, 100.0f, 0.0f, Vec3::ZERO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.z);
        // The start value is neither zero nor a unit vector, so the cases off the map show that
        // the normal is written there and not left alone.
        Vec3 normal(9, 9, 9);
        EXPECT_NEAR(terrain->getHeight(c.x, c.z, &normal), c.height, 1e-4f);
        EXPECT_NEAR(normal.x, c.normal.x, 1e-4f);
        EXPECT_NEAR(normal.y, c.normal.y, 1e-4f);
        EXPECT_NEAR(normal.z, c.normal.z, 1e-4f);
        // The overload without a normal has to agree with the one above, on and off the map.
        EXPECT_NEAR(terrain->getHeight(Vec2(c.x, c.z)), c.height, 1e-4f);
    }
    // The node's y scale scales the heights.
    terrain->setScaleY(2.0f);
    // About 2 * -0.094 = -0.188. The scale is set after the terrain was built, so it has to be
    // applied when the height is asked for.
    EXPECT_NEAR(terrain->getHeight(0.0f, 0.0f), 2.0f * pixelHeight(16.5f), 1e-4f);
}

TEST_F(TerrainTest, DrawsItsDetailTextureLitFromAbove)
{
    struct Case {
        Vec3 lightDir;
        Pixel centre;
    };
    // The vector is the way the light travels: pointing down it strikes the upper face in full,
    // pointing up it misses it.
    const Case cases[] = {
        {Vec3(0, -1, 0), Pixel{255, 0, 0, 255}}, {Vec3(0, 1, 0), Pixel{0, 0, 0, 0}}, // lit from below: dark
    };
    Terrain* terrain = Terrain::create(dataFor(flatMap(33)));
    ASSERT_NE(terrain, nullptr);
    add(terrain);
    lookDownFrom(0, 0);
    for (const Case& c : cases) {
        terrain->setLightDir(c.lightDir);
        // The clear colour is blue so that the dark case can be told apart: a pixel of zeros means
        // the terrain was drawn black, while blue would mean it was not drawn.
        renderFrame(Color4F(0, 0, 1, 1));
        EXPECT_EQ(pixel(kWidth / 2, kHeight / 2), c.centre);
    }
}

// Four detail maps (red, green, blue, white) blended by the alpha map's
// channels, and a grey light map darkening a single detail map.
TEST_F(TerrainTest, AlphaMapBlendsDetailMapsAndTheLightMapDarkens)
{
    struct Case {
        const char* name;
        unsigned char alpha[4];
        Pixel centre;
    };
    // Red, green and blue weigh the first three detail maps, and the fourth gets what alpha leaves
    // over. At alpha 255 the white map adds nothing; at alpha 0 it shows in full.
    const Case cases[] = {
        {"red channel", {255, 0, 0, 255}, Pixel{255, 0, 0, 255}},
        {"green channel", {0, 255, 0, 255}, Pixel{0, 255, 0, 255}},
        {"blue channel", {0, 0, 255, 255}, Pixel{0, 0, 255, 255}},
        {"no alpha", {0, 0, 0, 0}, Pixel{255, 255, 255, 255}},
    };
    lookDownFrom(0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The loop binds by reference, so &c - cases is the index of the case. It gives each alpha
        // map its own file, so that no case meets the picture of another.
        const std::string alphaMap = writeTexture(std::string("alpha_") + std::to_string(&c - cases), c.alpha[0],
                                                  c.alpha[1], c.alpha[2], c.alpha[3]);
        Terrain::TerrainData data(flatMap(33), alphaMap, Terrain::DetailMap(writeTexture("d0", 255, 0, 0), 1),
                                  Terrain::DetailMap(writeTexture("d1", 0, 255, 0), 1),
                                  Terrain::DetailMap(writeTexture("d2", 0, 0, 255), 1),
                                  Terrain::DetailMap(writeTexture("d3", 255, 255, 255), 1), Size(32, 32), 2.0f, 1.0f);
        Terrain* terrain = Terrain::create(data);
        ASSERT_NE(terrain, nullptr);
        terrain->setLightDir(Vec3(0, -1, 0));
        add(terrain);
        renderFrame();
        EXPECT_EQ(pixel(kWidth / 2, kHeight / 2), c.centre);
        // Otherwise this terrain would still be in the scene and cover the same pixels when the
        // next case is drawn.
        terrain->removeFromParent();
    }

    Terrain* lit = Terrain::create(dataFor(flatMap(33)));
    ASSERT_NE(lit, nullptr);
    lit->setLightDir(Vec3(0, -1, 0));
    lit->setLightMap(writeTexture("grey", 128, 128, 128));
    add(lit);
    renderFrame();
    const Pixel centre = pixel(kWidth / 2, kHeight / 2);
    // The red detail texture at 255 times a light map of 128 / 255 gives 128; the tolerance of 1
    // leaves room for rounding in the shader.
    EXPECT_NEAR(centre[0], 128, 1);
    EXPECT_EQ(centre[1], 0);
    EXPECT_EQ(centre[2], 0);
}

TEST_F(TerrainTest, ReloadUploadsAgainAndKeepsDrawing)
{
    Terrain* terrain = Terrain::create(dataFor(flatMap(65)));
    ASSERT_NE(terrain, nullptr);
    terrain->setLightDir(Vec3(0, -1, 0));
    add(terrain);
    lookDownFrom(0, 0);
    renderFrame();
    // Index buffers are made while drawing, not on creation, so this can only be checked after a
    // frame. It also makes the zero after the reload mean something.
    ASSERT_GT(terrain->getCachedIndexBufferCount(), 0u);

    GLCallRecorder::clear();
    terrain->reload();
    // The four chunks' vertices again; the index caches start afresh.
    EXPECT_EQ(bufferUploads(GL_ARRAY_BUFFER), 4u);
    EXPECT_EQ(terrain->getCachedIndexBufferCount(), 0u);
    renderFrame(Color4F(0, 0, 1, 1));
    EXPECT_EQ(pixel(kWidth / 2, kHeight / 2), (Pixel{255, 0, 0, 255}));
    EXPECT_GT(terrain->getCachedIndexBufferCount(), 0u);
}

TEST_F(TerrainTest, IsQueuedAsAnOpaque3DCommand)
{
    Terrain* terrain = Terrain::create(dataFor(flatMap(33)));
    ASSERT_NE(terrain, nullptr);
    terrain->setGlobalZOrder(3);
    // The global z order of 3 must not move the command out of the opaque 3D queue.
    const std::vector<QueuedCommand> list = queued(terrain, RenderQueue::OPAQUE_3D);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].is3D);
    EXPECT_FALSE(list[0].transparent);
}

TEST_F(TerrainTest, ARefusedNewHeightMapDrawsNothing)
{
    Terrain* terrain = Terrain::create(dataFor(flatMap(33)));
    ASSERT_NE(terrain, nullptr);
    add(terrain);
    lookDownFrom(0, 0);
    // A side of 300 is refused, as in the size test. The old chunks must go as well: the terrain
    // ends up empty and does not go on showing the previous map.
    terrain->resetHeightMap(writeMap("refused", 300, 300, [](int, int) { return 9; }));
    EXPECT_EQ(terrain->getChunkRows(), 0);
    EXPECT_EQ(terrain->getQuadRoot(), nullptr);
    // With no map a height query has to answer 0 and not read from the dropped image.
    EXPECT_EQ(terrain->getHeight(0, 0), 0.0f);
    EXPECT_TRUE(queued(terrain, RenderQueue::OPAQUE_3D).empty());
    renderFrame(Color4F(0, 0, 1, 1));
    // The blue clear colour shows through, so the frame ran without the terrain drawing anything.
    EXPECT_EQ(pixel(kWidth / 2, kHeight / 2), (Pixel{0, 0, 255, 255}));

    // A good one brings it back.
    terrain->resetHeightMap(flatMap(65));
    EXPECT_EQ(terrain->getChunkRows(), 2);
    renderFrame(Color4F(0, 0, 1, 1));
    EXPECT_EQ(pixel(kWidth / 2, kHeight / 2), (Pixel{255, 0, 0, 255}));
}

// One chunk centred on the origin; LOD distances 10, 20, 30.
TEST_F(TerrainTest, LodFollowsTheHorizontalCameraDistance)
{
    struct Case {
        float distance;
        int lod;
        uint32_t stitchedIndices; // a lone chunk: the full grid at its step
    };
    // Each level doubles the step, so the cells per side halve: 32, 16, 8, 4, with six indices per
    // cell. The limits belong to the nearer level: 10 is still LOD 0, while 10.5 is LOD 1.
    const Case cases[] = {
        {0.0f, 0, 32 * 32 * 6}, {10.0f, 0, 32 * 32 * 6}, {10.5f, 1, 16 * 16 * 6}, {20.0f, 1, 16 * 16 * 6},
        {25.0f, 2, 8 * 8 * 6},  {30.0f, 2, 8 * 8 * 6},   {30.01f, 3, 4 * 4 * 6},  {500.0f, 3, 4 * 4 * 6},
    };
    Terrain* terrain = Terrain::create(dataFor(flatMap(33)));
    ASSERT_NE(terrain, nullptr);
    terrain->setLODDistance(10, 20, 30);
    // With culling on, a chunk that falls out of view from far away might not be drawn, and its
    // index count would then be out of date.
    terrain->setIsEnableFrustumCull(false);
    add(terrain);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance);
        // The camera stays 60 up throughout. At distance 0 it is thus farther away than all three
        // limits, yet LOD 0 is expected, so the height plays no part in the choice.
        lookAtOriginFrom(c.distance, 0, 60.0f);
        renderFrame();
        EXPECT_EQ(terrain->getChunk(0, 0)->getCurrentLod(), c.lod);
        EXPECT_EQ(terrain->getChunk(0, 0)->getIndexCount(), c.stitchedIndices);
    }
}

TEST_F(TerrainTest, SkirtsAddFourStripsAtTheChunksStep)
{
    Terrain* terrain = Terrain::create(dataFor(flatMap(33)), Terrain::CrackFixMode::SKIRT);
    ASSERT_NE(terrain, nullptr);
    terrain->setLODDistance(10, 20, 30);
    add(terrain);
    struct Case {
        float distance;
        uint32_t triangles;
    };
    // The grid has two triangles per cell, and each of the four skirts two per step along its
    // side. At LOD 0 that is 2048 + 256 = 2304 triangles; at LOD 3 it is 32 + 32 = 64.
    const Case cases[] = {
        {0.0f, 32 * 32 * 2 + 4 * 32 * 2},
        {15.0f, 16 * 16 * 2 + 4 * 16 * 2},
        {45.0f, 4 * 4 * 2 + 4 * 4 * 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance);
        // The tiny z keeps the view from being exactly vertical when the distance is 0, and is too
        // small to affect the level.
        lookAtOriginFrom(c.distance, 0.001f, 60.0f);
        renderFrame();
        EXPECT_EQ(terrain->getChunk(0, 0)->getIndexCount(), c.triangles * 3);
    }
}

TEST_F(TerrainTest, LodAndIndicesChangeOnlyWhenTheViewDoes)
{
    Terrain* terrain = Terrain::create(dataFor(flatMap(65)), Terrain::CrackFixMode::STITCH_LOWER);
    ASSERT_NE(terrain, nullptr);
    add(terrain);
    lookAtOriginFrom(0, 0.001f, 60.0f);
    renderFrame();
    // Kept for comparison, since only a change of level matters here and not which level it is.
    const int lod = terrain->getChunk(0, 0)->getCurrentLod();

    // Nearer LOD distances alone change nothing while the camera stands still.
    terrain->setLODDistance(0.001f, 0.002f, 0.003f);
    GLCallRecorder::clear();
    renderFrame();
    EXPECT_EQ(terrain->getChunk(0, 0)->getCurrentLod(), lod);
    // A frame with an unchanged camera must reuse both kinds of buffer, so neither target may see
    // an upload.
    EXPECT_EQ(bufferUploads(GL_ARRAY_BUFFER), 0u);
    EXPECT_EQ(bufferUploads(GL_ELEMENT_ARRAY_BUFFER), 0u);

    // Moving by 0.001 is enough to have the levels worked out again. The chunk's centre is about
    // 22 units from the camera, far beyond the new limit of 0.003, so it drops to LOD 3.
    lookAtOriginFrom(0, 0.002f, 60.0f);
    renderFrame();
    EXPECT_EQ(terrain->getChunk(0, 0)->getCurrentLod(), 3);
}

TEST_F(TerrainTest, IndexListsAreBuiltOncePerLodSituation)
{
    for (const auto mode : {Terrain::CrackFixMode::SKIRT, Terrain::CrackFixMode::STITCH_LOWER}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // 129 pixels with chunks of 32 cells give four chunks a side, sixteen in all.
        Terrain* terrain = Terrain::create(dataFor(flatMap(129)), mode);
        ASSERT_NE(terrain, nullptr);
        // All sixteen chunks have to be drawn to ask for their index lists; a culled one would
        // make the cache counts depend on the view.
        terrain->setIsEnableFrustumCull(false);
        add(terrain);
        // Far away: every chunk at LOD 3.
        lookAtOriginFrom(0, 1000.0f, 60.0f);
        renderFrame();
        const size_t farCache = terrain->getCachedIndexBufferCount();
        // A skirted chunk's list depends on its own level alone, while a stitched one also depends
        // on the levels of its neighbours, and on whether it has any.
        if (mode == Terrain::CrackFixMode::SKIRT) {
            // Sixteen chunks share one list.
            EXPECT_EQ(farCache, 1u);
            EXPECT_EQ(terrain->getChunk(0, 0)->getIndexBuffer(), terrain->getChunk(3, 2)->getIndexBuffer());
        } else {
            // Corner, edge and inner chunks see different neighbours: nine kinds.
            EXPECT_EQ(farCache, 9u);
            EXPECT_EQ(terrain->getChunk(1, 1)->getIndexBuffer(), terrain->getChunk(2, 2)->getIndexBuffer());
        }
        lookAtOriginFrom(0, 0.001f, 60.0f);
        renderFrame();
        const size_t nearCache = terrain->getCachedIndexBufferCount();
        // The near view needs levels not seen before, and the far lists stay cached beside the new
        // ones, so the count can only grow.
        EXPECT_GT(nearCache, farCache);

        // Back and forth: every situation is in the caches already.
        GLCallRecorder::clear();
        lookAtOriginFrom(0, 1000.0f, 60.0f);
        renderFrame();
        lookAtOriginFrom(0, 0.001f, 60.0f);
        renderFrame();
        // The same two camera positions as before, so an unchanged count and no index uploads show
        // that the lists were found again and not rebuilt.
        EXPECT_EQ(terrain->getCachedIndexBufferCount(), nearCache);
        EXPECT_EQ(bufferUploads(GL_ELEMENT_ARRAY_BUFFER), 0u);
        // Takes this terrain out so that the uploads counted for the next mode are that mode's
        // own.
        terrain->removeFromParent();
    }
}

TEST_F(TerrainTest, OnlySteepChunksAreSmoothedAtCoarseLods)
{
    struct Case {
        const char* name;
        float mapScale;
        bool steep;
    };
    // A rough map: neighbouring pixels differ by up to the whole height range.
    const std::string rough = writeMap("rough", 33, 33, [](int x, int y) { return (x * 97 + y * 57) % 256; });
    const Case cases[] = {
        {"gentle", 10.0f, false}, // slope at most 2 / 10
        {"steep", 0.05f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Terrain* terrain = Terrain::create(dataFor(rough, 32, c.mapScale), Terrain::CrackFixMode::STITCH_LOWER);
        ASSERT_NE(terrain, nullptr);
        terrain->setIsEnableFrustumCull(false);
        // The chunk is borrowed from the terrain and stays valid through the loop because neither
        // the height map nor the terrain is reset.
        const TerrainChunk* chunk = terrain->getChunk(0, 0);
        // Heights span 2 units at most, so with pixels 10 apart the slope cannot pass 0.2, far
        // below 1.2. At 0.05 apart the same map is steep enough.
        EXPECT_EQ(std::fabs(chunk->getSlope()) > 1.2f, c.steep);
        add(terrain);
        // The order from fine to coarse matters, as the vertex buffer carries over from one round
        // to the next and the upload counts below depend on what it held before.
        for (int lod = 0; lod < 4; ++lod) {
            // The chunk's centre is the origin: LOD by distance 5.
            const float limits[4][3] = {{10, 20, 30}, {1, 10, 20}, {1, 2, 10}, {1, 2, 3}};
            // Each row of limits puts distance 5 in the wanted level: 5 is below 10 for LOD 0,
            // between 1 and 10 for LOD 1, between 2 and 10 for LOD 2, and above 3 for LOD 3.
            terrain->setLODDistance(limits[lod][0], limits[lod][1], limits[lod][2]);
            GLCallRecorder::clear();
            // The small shift per round is needed because new limits alone have no effect while
            // the camera stands still.
            lookAtOriginFrom(5.0f + 0.001f * lod, 0, 60.0f);
            renderFrame();
            // Stops the test if the level is not the wanted one, since the checks below would then
            // be about some other level.
            ASSERT_EQ(chunk->getCurrentLod(), lod);
            // Vertex (8, 8) lies on the grid of LODs 2 and 3.
            const size_t probe = 33 * 8 + 8;
            // The chunk keeps its original vertices beside the ones last uploaded, so a difference
            // in height at the probe, index 33 * 8 + 8 = 272, means that smoothing was applied.
            const bool smoothed = chunk->getUploadedVertices()[probe].position.y != chunk->getVertex(probe).position.y;
            EXPECT_EQ(smoothed, c.steep && lod >= 2) << "lod " << lod;
            // The vertex buffer is refilled only when smoothing changes it.
            const size_t expectedUploads = c.steep && lod == 2 ? 1u : (c.steep && lod == 3 ? 1u : 0u);
            // For the steep chunk LODs 0 and 1 use the original vertices, and LODs 2 and 3 each
            // need a fill of their own. The gentle chunk goes through all four levels without one.
            EXPECT_EQ(bufferUploads(GL_ARRAY_BUFFER), expectedUploads) << "lod " << lod;
        }
        terrain->removeFromParent();
    }
}

TEST_F(TerrainTest, FrustumCullingSkipsChunksOutOfView)
{
    Terrain* terrain = Terrain::create(dataFor(flatMap(129)));
    ASSERT_NE(terrain, nullptr);
    add(terrain);
    // Looking straight down at one corner from low: only nearby chunks show.
    lookDownFrom(-48, -48, 5.0f);
    Renderer* renderer = director->getRenderer();
    // The statistics add up over frames, so they are cleared for each count to cover one frame
    // only.
    renderer->clearDrawStats();
    renderFrame();
    const uint64_t culled = renderer->getDrawnBatches();
    EXPECT_GE(culled, 1u);
    // The map has 4 * 4 = 16 chunks, and the camera hangs 5 units above the middle of the corner
    // chunk, so some but not all of them are in view.
    EXPECT_LT(culled, 16u);

    terrain->setIsEnableFrustumCull(false);
    // The position differs by 0.001 from the first one so that the view counts as changed and the
    // chunks are looked at again.
    lookDownFrom(-48, -48.001f, 5.0f);
    renderer->clearDrawStats();
    renderFrame();
    // Each chunk is drawn as one batch, and nothing else in the scene adds to the count.
    EXPECT_EQ(renderer->getDrawnBatches(), 16u);
}

// A flat map seen from above across chunks of three LODs: stitched or
// skirted, the chunks leave no gap.
TEST_F(TerrainTest, ChunksOfDifferentLodsLeaveNoGaps)
{
    for (const auto mode : {Terrain::CrackFixMode::SKIRT, Terrain::CrackFixMode::STITCH_LOWER}) {
        SCOPED_TRACE(static_cast<int>(mode));
        Terrain* terrain = Terrain::create(dataFor(flatMap(129)), mode);
        ASSERT_NE(terrain, nullptr);
        terrain->setLightDir(Vec3(0, -1, 0));
        // Inner chunks LOD 0, edge chunks 1, corner chunks 2.
        terrain->setLODDistance(30, 60, 90);
        add(terrain);
        lookDownFrom(0, 0, 40.0f);
        renderFrame(Color4F(0, 0, 1, 1));
        // The chunk centres lie 16 or 48 units from the middle along each axis. That makes about
        // 23 for an inner chunk, 51 for an edge one and 68 for a corner, which fall below the
        // limits 30, 60 and 90 in turn.
        EXPECT_EQ(terrain->getChunk(1, 1)->getCurrentLod(), 0);
        EXPECT_EQ(terrain->getChunk(0, 1)->getCurrentLod(), 1);
        EXPECT_EQ(terrain->getChunk(0, 0)->getCurrentLod(), 2);
        // Four bytes per pixel, so rows are always a multiple of four bytes and the default pack
        // alignment of glReadPixels adds no padding.
        std::vector<unsigned char> rgba(static_cast<size_t>(kWidth * kHeight * 4));
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int gaps = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            // The terrain is pure red and the clear colour pure blue, so a pixel short of full red
            // or with any blue in it is a gap. The whole condition is evaluated first and adds 0
            // or 1.
            gaps += rgba[i] != 255 || rgba[i + 2] != 0;
        }
        EXPECT_EQ(gaps, 0);
        terrain->removeFromParent();
    }
}

} // namespace
} // namespace fw::test
