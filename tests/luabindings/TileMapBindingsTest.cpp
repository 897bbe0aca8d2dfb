// The tile-map classes as scripts see them: property look-ups that answer
// nil, object lists in and out, overloads and their error texts, setter
// chains, the hand-written tile-id functions, and coordinates outside a map.
#include <string>
#include <vector>

#include "2d/core/Director.h"
#include "2d/tilemaps/TMXCells.h"
#include "2d/tilemaps/TMXLayer.h"
#include "LuaTestHelpers.h"
#include "TileMapScriptTest.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace fw::test {
namespace {

// Loads one small town map per test and calls the tile-map bindings on it from Lua, reading
// results back as script values or from the native layer. The globals map and layer come from
// loadTown and are shared by the chunks of a test. The layer is three cells wide and two high,
// stored row by row, so cell (x, y) has index x + 3 * y. In the list below (2, 0) is therefore
// empty and (0, 1) holds id 3 with the horizontal flip. Tests that change the layer or release its
// tiles depend on the order of their steps.
class TileMapBindingsTest : public TileMapScriptTest {
protected:
    void SetUp() override { loadTown(32, 2, {1, 2, 0, 3 | TMXTileHorizontalFlag, 4, 1}, "fw.TMXTiledMap"); }
};

TEST_F(TileMapBindingsTest, PropertiesReadBackOrAnswerNil)
{
    EXPECT_EQ(text("return map:getProperty('music')"), "calm");
    EXPECT_TRUE(isNil("return map:getProperty('weather')"));
    EXPECT_EQ(text("return layer:getProperty('solid')"), "1");
    EXPECT_TRUE(isNil("return layer:getProperty('slippery')"));
    EXPECT_TRUE(isNil("return map:getObjectGroup('spawns'):getProperty('x')"));
    EXPECT_EQ(text("return map:getObjectGroup('spawns'):getObject('hero').name"), "hero");
    // A group made with new and never filled has an empty list, not nil.
    EXPECT_EQ(number("return #fw.TMXObjectGroup:new():getObjects()"), 0);
    // An unknown object gives an empty table where an unknown property gives nil. The entries are
    // counted with pairs because # does not count string keys.
    EXPECT_EQ(number("local n = 0 for _ in pairs(map:getObjectGroup('spawns'):getObject('nobody')) do n = n + 1 end "
                     "return n"),
              0);
    // 'spawns' is an object group, so it is not found as a layer and does not add to the layer
    // count of 1 below.
    EXPECT_TRUE(isNil("return map:getLayer('spawns')"));
    EXPECT_EQ(number("return fw.TMXTiledMap:new():getLayerNum()"), 0);
    EXPECT_EQ(number("return map:getLayerNum()"), 1);
}

TEST_F(TileMapBindingsTest, ObjectListsKeepTheirOrderAndDropWhatIsNoObject)
{
    let("info", "fw.TMXMapInfo:new()");
    let("a", "fw.TMXLayerInfo:new()");
    let("b", "fw.TMXLayerInfo:new()");
    let("c", "fw.TMXLayerInfo:new()");
    // The number 42 is skipped without leaving a gap: c moves from place 4 to place 3, so the list
    // read back has length 3.
    run("info:setLayers({a, 42, b, c})");
    EXPECT_TRUE(boolean("local l = info:getLayers() return #l == 3 and l[1] == a and l[2] == b and l[3] == c"));
    // An empty table is a valid list and clears the layers, while the 3 passed below is no table
    // and raises.
    run("info:setLayers({})");
    EXPECT_EQ(number("return #info:getLayers()"), 0);
    EXPECT_TRUE(raises("info:setLayers(3)", "invalid arguments in function 'lua_fw_TMXMapInfo_setLayers'"));
    run("info:setTileProperties({['7'] = {kind = 'water'}})");
    EXPECT_EQ(text("return info:getTileProperties()['7'].kind"), "water");
}

TEST_F(TileMapBindingsTest, SettersChainAndOverloadsRaiseTheirTexts)
{
    // Each setter returns the layer, so the getter at the end of the chain sees the new width 5.
    EXPECT_EQ(number("return layer:setLayerName('sky'):setLayerSize({width = 5, height = 4}):getLayerSize().width"), 5);
    EXPECT_EQ(text("return layer:getLayerName()"), "sky");
    EXPECT_TRUE(raises("layer:setTileGID(2)", wrongCountText("fw.TMXLayer:setTileGID", 1, 2, " \n")));
    // The count text reports 3 against 2 because the flags must be a number, and no other form of
    // setTileGID takes three arguments.
    EXPECT_TRUE(raises("layer:setTileGID(2, {x = 0, y = 0}, 'flipped')",
                       wrongCountText("fw.TMXLayer:setTileGID", 3, 2, " \n")));
    EXPECT_TRUE(raises("fw.TMXTiledMap:create()", wrongCountText("fw.TMXTiledMap:create", 0, 1, "\n ")));
    EXPECT_TRUE(raises("fw.TMXLayer:create(layer:getTileSet(), nil, fw.TMXMapInfo:new())",
                       "invalid arguments in function 'lua_fw_TMXLayer_create'"));
}

TEST_F(TileMapBindingsTest, TileIdsComeBackWithTheirFlags)
{
    // With width 3, the cell (0, 1) read below is index 0 + 1 * 3 = 3, the one loaded with the
    // flipped id.
    run("layer:setLayerSize({width = 3, height = 2})");
    // The flags read as a signed word: the horizontal flip is the top bit.
    EXPECT_TRUE(boolean("local gid, flags = layer:getTileGIDAt({x = 0, y = 1}, 0) "
                        "return gid == 3 and flags == -2147483648"));
    // Without the second argument the flags come back as 0 even though the cell is flipped; the id
    // is 3 either way.
    EXPECT_TRUE(boolean("local gid, flags = layer:getTileGIDAt({x = 0, y = 1}) return gid == 3 and flags == 0"));
    EXPECT_TRUE(raises("layer:getTileGIDAt()", wrongCountText("fw.TMXLayer:getTileGIDAt", 0, 1, " \n")));
    EXPECT_TRUE(raises("layer:getTileGIDAt({x = 0, y = 0}, 'flags')",
                       "invalid arguments in function 'lua_fw_TMXLayer_getTileGIDAt'"));
    // 1073741824 is 2 to the power 30, one bit below the sign bit, so it reads back as a positive
    // number.
    run("layer:setTileGID(4, {x = 2, y = 0}, 1073741824)");
    EXPECT_TRUE(boolean("local gid, flags = layer:getTileGIDAt({x = 2, y = 0}, 0) "
                        "return gid == 4 and flags == 1073741824"));
    EXPECT_EQ(text("return tolua.type(layer:getTileAt({x = 1, y = 0}))"), "fw.Sprite");
}

TEST_F(TileMapBindingsTest, SetTilesTakesOneIdPerCell)
{
    auto* layer = object<TMXLayer>("layer");
    EXPECT_TRUE(boolean("return layer:setTiles({4, 3, 0, 1, 2, 1}) == layer"));
    // Copies the six ids from the native array, so the order is checked without going through the
    // getter binding.
    EXPECT_EQ(std::vector<uint32_t>(layer->getTiles(), layer->getTiles() + 6),
              (std::vector<uint32_t>{4, 3, 0, 1, 2, 1}));
    // The outer parentheses keep the first of the two results, dropping the flags. Cell (0, 1) is
    // index 3, which now holds 1.
    EXPECT_EQ(number("return (layer:getTileGIDAt({x = 0, y = 1}))"), 1);

    // Anything but one id per cell leaves the layer's tiles as they were.
    const struct {
        const char* call;
        std::string error;
    } refused[] = {
        {"layer:setTiles({})", "Table's len equal 0"},
        {"layer:setTiles({1, 2})", "fw.TMXLayer:setTiles needs one tile id per cell of the layer (6), got 2"},
        {"layer:setTiles({1, 2, 3, 4, 5, 6, 7})", "needs one tile id per cell of the layer (6), got 7"},
        {"layer:setTiles(5)", "invalid arguments in function 'lua_fw_TMXLayer_setTiles'"},
        {"layer:setTiles()", wrongCountText("fw.TMXLayer:setTiles", 0, 1, " \n")},
        {"fw.TMXLayer:new():setTiles({1})", "needs one tile id per cell of the layer (0), got 1"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.call);
        EXPECT_TRUE(raises(c.call, c.error));
    }
    // The refused lists with numbers in them begin with 1, so a 4 in the first cell shows that
    // none was written even in part.
    EXPECT_EQ(layer->getTiles()[0], 4u);
}

TEST_F(TileMapBindingsTest, TilePropertiesComeByGlobalId)
{
    EXPECT_EQ(text("return map:getPropertiesForGID(3).kind"), "water");
    EXPECT_TRUE(isNil("return map:getPropertiesForGID(1)"));
    // An argument that is no number answers nil, like an id without properties; leaving it out
    // raises.
    EXPECT_TRUE(isNil("return map:getPropertiesForGID('x')"));
    EXPECT_TRUE(raises("map:getPropertiesForGID()", wrongCountText("fw.TMXTiledMap:getPropertiesForGID", 0, 1, " \n")));
}

TEST_F(TileMapBindingsTest, CoordinatesOutsideAMapAreRefused)
{
    // Each pixel is one cell and its colour is the cell's value, so cell (0, 0) reads 4 for g. The
    // black pixel counts as empty but may still be read.
    writeFile("map.tga", tgaImage(2, 1, 24, {{3, 4, 5}, {0, 0, 0}}));
    let("atlas", "fw.TileMapAtlas:create('tiles.png', 'map.tga', 8, 8)");
    EXPECT_EQ(number("return atlas:getTileAt({x = 0, y = 0}).g"), 4);
    EXPECT_EQ(number("return atlas:getTileAt({x = 1, y = 0}).r"), 0) << "an empty cell inside the map";
    auto* layer = object<TMXLayer>("layer");
    // A copy, not the pointer, so that it keeps the old ids whatever the calls below do to the
    // layer.
    const std::vector<uint32_t> before(layer->getTiles(), layer->getTiles() + 6);
    // Checking the index alone would not be enough: (3, 0) gives 3 + 0 * 3 = 3, a real cell in the
    // next row. (0, 2) gives 6, one past the last index 5, and 1e12 does not fit a 32-bit integer.
    // setTileGID answers with its count text even when the count is right, the others with the
    // invalid-arguments text.
    const struct {
        const char* call;
        std::string error;
    } cases[] = {
        {"layer:setTileGID(2, {x = 7, y = -3})", wrongCountText("fw.TMXLayer:setTileGID", 2, 2, " \n")},
        {"layer:setTileGID(2, {x = 3, y = 0}, 0)", wrongCountText("fw.TMXLayer:setTileGID", 3, 2, " \n")},
        {"layer:removeTileAt({x = 3, y = 0})", "invalid arguments in function 'lua_fw_TMXLayer_removeTileAt'"},
        {"layer:getTileAt({x = -1, y = 0})", "invalid arguments in function 'lua_fw_TMXLayer_getTileAt'"},
        {"layer:getTileGIDAt({x = 1e12, y = 0})", "invalid arguments in function 'lua_fw_TMXLayer_getTileGIDAt'"},
        {"layer:getTileGIDAt({x = 0, y = 2}, 0)", "invalid arguments in function 'lua_fw_TMXLayer_getTileGIDAt'"},
        {"fw.TMXLayer:new():getTileAt({x = 0, y = 0})", "invalid arguments in function 'lua_fw_TMXLayer_getTileAt'"},
        {"atlas:getTileAt({x = 2, y = 0})", "invalid arguments in function 'lua_fw_TileMapAtlas_getTileAt'"},
        {"atlas:setTile({r = 1, g = 2, b = 3}, {x = 9, y = 9})",
         "invalid arguments in function 'lua_fw_TileMapAtlas_setTile'"},
        {"fw.TileMapAtlas:new():getTileAt({x = 0, y = 0})",
         "invalid arguments in function 'lua_fw_TileMapAtlas_getTileAt'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_TRUE(raises(c.call, c.error));
    }
    EXPECT_EQ(std::vector<uint32_t>(layer->getTiles(), layer->getTiles() + 6), before);
    // Index 2 + 1 * 3 = 5, so the bounds do not cut off the far corner.
    EXPECT_EQ(number("return (layer:getTileGIDAt({x = 2, y = 1}))"), 1) << "the last cell";
    EXPECT_TRUE(raises("fw.TMXLayer:create(layer:getTileSet(), fw.TMXLayerInfo:new(), nil)",
                       "invalid arguments in function 'lua_fw_TMXLayer_create'"));

    // Once the maps are released no cell is left to read or change.
    EXPECT_TRUE(raises("layer:releaseMap():getTileAt({x = 0, y = 0})",
                       "invalid arguments in function 'lua_fw_TMXLayer_getTileAt'"));
    // Even (0, 0), a valid cell before the release, is refused now.
    EXPECT_TRUE(raises("layer:setTileGID(1, {x = 0, y = 0})", wrongCountText("fw.TMXLayer:setTileGID", 2, 2, " \n")));
    EXPECT_TRUE(raises("atlas:releaseMap():setTile({r = 1, g = 0, b = 0}, {x = 0, y = 0})",
                       "invalid arguments in function 'lua_fw_TileMapAtlas_setTile'"));
}

} // namespace
} // namespace fw::test
