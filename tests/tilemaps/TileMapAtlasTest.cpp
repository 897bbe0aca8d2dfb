// The tile-map atlas: one quad per non-empty pixel of a TGA map, visited a
// column at a time; cells read and changed at run time; maps it cannot read.
#include <gtest/gtest.h>

#include "2d/tilemaps/TileMapAtlas.h"
#include "TileMapTestSupport.h"
#include "renderer/TextureAtlas.h"

namespace fw::test {
namespace {

using TileMapAtlasTest = TileMapTest;

::testing::AssertionResult at(const Tex2F& t, float u, float v)
{
    // Exact comparison works for the expected literals because they are quarters and halves, which
    // floats hold exactly.
    if (t.u == u && t.v == v) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << t.u << ", " << t.v << ")";
}

// Rows bottom first: (0, 5, 0) and above it (7, 0, 0); green and blue mark
// each pixel.
std::vector<std::vector<uint8_t>> threeByTwo()
{
    // Red is the item number and zero means empty, so only the second and fourth pixels are
    // filled. Cell (x, y) is at index y * 3 + x.
    return {{0, 1, 2}, {5, 3, 4}, {0, 5, 6}, {7, 7, 8}, {0, 9, 10}, {0, 11, 12}};
}

class TileMapAtlasFixture : public TileMapAtlasTest {
protected:
    // "items.png": 32 x 16, items of 8 x 8, four a row.
    TileMapAtlas* atlasOf(int depth, std::vector<std::vector<uint8_t>> pixels = threeByTwo(), int wide = 3,
                          int high = 2)
    {
        // Both files must exist before create, which loads them by name. Each call overwrites the
        // previous pair.
        writePng("items.png", 32, 16);
        writeText("map.tga", tgaImage(wide, high, depth, pixels));
        return TileMapAtlas::create("items.png", "map.tga", 8, 8);
    }
    // The index is the order in which filled cells were visited, not a cell number. The reference
    // points into the atlas's own array, so a later setTile can change what it shows.
    static const V3F_C4B_T2F_Quad& quad(TileMapAtlas* atlas, int i) { return atlas->getTextureAtlas()->getQuads()[i]; }
};

// Column order puts cell (0, 1) before cell (1, 0); going row by row would swap the two quads.
// Item 7 is at column 7 % 4 = 3 and row 7 / 4 = 1, so its left edge is u = 24 / 32 = 0.75 and its
// top v = 8 / 16 = 0.5.
TEST_F(TileMapAtlasFixture, NonEmptyCellsGetQuadsColumnByColumn)
{
    for (int depth : {24, 32}) {
        SCOPED_TRACE(depth);
        TileMapAtlas* atlas = atlasOf(depth);
        ASSERT_NE(atlas, nullptr);
        // Three by two cells of 8 x 8, empty ones included.
        EXPECT_EQ(atlas->getContentSize(), Size(24, 16));
        ASSERT_EQ(atlas->getTextureAtlas()->getTotalQuads(), 2);
        EXPECT_EQ(atlas->getQuadsToDraw(), 2);
        // Cell (0, 1) holds item 7 (column 3, row 1); cell (1, 0) item 5.
        EXPECT_EQ(quad(atlas, 0).bl.vertices, Vec3(0, 8, 0));
        EXPECT_EQ(quad(atlas, 0).tr.vertices, Vec3(8, 16, 0));
        // The top-left corner has the smaller v, since v grows downwards in the picture while
        // vertex y grows upwards.
        EXPECT_TRUE(at(quad(atlas, 0).tl.texCoords, 0.75f, 0.5f));
        EXPECT_TRUE(at(quad(atlas, 0).br.texCoords, 1.0f, 1.0f));
        EXPECT_EQ(quad(atlas, 1).bl.vertices, Vec3(8, 0, 0));
        EXPECT_TRUE(at(quad(atlas, 1).tl.texCoords, 0.25f, 0.5f));
        EXPECT_EQ(atlas->getTileAt(Vec2(1, 0)), Color3B(5, 3, 4)) << "green and blue as stored";
        EXPECT_EQ(atlas->getTileAt(Vec2(0, 1)), Color3B(7, 7, 8));
    }
}

// The grid counts y from the picture's bottom row whichever way the file
// stores its rows, and an image ID before the pixels shifts nothing.
TEST_F(TileMapAtlasFixture, GridIsTheSameForEveryRowOrder)
{
    writePng("items.png", 32, 16);
    const std::vector<std::vector<uint8_t>> bottomFirst = threeByTwo();
    // The same map stored top row first (descriptor bit 5), after a 9-byte ID.
    std::vector<std::vector<uint8_t>> topFirst(bottomFirst.begin() + 3, bottomFirst.end());
    // The upper row now comes first and the bottom row last.
    topFirst.insert(topFirst.end(), bottomFirst.begin(), bottomFirst.begin() + 3);
    std::string topLeft = tgaImage(3, 2, 24, topFirst);
    // The length has to equal that of the text inserted after the 18-byte header, nine characters
    // with the line break; otherwise the pixels would be read from the wrong place.
    topLeft[0] = 9;
    topLeft[17] = 0x20;
    topLeft.insert(18, "map v1.0\n");
    writeText("bottom.tga", tgaImage(3, 2, 24, bottomFirst));
    writeText("top.tga", topLeft);
    for (const char* map : {"bottom.tga", "top.tga"}) {
        SCOPED_TRACE(map);
        TileMapAtlas* atlas = TileMapAtlas::create("items.png", map, 8, 8);
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->getTextureAtlas()->getTotalQuads(), 2);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                // Both files are checked against the bottom-first list, so a map read upside down
                // would fail here.
                const std::vector<uint8_t>& p = bottomFirst[size_t(y) * 3 + size_t(x)];
                EXPECT_EQ(atlas->getTileAt(Vec2(float(x), float(y))), Color3B(p[0], p[1], p[2])) << x << "," << y;
            }
        }
        EXPECT_EQ(quad(atlas, 0).bl.vertices, Vec3(0, 8, 0));
        EXPECT_EQ(quad(atlas, 1).bl.vertices, Vec3(8, 0, 0));
    }
}

TEST_F(TileMapAtlasFixture, SetTileRedrawsFilledCellsOnly)
{
    TileMapAtlas* atlas = atlasOf(24);
    ASSERT_NE(atlas, nullptr);
    // Red 0 marks an empty cell only when the quads are first built. On a filled cell it selects
    // item 0, and the quad stays.
    atlas->setTile(Color3B(0, 40, 50), Vec2(1, 0));
    EXPECT_EQ(atlas->getTileAt(Vec2(1, 0)), Color3B(0, 40, 50));
    EXPECT_TRUE(at(quad(atlas, 1).tl.texCoords, 0.0f, 0.0f)) << "red 0 on a filled cell draws item 0";
    EXPECT_EQ(quad(atlas, 1).bl.vertices, Vec3(8, 0, 0));

    atlas->setTile(Color3B(2, 0, 0), Vec2(2, 1));
    // The cell keeps its original pixel, green and blue included, because the whole change is
    // refused.
    EXPECT_EQ(atlas->getTileAt(Vec2(2, 1)), Color3B(0, 11, 12)) << "an empty cell cannot be filled";
    EXPECT_EQ(atlas->getTextureAtlas()->getTotalQuads(), 2);

    // A copy and not a reference, so that it still holds the old coordinates after the setTile
    // calls below.
    const V3F_C4B_T2F_Quad first = quad(atlas, 0);
    // Between cells and outside the map: nothing changes.
    for (const Vec2& cell : {Vec2(0.5f, 1), Vec2(3, 0), Vec2(0, -1), Vec2(NAN, 0)}) {
        atlas->setTile(Color3B(3, 0, 0), cell);
        // Reading (0.5, 1) gives the value of cell (0, 1), while writing there is refused. The
        // other three positions, NAN among them, read as zero.
        EXPECT_EQ(atlas->getTileAt(cell), cell == Vec2(0.5f, 1) ? Color3B(7, 7, 8) : Color3B(0, 0, 0));
    }
    // Quad 0 belongs to cell (0, 1), the one a truncated (0.5, 1) would hit.
    EXPECT_TRUE(at(quad(atlas, 0).tl.texCoords, first.tl.texCoords.u, first.tl.texCoords.v))
        << "no other cell's quad is rewritten";
    EXPECT_EQ(atlas->getTileAt(Vec2(5, 5)), Color3B(0, 0, 0));
}

TEST_F(TileMapAtlasFixture, MapsItCannotReadLeaveEveryCellEmpty)
{
    writePng("items.png", 32, 16);
    // Only the depth byte changes, to 8 bits; the type still says true colour and the pixel bytes
    // stay.
    writeText("grey.tga", tgaImage(3, 2, 24, threeByTwo()).replace(16, 1, 1, '\x08'));
    // The full file is 18 header bytes plus 6 * 3 pixel bytes, 36 in all. Cutting it at 25 leaves
    // two pixels and one byte.
    writeText("short.tga", tgaImage(3, 2, 24, threeByTwo()).substr(0, 25));
    for (const char* file : {"grey.tga", "short.tga", "missing.tga"}) {
        SCOPED_TRACE(file);
        TileMapAtlas* atlas = TileMapAtlas::create("items.png", file, 8, 8);
        // An unreadable map still yields a node, just one without quads; only a missing tile
        // picture makes create return null.
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->getTextureAtlas()->getTotalQuads(), 0);
        EXPECT_EQ(atlas->getTileAt(Vec2(0, 0)), Color3B(0, 0, 0));
        // Nothing is asserted afterwards: the call just has to return when there is no map to
        // write to.
        atlas->setTile(Color3B(1, 1, 1), Vec2(0, 0));
    }
    EXPECT_EQ(TileMapAtlas::create("missing.png", "grey.tga", 8, 8), nullptr) << "no tile picture, no node";

    TileMapAtlas* released = atlasOf(24);
    // Releasing the map drops the cell values but not the quads, so reads give zero and the later
    // setTile leaves the count at two.
    released->releaseMap();
    EXPECT_EQ(released->getTileAt(Vec2(0, 1)), Color3B(0, 0, 0));
    released->setTile(Color3B(1, 0, 0), Vec2(0, 1));
    EXPECT_EQ(released->getTextureAtlas()->getTotalQuads(), 2) << "what was drawn stays";
}

} // namespace
} // namespace fw::test
