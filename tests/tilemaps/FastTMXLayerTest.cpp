// The fast layer: the index buffer holds just the quads in view (with room
// for tiles larger than a cell), one command per vertex-Z level in view,
// cells turned into sprites leave the quads, and layers past the reach of
// 16-bit indices draw with 32-bit ones rather than wrapping.
#include <gtest/gtest.h>

#include <set>

#include "2d/Sprite.h"
#include "2d/tilemaps/FastTMXLayer.h"
#include "2d/tilemaps/FastTMXTiledMap.h"
#include "2d/tilemaps/TMXMapInfo.h"
#include "TileMapTestSupport.h"
#include "base/Configuration.h"
#include "renderer/Renderer.h"
#include "renderer/VertexIndexBuffer.h"

namespace fw::test {
namespace {

// Reads what a draw left behind.
class FastLayerProbe : public experimental::TMXLayer {
public:
    // Made from the first layer and tileset of the map, as the map makes its layers.
    static FastLayerProbe* of(TMXMapInfo* info)
    {
        // Both at(0) calls below need a non-empty list, so a map that failed to parse or lacks a
        // layer or a tileset gives null, which the tests assert on.
        if (!info || info->getLayers().empty() || info->getTilesets().empty()) {
            return nullptr;
        }
        auto* layer = new FastLayerProbe();
        // The pool owns the layer from here, so no test releases it and the pointer must not be
        // kept past the pool's next clearing.
        layer->autorelease();
        layer->initWithTilesetInfo(info->getTilesets().at(0), info->getLayers().at(0), info);
        layer->setupTiles();
        return layer;
    }

    // The cells whose quads the index buffer holds after the last draw.
    std::set<std::pair<int, int>> cellsInView() const
    {
        // Turns the cell-to-quad table around into quad-to-cell. A negative entry marks a cell
        // without a quad and is skipped, and a quad no cell claims keeps -1.
        std::vector<int> quadCell(_totalQuads.size(), -1);
        for (size_t i = 0; i < _tileToQuadIndex.size(); ++i) {
            if (_tileToQuadIndex[i] >= 0) {
                quadCell[static_cast<size_t>(_tileToQuadIndex[i])] = static_cast<int>(i);
            }
        }
        const int columns = static_cast<int>(_layerSize.width);
        std::set<std::pair<int, int>> cells;
        for (const Level& level : _levels) {
            // A quad takes six indices, so stepping by six visits one quad at a time. A level's
            // offset and visible count are in quads, hence the factors of six.
            for (int k = 0; k < level.visible * 6; k += 6) {
                const size_t at = static_cast<size_t>(level.offset * 6 + k);
                const uint32_t first = _wideIndices ? _indices32[at] : _indices16[at];
                // A quad has four vertices, so any of its indices divided by four gives its
                // number: 4 to 7 belong to quad 1. If a quad that lost its cell were still
                // indexed, the -1 found here would become the pair (-1, 0), which no expected set
                // holds, so the mistake shows up as a mismatch.
                const int cell = quadCell[first / 4];
                // Cells are numbered along the rows: in a layer of 40 columns, number 41 is column
                // 1 of row 1.
                cells.emplace(cell % columns, cell / columns);
            }
        }
        return cells;
    }
    // Global Z of each command queued by the last draw.
    std::vector<float> commandOrders(size_t queued) const
    {
        std::vector<float> orders;
        for (size_t i = 0; i < queued; ++i) {
            // Nothing checks the range here, so `queued` must not exceed what the last draw made.
            // The tests assert queuedCommands() before they ask.
            orders.push_back(_renderCommands[i]->getGlobalOrder());
        }
        return orders;
    }
    // Counts levels with something visible, as a level without visible quads queues nothing. It
    // reads the layer's own state, so it still works after the renderer has been cleaned.
    size_t queuedCommands() const
    {
        size_t n = 0;
        for (const Level& level : _levels) {
            n += level.visible > 0 ? 1 : 0;
        }
        return n;
    }
    bool wideIndices() const { return _wideIndices; }
    IndexBuffer* indexBuffer() const { return _indexBuffer; }
    size_t indexBytesUploaded() const { return _indexBytesUploaded; }
    int quadCount() const { return static_cast<int>(_totalQuads.size()); }
    // Scans the same index ranges as cellsInView() but keeps the raw vertex number, which shows
    // whether large values survived. An empty view gives 0.
    uint32_t largestIndexInView() const
    {
        uint32_t largest = 0;
        for (const Level& level : _levels) {
            for (int k = 0; k < level.visible * 6; ++k) {
                const size_t at = static_cast<size_t>(level.offset * 6 + k);
                largest = std::max(largest, _wideIndices ? _indices32[at] : uint32_t(_indices16[at]));
            }
        }
        return largest;
    }
};

class FastTMXLayerTest : public TileMapTest {
protected:
    // A square tileset picture of one tile of `side` pixels.
    FastLayerProbe* layerOf(const std::string& orientation, int width, int height, int mapTile, int tilesetTile,
                            const std::string& layerProperties = "", uint32_t gid = 1)
    {
        writePng("tile.png", tilesetTile, tilesetTile);
        // The map's cells are mapTile wide while the tileset's single tile is tilesetTile wide, so
        // passing a larger second value makes tiles that reach out of their cells. The same gid,
        // flip bits included, goes into each cell.
        const std::string xml = tmxMap(
            orientation, width, height, mapTile, mapTile,
            tmxTileset(1, tilesetTile, tilesetTile, "tile.png", tilesetTile, tilesetTile) +
                "<layer name=\"l\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\">" +
                layerProperties +
                tmxData(std::vector<uint32_t>(static_cast<size_t>(width) * height, gid), width, TmxEncoding::Zlib) +
                "</layer>");
        return FastLayerProbe::of(TMXMapInfo::createWithXML(xml, folder));
    }
    // Draws the layer as if its node stood at `offset` in a 960 x 640 view.
    void drawAt(experimental::TMXLayer* layer, const Vec2& offset, uint32_t flags = Node::FLAGS_TRANSFORM_DIRTY)
    {
        Mat4 transform = Mat4::IDENTITY;
        // The matrix is column-major, so elements 12 and 13 are the x and y of its translation.
        transform.m[12] = offset.x;
        transform.m[13] = offset.y;
        layer->draw(director->getRenderer(), transform, flags);
        // Drops the queued commands without rendering them. What the probe reads lives in the
        // layer, so it outlasts this call.
        director->getRenderer()->clean();
    }
    // The expected set for a view on the layer's top-left corner: columns 0 to columns - 1 of rows
    // 0 to rows - 1.
    static std::set<std::pair<int, int>> block(int columns, int rows)
    {
        std::set<std::pair<int, int>> cells;
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < columns; ++x) {
                cells.emplace(x, y);
            }
        }
        return cells;
    }
};

TEST_F(FastTMXLayerTest, OnlyTheCellsInViewAreIndexed)
{
    struct Case {
        const char* name;
        int tilesetTile;
        int columns, rows;
    };
    // A 40 x 40 map of 32-point cells (1280 x 1280) moved down by 640, so
    // the 960 x 640 view shows its top-left 30 x 20 cells.
    const Case cases[] = {
        {"tiles the size of a cell", 32, 30, 20},
        {"tiles twice the size reach in from one more row and column", 64, 31, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new layer for each case, so neither its quads nor its upload count carry over from the
        // case before.
        FastLayerProbe* layer = layerOf("orthogonal", 40, 40, 32, c.tilesetTile);
        ASSERT_NE(layer, nullptr);
        drawAt(layer, Vec2(0, -640));
        EXPECT_EQ(layer->cellsInView(), block(c.columns, c.rows));
        // Six indices of two bytes a quad: 30 x 20 cells take 7,200 bytes and 31 x 21 take 7,812,
        // against 19,200 for the 1,600 cells of the whole layer.
        EXPECT_EQ(layer->indexBytesUploaded(), static_cast<size_t>(c.columns * c.rows * 6 * 2))
            << "only the filled range is uploaded";
    }
}

TEST_F(FastTMXLayerTest, TheViewIsCulledAgainOnlyWhenSomethingMoved)
{
    FastLayerProbe* layer = layerOf("orthogonal", 40, 40, 32, 32);
    ASSERT_NE(layer, nullptr);
    drawAt(layer, Vec2(0, -640));
    // At this offset columns 10 to 39 would be in view, but flags of 0 tell the layer that its
    // transform is unchanged, so the indices of the first draw must stay. The set of cells is what
    // proves it, since both views hold 600 quads.
    drawAt(layer, Vec2(-320, -640), 0);
    EXPECT_EQ(layer->indexBytesUploaded(), 0u + 30 * 20 * 12) << "nothing moved as far as the layer knows";
    EXPECT_EQ(layer->cellsInView(), block(30, 20));
    // The same offset again, now flagged as moved. 320 points are ten columns of 32, so column 9
    // has left on the one side and column 39 has come in on the other.
    drawAt(layer, Vec2(-320, -640));
    const std::set<std::pair<int, int>> cells = layer->cellsInView();
    EXPECT_EQ(cells.count({9, 0}), 0u);
    EXPECT_EQ(cells.count({10, 0}), 1u);
    EXPECT_EQ(cells.count({39, 19}), 1u);
}

TEST_F(FastTMXLayerTest, ASpriteCellLeavesTheQuadsAtTheNextDrawAndKeepsItsTile)
{
    // The vertical flag is part of the stored id, so the test can see that making a sprite loses
    // neither the id nor its flag.
    FastLayerProbe* layer = layerOf("orthogonal", 4, 3, 32, 32, "", 1 | TMXTileVerticalFlag);
    ASSERT_NE(layer, nullptr);
    drawAt(layer, Vec2::ZERO);
    ASSERT_EQ(layer->cellsInView().size(), 12u);

    Sprite* tile = layer->getTileAt(Vec2(2, 1));
    ASSERT_NE(tile, nullptr);
    // Asking again must hand back the sprite already made, not a second one for the same cell.
    EXPECT_EQ(layer->getTileAt(Vec2(2, 1)), tile);
    // Column 2 stands at 2 x 32 = 64. Rows count from the top while y counts up, so row 1 of 3 has
    // one row below it and stands at 32.
    EXPECT_EQ(tile->getPosition(), Vec2(64, 32));
    EXPECT_EQ(tile->getParent(), layer);
    TMXTileFlags flags;
    EXPECT_EQ(layer->getTileGIDAt(Vec2(2, 1), &flags), 1u);
    EXPECT_EQ(flags, TMXTileVerticalFlag);
    // The flags are 0, so it is the change of the cell, not a move, that has to make the layer
    // rebuild its indices. The later draws in this test rely on the same.
    drawAt(layer, Vec2::ZERO, 0);
    EXPECT_EQ(layer->cellsInView().size(), 11u);
    EXPECT_EQ(layer->cellsInView().count({2, 1}), 0u);

    layer->removeChild(tile, true);
    EXPECT_EQ(layer->getTileGIDAt(Vec2(2, 1)), 0u) << "the sprite took the tile with it";
    // The cell was emptied along with its sprite, so setting an id gives it a quad again: 11
    // becomes 12.
    layer->setTileGID(1, Vec2(2, 1));
    drawAt(layer, Vec2::ZERO, 0);
    EXPECT_EQ(layer->cellsInView().size(), 12u);
    // This cell has no sprite, so the removal goes through the quads alone.
    layer->removeTileAt(Vec2(0, 0));
    drawAt(layer, Vec2::ZERO, 0);
    EXPECT_EQ(layer->cellsInView().size(), 11u);
}

TEST_F(FastTMXLayerTest, AutomaticVertexZDrawsEachRowWithItsOwnCommand)
{
    const std::string automatic = "<properties>" + tmxProperty("fw_vertexz", "automatic") + "</properties>";
    FastLayerProbe* layer = layerOf("orthogonal", 4, 30, 32, 32, automatic);
    ASSERT_NE(layer, nullptr);
    // The 30 rows stand 960 points tall; the view shows the bottom 20.
    drawAt(layer, Vec2::ZERO);
    // One command for each row in view: 640 / 32 = 20. The check is an ASSERT because
    // commandOrders(20) below reads that many commands.
    ASSERT_EQ(layer->queuedCommands(), 20u);
    const std::vector<float> orders = layer->commandOrders(20);
    // Automatic vertex Z puts row r of 30 at r - 30, and the command takes it as its global order:
    // row 10 gives -20 and row 29 gives -1, so lower rows draw later.
    EXPECT_EQ(orders.front(), -20.0f) << "row 10";
    EXPECT_EQ(orders.back(), -1.0f) << "row 29";
    // Scrolled up a little: rows that left the view draw nothing.
    drawAt(layer, Vec2(0, 320));
    // The layer now starts 320 points up the view, which leaves room for its bottom ten rows, 20
    // to 29. Levels of the ten rows that left must not be counted or keep old commands.
    EXPECT_EQ(layer->queuedCommands(), 10u);
    EXPECT_EQ(layer->commandOrders(10).front(), -10.0f) << "row 20";
}

TEST_F(FastTMXLayerTest, LayersPastTheReachOfShortIndicesUseWideOnes)
{
    if (!Configuration::getInstance()->checkForGLExtension("GL_OES_element_index_uint")) {
        GTEST_SKIP() << "this GL has no 32-bit indices";
    }
    // 130 x 130 = 16,900 quads, past 16,384; the view shows the last rows
    // and columns.
    FastLayerProbe* layer = layerOf("orthogonal", 130, 130, 8, 8);
    ASSERT_NE(layer, nullptr);
    // The layer is 130 x 8 = 1,040 points wide, 80 more than the view, so this shift brings the
    // last column to the right edge. The last row already stands at the bottom.
    drawAt(layer, Vec2(-80, 0));
    ASSERT_EQ(layer->quadCount(), 16900);
    EXPECT_TRUE(layer->wideIndices());
    ASSERT_NE(layer->indexBuffer(), nullptr);
    EXPECT_TRUE(layer->indexBuffer()->is32Bit());
    // 16,899 x 4 + 3 = 67,599. Cut down to 16 bits it would read 2,063, a vertex of some early
    // quad.
    EXPECT_EQ(layer->largestIndexInView(), 16899u * 4 + 3) << "the last quad's vertices, not wrapped";
}

TEST_F(FastTMXLayerTest, CellsOutsideTheLayerAreIgnored)
{
    FastLayerProbe* layer = layerOf("orthogonal", 4, 3, 32, 32);
    ASSERT_NE(layer, nullptr);
    // Plain row arithmetic would mistake some of these for real cells: column 4 of row 0 gives
    // number 4, which is column 0 of row 1. Row 3 gives 12, one past the last cell.
    for (const Vec2& cell : {Vec2(-1, 0), Vec2(4, 0), Vec2(0, 3), Vec2(1e9f, 0)}) {
        EXPECT_EQ(layer->getTileGIDAt(cell), 0u);
        EXPECT_EQ(layer->getTileAt(cell), nullptr);
        layer->setTileGID(2, cell);
        layer->removeTileAt(cell);
    }
    drawAt(layer, Vec2::ZERO);
    // A removal that had landed in a real cell would leave fewer than 12 quads.
    EXPECT_EQ(layer->cellsInView().size(), 12u);
    EXPECT_EQ(layer->getPositionAt(Vec2(0, 0)), Vec2(0, 64));
}

TEST_F(FastTMXLayerTest, ALayerWithoutItsLayerOrMapRecordIsNotMade)
{
    // A map without a tileset, its one cell empty. The null tileset passed below therefore matches
    // what the map holds.
    auto* map = TMXMapInfo::createWithXML(
        "<map orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"8\" tileheight=\"8\">"
        "<layer name=\"ground\" width=\"1\" height=\"1\"><data encoding=\"csv\">0</data></layer></map>",
        "");
    ASSERT_NE(map, nullptr);
    ASSERT_FALSE(map->getLayers().empty());
    TMXLayerInfo* info = map->getLayers().at(0);
    EXPECT_EQ(experimental::TMXLayer::create(nullptr, nullptr, map), nullptr);
    EXPECT_EQ(experimental::TMXLayer::create(nullptr, info, nullptr), nullptr);
    // A missing tileset alone is accepted. The two calls above differ from this one in a single
    // argument each, so the null layer or map record is what they fail on.
    EXPECT_NE(experimental::TMXLayer::create(nullptr, info, map), nullptr);
}

TEST_F(FastTMXLayerTest, RemovingEveryChildForgetsTheTileSprites)
{
    FastLayerProbe* layer = layerOf("orthogonal", 4, 3, 32, 32);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->getTileAt(Vec2(1, 1)), nullptr);
    layer->removeAllChildren();
    // Removing the children in one go has to empty their cells just as removeChild() does for a
    // single tile sprite.
    EXPECT_EQ(layer->getTileGIDAt(Vec2(1, 1)), 0u);
    // Another cell can still be turned into a sprite, so the layer's record of its sprites remains
    // usable after being emptied.
    EXPECT_NE(layer->getTileAt(Vec2(2, 1)), nullptr);
}

} // namespace
} // namespace fw::test
