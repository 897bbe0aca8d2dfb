// The classic layer: where cells stand in each orientation, vertex Z, how
// flip bits turn a tile, and the cell operations keeping the atlas quads,
// the atlas keys and the tile sprites in step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "2d/Sprite.h"
#include "2d/tilemaps/FastTMXLayer.h"
#include "2d/tilemaps/FastTMXTiledMap.h"
#include "2d/tilemaps/TMXLayer.h"
#include "2d/tilemaps/TMXTiledMap.h"
#include "TileMapTestSupport.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/TextureAtlas.h"

namespace fw::test {
namespace {

using TMXLayerTest = TileMapTest;

// Every cell holds `gid`.
std::vector<uint32_t> filled(int cells, uint32_t gid = 1)
{
    return std::vector<uint32_t>(static_cast<size_t>(cells), gid);
}

// The bottom-left corner of a quad, the smallest x and y of its corners.
Vec2 corner(const V3F_C4B_T2F_Quad& q)
{
    // Takes the minimum over the four corners because a flipped or turned quad may have its bl
    // vertex at another corner.
    return Vec2(std::min({q.tl.vertices.x, q.bl.vertices.x, q.tr.vertices.x, q.br.vertices.x}),
                std::min({q.tl.vertices.y, q.bl.vertices.y, q.tr.vertices.y, q.br.vertices.y}));
}

// Builds a small classic map for each call and hands out its layer "l". The tests then compare the
// layer's answers with the quads in its atlas.
class LayerFixture : public TMXLayerTest {
protected:
    TMXLayer* layerOf(const std::string& orientation, int width, int height, const std::vector<uint32_t>& cells,
                      int tileWidth = 8, int tileHeight = 8, const std::string& mapExtra = "",
                      const std::string& layerExtra = "")
    {
        writeTilePicture();
        map = TMXTiledMap::createWithXML(mapOf(orientation, width, height,
                                               tmxLayer("l", width, height, cells, TmxEncoding::Csv, layerExtra),
                                               tileWidth, tileHeight, mapExtra),
                                         folder);
        // Null if the map was not made or has no such layer, so the tests assert on the result
        // before using it.
        return map ? map->getLayer("l") : nullptr;
    }
    static TextureAtlas* atlas(TMXLayer* layer) { return layer->getTextureAtlas(); }

    // The map of the latest call, not retained here. It owns the layer that was handed out.
    TMXTiledMap* map = nullptr;
};

TEST_F(LayerFixture, CellsStandWhereTheirOrientationPutsThem)
{
    struct Case {
        const char* orientation;
        int tileW, tileH;
        const char* extra;
        Vec2 cell, expected;
    };
    // With y counting up, row 0 of ten orthogonal rows stands at 9 x 32 = 288. Isometric cells
    // move by half tiles: x is 32 x (9 + column - row), 288 for both corners, and y is 16 x (18 -
    // column - row), 288 and then 0. Staggered rows lie half a tile apart, so row 0 stands at 9 x
    // 8 = 72 and row 1 at 64, shifted right by 16.
    const Case cases[] = {
        {"orthogonal", 32, 32, "", Vec2(0, 0), Vec2(0, 288)},
        {"orthogonal", 32, 32, "", Vec2(9, 9), Vec2(288, 0)},
        {"isometric", 64, 32, "", Vec2(0, 0), Vec2(288, 288)},
        {"isometric", 64, 32, "", Vec2(9, 9), Vec2(288, 0)},
        {"staggered", 32, 16, "", Vec2(0, 0), Vec2(0, 72)},
        {"staggered", 32, 16, "", Vec2(0, 1), Vec2(16, 64)},
        // Rows of (28 - 7) = 21 pixels; odd rows shift half a tile right.
        {"hexagonal", 32, 28, "hexsidelength=\"14\" staggeraxis=\"y\" staggerindex=\"odd\"", Vec2(1, 1),
         Vec2(48, 8 * 21)},
        // Columns of (32 - 9) = 23 pixels; odd columns half a tile lower.
        {"hexagonal", 32, 28, "hexsidelength=\"14\" staggeraxis=\"x\" staggerindex=\"odd\"", Vec2(1, 0),
         Vec2(23, 9 * 28 - 14)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.orientation) + " " + std::to_string(c.cell.x) + "," + std::to_string(c.cell.y));
        // The layer is made anew for each case, since orientation and tile size belong to the map.
        TMXLayer* layer = layerOf(c.orientation, 10, 10, filled(100), c.tileW, c.tileH, c.extra);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getPositionAt(c.cell), c.expected);
    }
}

TEST_F(LayerFixture, OrthogonalQuadsFillTheLayerFromItsTopRow)
{
    TMXLayer* layer = layerOf("orthogonal", 3, 2, {1, 2, 0, 3, 0, 4});
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getContentSize(), Size(24, 16));
    // Six cells but four quads, as the empty ones get none. A quad's index therefore differs from
    // its cell's number once an empty cell has come before it.
    ASSERT_EQ(atlas(layer)->getTotalQuads(), 4);
    // In cell order: the two filled cells of the top row at y 8, then those of the bottom row at y
    // 0.
    const Vec2 expected[] = {Vec2(0, 8), Vec2(8, 8), Vec2(0, 0), Vec2(16, 0)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(corner(atlas(layer)->getQuads()[i]), expected[i]) << "quad " << i;
    }
    // GID 3 is the third tile: the left of its texture is 16 / 32.
    EXPECT_FLOAT_EQ(atlas(layer)->getQuads()[2].bl.texCoords.u, 0.5f);
}

TEST_F(LayerFixture, VertexZIsFixedOrFollowsTheRows)
{
    const std::string fixed = "<properties>" + tmxProperty("fw_vertexz", "-5") + "</properties>";
    TMXLayer* layer = layerOf("orthogonal", 2, 2, filled(4), 8, 8, "", "");
    ASSERT_NE(layer, nullptr);
    // Without the property the quads stay at z 0, the base the other two cases are compared with.
    EXPECT_EQ(atlas(layer)->getQuads()[0].tl.vertices.z, 0.0f);

    writeTilePicture();
    // The properties have to stand inside the layer element, before its data, so this writes the
    // element out instead of going through layerOf(), which passes extra attributes. Each call
    // replaces `map`.
    auto layerWith = [&](const std::string& properties, int height) {
        const std::string xml = mapOf("orthogonal", 2, height,
                                      "<layer name=\"l\" width=\"2\" height=\"" + std::to_string(height) + "\">" +
                                          properties + tmxData(filled(2 * height), 2, TmxEncoding::Csv) + "</layer>");
        map = TMXTiledMap::createWithXML(xml, folder);
        return map->getLayer("l");
    };
    TMXLayer* minusFive = layerWith(fixed, 2);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(atlas(minusFive)->getQuads()[i].br.vertices.z, -5.0f);
    }
    TMXLayer* automatic = layerWith("<properties>" + tmxProperty("fw_vertexz", "automatic") +
                                        tmxProperty("fw_alpha_func", "0.5") + "</properties>",
                                    10);
    // Row r of ten gets z = r - 10, so lower rows are nearer. With two columns the last of the 20
    // quads is in row 9.
    EXPECT_EQ(atlas(automatic)->getQuads()[0].tl.vertices.z, -10.0f) << "row 0";
    EXPECT_EQ(atlas(automatic)->getQuads()[19].tl.vertices.z, -1.0f) << "row 9";
    // With the alpha function given beside vertex Z, the layer uses the alpha-test program. The
    // cache hands out one shared program by name, so comparing pointers is enough.
    EXPECT_EQ(automatic->getGLProgramState()->getGLProgram(),
              GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST));
}

TEST_F(LayerFixture, FlipBitsTurnAndMirrorTheTileSprite)
{
    struct Case {
        uint32_t flags;
        Vec2 anchor;
        float rotation;
        bool flipX, flipY;
    };
    // The diagonal bit swaps the tile's axes, which a sprite shows as a quarter turn plus a
    // mirror. One further flip cancels the mirror and leaves a plain turn, of 270 degrees with the
    // vertical bit and 90 with the horizontal one. With both, the mirror is back.
    const Case cases[] = {
        {TMXTileHorizontalFlag, Vec2(0, 0), 0.0f, true, false},
        {TMXTileVerticalFlag, Vec2(0, 0), 0.0f, false, true},
        {TMXTileDiagonalFlag, Vec2(0.5f, 0.5f), 270.0f, true, false},
        {TMXTileDiagonalFlag | TMXTileVerticalFlag, Vec2(0.5f, 0.5f), 270.0f, false, false},
        {TMXTileDiagonalFlag | TMXTileHorizontalFlag, Vec2(0.5f, 0.5f), 90.0f, false, false},
        {TMXTileAllFlags, Vec2(0.5f, 0.5f), 90.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        TMXLayer* layer = layerOf("orthogonal", 2, 2, filled(4));
        ASSERT_NE(layer, nullptr);
        // The sprite is made while the cell is still unflipped, so the call below has to turn a
        // sprite that exists, not set up a new one.
        Sprite* tile = layer->getTileAt(Vec2(1, 0));
        ASSERT_NE(tile, nullptr);
        layer->setTileGID(2, Vec2(1, 0), static_cast<TMXTileFlags>(c.flags));
        EXPECT_EQ(tile->getAnchorPoint(), c.anchor);
        EXPECT_EQ(tile->getRotation(), c.rotation);
        EXPECT_EQ(tile->isFlippedX(), c.flipX);
        EXPECT_EQ(tile->isFlippedY(), c.flipY);
        // A turned tile is placed by its centre.
        const Vec2 origin(8, 8);
        // Cell (1, 0) of a 2 x 2 layer has its corner at (8, 8) and its centre at (12, 12).
        // Turning about the centre keeps the tile within its cell, whereas a turn about the corner
        // would swing it out.
        EXPECT_EQ(tile->getPosition(), c.anchor.x > 0 ? origin + Vec2(4, 4) : origin);
        TMXTileFlags flags;
        EXPECT_EQ(layer->getTileGIDAt(Vec2(1, 0), &flags), 2u);
        // The id comes back without its flags and the flags without the id, so the two can be
        // passed to setTileGID() again as they are.
        EXPECT_EQ(static_cast<uint32_t>(flags), c.flags);
    }
}

TEST_F(LayerFixture, SetTileGIDRewritesInsertsOrRemovesQuads)
{
    // The filled cells are numbers 0, 2, 3 and 4, so cell (2, 0) draws from quad 1.
    TMXLayer* layer = layerOf("orthogonal", 3, 2, {1, 0, 1, 1, 1, 0});
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(atlas(layer)->getTotalQuads(), 4);
    // A copy, not a reference, as a reference would change along with the atlas and the comparison
    // below would prove nothing.
    const V3F_C4B_T2F_Quad before = atlas(layer)->getQuads()[1];

    layer->setTileGID(1, Vec2(2, 0));
    EXPECT_EQ(atlas(layer)->getTotalQuads(), 4) << "the same tile and flags change nothing";
    EXPECT_EQ(std::memcmp(&before, &atlas(layer)->getQuads()[1], sizeof(before)), 0);

    layer->setTileGID(4, Vec2(2, 0));
    // The fourth of four tiles starts at 24 / 32 of the picture. The quad count stays, since the
    // cell had a quad before.
    EXPECT_FLOAT_EQ(atlas(layer)->getQuads()[1].bl.texCoords.u, 0.75f) << "rewritten in place";
    EXPECT_EQ(corner(atlas(layer)->getQuads()[1]), Vec2(16, 8));

    // Cell number 1 goes between the quads of cells 0 and 2, so quad 1 is now the new tile and the
    // one for (2, 0) has moved up to 2.
    layer->setTileGID(3, Vec2(1, 0));
    ASSERT_EQ(atlas(layer)->getTotalQuads(), 5) << "an empty cell gains a quad";
    EXPECT_EQ(corner(atlas(layer)->getQuads()[1]), Vec2(8, 8)) << "in cell order";
    EXPECT_EQ(corner(atlas(layer)->getQuads()[2]), Vec2(16, 8));

    // An id of 0 removes the tile. Its quad was number 3, so the quad of cell (1, 1) moves down
    // into that place, which the corner (8, 0) shows.
    layer->setTileGID(0, Vec2(0, 1));
    EXPECT_EQ(atlas(layer)->getTotalQuads(), 4);
    EXPECT_EQ(layer->getTileGIDAt(Vec2(0, 1)), 0u);
    EXPECT_EQ(corner(atlas(layer)->getQuads()[3]), Vec2(8, 0));
}

TEST_F(LayerFixture, TileSpritesTakeOverTheirQuadsAndEmptyTheirCellWhenRemoved)
{
    TMXLayer* layer = layerOf("orthogonal", 3, 2, {1, 0, 2, 3, 3, 3});
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getTileAt(Vec2(1, 0)), nullptr) << "an empty cell";
    Sprite* tile = layer->getTileAt(Vec2(2, 0));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(layer->getTileAt(Vec2(2, 0)), tile);
    // The cell is number 2, but the empty cell before it has no quad, so its quad is number 1.
    EXPECT_EQ(tile->getAtlasIndex(), 1);
    // The tag is the cell's number along the rows: column 2 + row 0 x 3 columns.
    EXPECT_EQ(tile->getTag(), 2);
    EXPECT_EQ(tile->getPosition(), Vec2(16, 8));
    EXPECT_EQ(atlas(layer)->getTotalQuads(), 5) << "the sprite draws through the quad it took";

    // Removing a tile before it moves the sprite's quad down.
    layer->removeTileAt(Vec2(0, 0));
    EXPECT_EQ(tile->getAtlasIndex(), 0);
    EXPECT_EQ(atlas(layer)->getTotalQuads(), 4);
    layer->setTileGID(1, Vec2(1, 0));
    EXPECT_EQ(tile->getAtlasIndex(), 1) << "and inserting one moves it up";

    // Removing the sprite empties its cell and drops its quad: the insertion above made five, and
    // four are left.
    layer->removeChild(tile, true);
    EXPECT_EQ(layer->getTileGIDAt(Vec2(2, 0)), 0u);
    EXPECT_EQ(atlas(layer)->getTotalQuads(), 4);
    EXPECT_TRUE(layer->getChildren().empty());

    // It shares the layer's texture, and its tag 5 is the number of a real cell, (2, 1). Neither
    // is enough to make it a tile sprite, so the layer must turn it away.
    Sprite* other = Sprite::createWithTexture(layer->getTexture());
    layer->addChild(other, 0, 5);
    EXPECT_TRUE(layer->getChildren().empty()) << "only tile sprites are children";
}

TEST_F(LayerFixture, CellsOutsideTheLayerAreIgnored)
{
    TMXLayer* layer = layerOf("orthogonal", 3, 2, filled(6));
    ASSERT_NE(layer, nullptr);
    // Converting -0.5 to an integer gives 0, so a check made after the conversion would take it
    // for the first cell. NaN fails every ordered comparison, so a check that merely looks for
    // values too small or too large would let it through.
    const Vec2 outside[] = {Vec2(-1, 0), Vec2(3, 0), Vec2(0, 2), Vec2(-0.5f, 0), Vec2(NAN, 0), Vec2(1e9f, 1e9f)};
    for (const Vec2& cell : outside) {
        SCOPED_TRACE(std::to_string(cell.x) + "," + std::to_string(cell.y));
        EXPECT_EQ(layer->getTileGIDAt(cell), 0u);
        EXPECT_EQ(layer->getTileAt(cell), nullptr);
        layer->setTileGID(2, cell);
        layer->removeTileAt(cell);
        // Checked inside the loop so that a failure is reported with the cell that caused it.
        EXPECT_EQ(atlas(layer)->getTotalQuads(), 6);
    }
    layer->releaseMap();
    EXPECT_EQ(layer->getTileGIDAt(Vec2(0, 0)), 0u) << "released tiles read empty";
    // No result to compare: with its tiles released, the layer has to ignore the write instead of
    // reaching for the array.
    layer->setTileGID(2, Vec2(0, 0));
}

TEST_F(LayerFixture, CellsBelowTheTilesetHaveNoQuadToUse)
{
    writeTilePicture();
    // The tileset starts at id 3, so id 1 in the first cell belongs to no tile and gets no quad.
    // The three cells make two quads.
    map = TMXTiledMap::createWithXML(
        tmxMap("orthogonal", 3, 1, 8, 8, tmxTileset(3, 8, 8, "tiles.png", 32, 8) + tmxLayer("l", 3, 1, {1, 3, 4})),
        folder);
    TMXLayer* layer = map->getLayer("l");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(atlas(layer)->getTotalQuads(), 2);
    EXPECT_EQ(layer->getTileAt(Vec2(0, 0)), nullptr);
    // Cell 0 has an id but no quad. A removal going by position in the atlas would take quad 0,
    // which belongs to cell (1, 0).
    layer->removeTileAt(Vec2(0, 0));
    EXPECT_EQ(layer->getTileGIDAt(Vec2(0, 0)), 0u);
    EXPECT_EQ(atlas(layer)->getTotalQuads(), 2) << "no other cell's quad went";

    // Id 4 is one the tileset has, so the cell gains its first quad, in front of the other two.
    layer->setTileGID(4, Vec2(0, 0));
    ASSERT_EQ(atlas(layer)->getTotalQuads(), 3);
    EXPECT_EQ(corner(atlas(layer)->getQuads()[0]), Vec2(0, 0));
    // Id 2 lies below the tileset's first id. The cell keeps the number, as the last check shows,
    // but its quad has to go, or it would still draw the old tile.
    layer->setTileGID(2, Vec2(2, 0));
    EXPECT_EQ(atlas(layer)->getTotalQuads(), 2) << "a tile the tileset cannot draw loses its quad";
    EXPECT_EQ(layer->getTileGIDAt(Vec2(2, 0)), 2u);
}

TEST_F(LayerFixture, HexagonalColumnLayersFindTheirCellsQuads)
{
    // Columns staggered along x are laid down odd columns first.
    const std::string hex = "hexsidelength=\"4\" staggeraxis=\"x\" staggerindex=\"even\"";
    TMXLayer* layer = layerOf("hexagonal", 4, 2, {1, 2, 3, 4, 4, 3, 2, 1}, 8, 8, hex);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(atlas(layer)->getTotalQuads(), 8);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            Sprite* tile = layer->getTileAt(Vec2(static_cast<float>(x), static_cast<float>(y)));
            ASSERT_NE(tile, nullptr);
            // With columns laid down out of order, a quad's index does not follow from the cell's
            // number. Comparing the quad's corner with the cell's own position catches a sprite
            // that was given a neighbour's quad.
            const V3F_C4B_T2F_Quad& quad = atlas(layer)->getQuads()[tile->getAtlasIndex()];
            const Vec2 at = layer->getPositionAt(Vec2(static_cast<float>(x), static_cast<float>(y)));
            EXPECT_EQ(corner(quad), at) << "the sprite holds its own cell's quad";
        }
    }
    // The removal has to find the right quad in that same order. Cell (1, 0) is then empty, while
    // its neighbour (0, 0) still has its sprite.
    layer->removeTileAt(Vec2(1, 0));
    EXPECT_EQ(atlas(layer)->getTotalQuads(), 7);
    EXPECT_EQ(layer->getTileAt(Vec2(1, 0)), nullptr);
    EXPECT_NE(layer->getTileAt(Vec2(0, 0)), nullptr);
}

TEST_F(LayerFixture, ATilesetsOffsetMovesItsTilesOnEveryOrientation)
{
    // Three pixels right and five down, in the file's downward y.
    const std::string offset = "<tileoffset x=\"3\" y=\"5\"/>";
    const struct {
        const char* orientation;
        const char* extra;
    } cases[] = {
        {"orthogonal", ""},
        {"isometric", ""},
        {"staggered", ""},
        {"hexagonal", "hexsidelength=\"4\" staggeraxis=\"y\" staggerindex=\"odd\""},
        {"hexagonal", "hexsidelength=\"4\" staggeraxis=\"x\" staggerindex=\"even\""},
    };
    writeTilePicture();
    for (const auto& c : cases) {
        // The two maps compared below come from the same text and differ in the tileset's inner
        // element alone.
        auto xml = [&](const std::string& inner) {
            return tmxMap(c.orientation, 3, 3, 8, 8,
                          tmxTileset(1, 8, 8, "tiles.png", 32, 8, "", inner) + tmxLayer("l", 3, 3, filled(9)), c.extra);
        };
        // Both layer classes go through the same cases, so their positions cannot drift apart
        // unnoticed.
        for (int kind = 0; kind < 2; ++kind) {
            SCOPED_TRACE(std::string(c.orientation) + " " + c.extra + (kind == 0 ? ", classic" : ", fast"));
            auto positionAt = [&](const std::string& inner, const Vec2& cell) {
                // A map that cannot be made gives a far-off position instead of a crash. If both
                // maps failed, the difference would be 0, which still misses the expected 3 and
                // -5.
                if (kind == 0) {
                    TMXTiledMap* m = TMXTiledMap::createWithXML(xml(inner), folder);
                    return m && m->getLayer("l") ? m->getLayer("l")->getPositionAt(cell) : Vec2(-1000, -1000);
                }
                auto* m = experimental::TMXTiledMap::createWithXML(xml(inner), folder);
                return m && m->getLayer("l") ? m->getLayer("l")->getPositionAt(cell) : Vec2(-1000, -1000);
            };
            for (const Vec2& cell : {Vec2(0, 0), Vec2(1, 2)}) {
                // Subtracting the position without the offset cancels what the orientation adds,
                // so one pair of numbers fits all the cases. The 5 down in the file becomes -5
                // because y counts up here.
                const Vec2 moved = positionAt(offset, cell) - positionAt("", cell);
                EXPECT_NEAR(moved.x, 3.0f, 1e-3f);
                EXPECT_NEAR(moved.y, -5.0f, 1e-3f);
            }
        }
    }
    // The classic layer's quads follow its positions.
    TMXTiledMap* moved = TMXTiledMap::createWithXML(
        tmxMap("orthogonal", 1, 1, 8, 8,
               tmxTileset(1, 8, 8, "tiles.png", 32, 8, "", offset) + tmxLayer("l", 1, 1, {1})),
        folder);
    ASSERT_NE(moved, nullptr);
    ASSERT_NE(moved->getLayer("l"), nullptr);
    // The single cell would stand at (0, 0), so the corner of its quad is the offset itself.
    EXPECT_EQ(corner(atlas(moved->getLayer("l"))->getQuads()[0]), Vec2(3, -5));
}

TEST_F(LayerFixture, AHexagonalTurnIsNoPartOfTheTileId)
{
    // The turn bit sits high in the stored number. Left in, it would make the id far larger than
    // any of the four tiles.
    TMXLayer* layer = layerOf("orthogonal", 2, 1, {2 | TMXTileHexagonalTurnFlag, 3 | TMXTileHexagonalTurnFlag});
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getTileGIDAt(Vec2(0, 0)), 2u);
    EXPECT_EQ(layer->getTileGIDAt(Vec2(1, 0)), 3u);
    // Both cells got a quad, so the bit was also taken off before the tileset was asked whether it
    // has the tile.
    ASSERT_EQ(atlas(layer)->getTotalQuads(), 2);
    // GID 2 is the second tile: the left of its texture is 8 / 32.
    EXPECT_FLOAT_EQ(atlas(layer)->getQuads()[0].bl.texCoords.u, 0.25f);
    EXPECT_FLOAT_EQ(atlas(layer)->getQuads()[1].bl.texCoords.u, 0.5f);
}

} // namespace
} // namespace fw::test
