// The fast tile map as scripts see it (module fwexp): the tile id and its
// flags as two results, the overloads and their texts, property look-ups,
// object groups, and cells outside the layer.
#include <string>
#include <vector>

#include "2d/core/Director.h"
#include "2d/tilemaps/FastTMXLayer.h"
#include "2d/tilemaps/TMXCells.h"
#include "LuaTestHelpers.h"
#include "TileMapScriptTest.h"

namespace fw::test {
namespace {

// Checks the map and layer functions on a small map of 3 x 2 cells, which scripts reach through
// the globals map and layer. SetUp loads it anew for each test, so a test may change cells,
// properties or object groups without disturbing the next. The helpers run a Lua chunk and return
// its result as text, number or boolean, or test it for nil, while raises compares the error of a
// failing call. A cell's number carries the flip flags in its high bits, and the binding has to
// part them from the id.
class FastTileMapBindingsTest : public TileMapScriptTest {
protected:
    // Cells are listed row by row, so cell (x, y) is entry y * 3 + x, counted from 0: (2, 1) is
    // entry 5, the last one.
    void SetUp() override
    {
        // Row 0: 5 flipped horizontally, 5 flipped vertically, 1; row 1: 2,
        // nothing, 5.
        loadTown(48, 1, {5 | TMXTileHorizontalFlag, 5 | TMXTileVerticalFlag, 1, 2, 0, 5}, "fwexp.TMXTiledMap");
    }
};

TEST_F(FastTileMapBindingsTest, TheClassesAreTypedAndTheMapHasNoNew)
{
    EXPECT_EQ(text("return tolua.type(map)"), "fwexp.TMXTiledMap");
    EXPECT_EQ(text("return tolua.type(layer)"), "fwexp.TMXLayer");
    // Looks the field up without calling it, so a missing function reads as nil and raises
    // nothing.
    EXPECT_TRUE(isNil("return fwexp.TMXTiledMap.new"));
    EXPECT_EQ(text("return tolua.type(fwexp.TMXLayer:new())"), "fwexp.TMXLayer");
    // The base's functions reach both.
    EXPECT_EQ(number("return map:addChild(fw.Node:create()) and map:getChildrenCount()"), 2);
    // A file that cannot be found is answered with nil; only a wrong number of arguments raises.
    EXPECT_TRUE(isNil("return fwexp.TMXTiledMap:create('missing.tmx')"));
    // The last argument is the end of the text: "\n " for these create functions, but " \n" for
    // the layer's methods further down.
    EXPECT_TRUE(raises("fwexp.TMXTiledMap:create()", wrongCountText("fwexp.TMXTiledMap:create", 0, 1, "\n ")));
    EXPECT_TRUE(
        raises("fwexp.TMXTiledMap:createWithXML('x')", wrongCountText("fwexp.TMXTiledMap:createWithXML", 1, 2, "\n ")));
}

TEST_F(FastTileMapBindingsTest, TileIdsComeBackWithTheirFlagsOnlyWhenAskedFor)
{
    struct Case {
        const char* call;
        double gid;
        double flags;
    };
    // The second argument only asks for the flags and its value is ignored, as 12345 shows. The
    // horizontal flag is the top bit of 32 and comes back signed, as -2147483648; the vertical
    // one, a bit lower, stays positive at 1073741824. Without the argument the id is still cleared
    // of its flags and the second result is 0.
    const Case cases[] = {
        {"layer:getTileGIDAt({x = 0, y = 0}, 0)", 5, -2147483648.0},
        {"layer:getTileGIDAt({x = 1, y = 0}, 12345)", 5, 1073741824.0},
        {"layer:getTileGIDAt({x = 0, y = 0})", 5, 0},
        {"layer:getTileGIDAt({x = 1, y = 0})", 5, 0},
        {"layer:getTileGIDAt({x = 0, y = 1}, 0)", 2, 0},
        {"layer:getTileGIDAt({x = 1, y = 1}, 0)", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(number(std::string("local gid = ") + c.call + " return gid"), c.gid);
        EXPECT_EQ(number(std::string("local _, flags = ") + c.call + " return flags"), c.flags);
    }
    // An argument of the wrong kind gives no values and no error.
    for (const char* call :
         {"layer:getTileGIDAt(5)", "layer:getTileGIDAt('x', 0)", "layer:getTileGIDAt({x = 0, y = 0}, 'f')"}) {
        SCOPED_TRACE(call);
        // select('#', ...) counts the results, which tells no value at all (0) from a returned nil
        // (1).
        EXPECT_EQ(number(std::string("return select('#', ") + call + ")"), 0);
    }
    EXPECT_TRUE(
        raises("layer:getTileGIDAt({x = 0, y = 0}, 0, 0)", wrongCountText("fwexp.TMXLayer:getTileGIDAt", 3, 1, " \n")));
    EXPECT_TRUE(raises("layer:getTileGIDAt()", wrongCountText("fwexp.TMXLayer:getTileGIDAt", 0, 1, " \n")));
}

TEST_F(FastTileMapBindingsTest, SetTileGidTakesTheIdWithOrWithoutFlags)
{
    // This cell was empty at first, so setting an id must also work where there was no tile.
    run("layer:setTileGID(3, {x = 1, y = 1})");
    EXPECT_TRUE(boolean("local gid, flags = layer:getTileGIDAt({x = 1, y = 1}, 0) return gid == 3 and flags == 0"));
    run("layer:setTileGID(4, {x = 2, y = 0}, 1073741824)");
    EXPECT_TRUE(
        boolean("local gid, flags = layer:getTileGIDAt({x = 2, y = 0}, 0) return gid == 4 and flags == 1073741824"));
    EXPECT_TRUE(boolean("return layer:setTileGID(1, {x = 2, y = 0}) == layer"));
    // The count is right but the id is of the wrong kind. No overload fits, and the call ends in
    // the count text, which then reads 2 given and 2 expected.
    EXPECT_TRUE(
        raises("layer:setTileGID('x', {x = 0, y = 0})", wrongCountText("fwexp.TMXLayer:setTileGID", 2, 2, " \n")));
    EXPECT_TRUE(raises("layer:setTileGID(2)", wrongCountText("fwexp.TMXLayer:setTileGID", 1, 2, " \n")));
    EXPECT_EQ(text("return tolua.type(layer:getTileAt({x = 0, y = 1}))"), "fw.Sprite");
    // The cell holds the 3 set at the top of this test, so there is a tile to remove.
    EXPECT_TRUE(isNil("return layer:removeTileAt({x = 1, y = 1}):getTileAt({x = 1, y = 1})")) << "an empty cell";
}

TEST_F(FastTileMapBindingsTest, CellsOutsideTheLayerAreRefused)
{
    // Valid cells have x from 0 to 2 and y from 0 to 1, so x = 3 and y = 2 are the first ones past
    // the edge. 1e12 and 1e30 do not fit an int, and C++ leaves such a conversion undefined, so
    // they have to be refused while still numbers. A layer made with new has no cells, which puts
    // even (0, 0) outside.
    const struct {
        const char* call;
        std::string error;
    } cases[] = {
        {"layer:getTileGIDAt({x = 3, y = 0})",
         "invalid arguments in function 'lua_fw_experimental_TMXLayer_getTileGIDAt'"},
        {"layer:getTileGIDAt({x = 1e12, y = 0}, 0)",
         "invalid arguments in function 'lua_fw_experimental_TMXLayer_getTileGIDAt'"},
        {"layer:getTileAt({x = -1, y = 0})", "invalid arguments in function 'lua_fw_experimental_TMXLayer_getTileAt'"},
        {"layer:removeTileAt({x = 0, y = 2})",
         "invalid arguments in function 'lua_fw_experimental_TMXLayer_removeTileAt'"},
        {"layer:setTileGID(2, {x = 7, y = -3})", wrongCountText("fwexp.TMXLayer:setTileGID", 2, 2, " \n")},
        {"layer:setupTileSprite(fw.Sprite:create(), {x = 1e30, y = 0}, 1)",
         "invalid arguments in function 'lua_fw_experimental_TMXLayer_setupTileSprite'"},
        {"fwexp.TMXLayer:new():getTileAt({x = 0, y = 0})",
         "invalid arguments in function 'lua_fw_experimental_TMXLayer_getTileAt'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_TRUE(raises(c.call, c.error));
    }
    // The inner parentheses cut the call down to its first result. This pins the largest allowed
    // position, so that a stricter check would be noticed.
    EXPECT_EQ(number("return (layer:getTileGIDAt({x = 2, y = 1}))"), 5) << "the last cell";
}

TEST_F(FastTileMapBindingsTest, PropertiesReadBackOrAnswerNil)
{
    EXPECT_EQ(text("return map:getProperty('music')"), "calm");
    EXPECT_TRUE(isNil("return map:getProperty('weather')"));
    EXPECT_EQ(text("return layer:getProperty('solid')"), "1");
    EXPECT_TRUE(isNil("return layer:getProperty('slippery')"));
    // Tile 2 has properties of its own and gives a table; tile 1 has none and gives nil, so a
    // script must test the result before indexing it.
    EXPECT_EQ(text("return map:getPropertiesForGID(2).kind"), "water");
    EXPECT_TRUE(isNil("return map:getPropertiesForGID(1)"));
    // Replaces the whole set instead of merging into it, which is why 'solid' is gone two checks
    // later.
    run("layer:setProperties({depth = 3})");
    EXPECT_EQ(number("return layer:getProperties().depth"), 3);
    EXPECT_TRUE(isNil("return layer:getProperty('solid')"));
    EXPECT_TRUE(isNil("return map:getLayer('sky')"));
    EXPECT_EQ(number("return layer:setLayerSize({width = 5, height = 4}):getLayerSize().width"), 5);
}

TEST_F(FastTileMapBindingsTest, ObjectGroupsAreTakenOnlyAsObjectGroups)
{
    EXPECT_EQ(text("return map:getObjectGroups()[1]:getGroupName()"), "spawns");
    let("a", "fw.TMXObjectGroup:new()");
    let("b", "fw.TMXObjectGroup:new()");
    // Elements that are not object groups are dropped without an error and the rest close up: b
    // moves from place 4 to place 2. A value that is no table at all raises, as the last check
    // shows.
    run("map:setObjectGroups({a, fw.Node:create(), 42, b})");
    EXPECT_TRUE(boolean("local g = map:getObjectGroups() return #g == 2 and g[1] == a and g[2] == b"));
    // The new list took the place of the loaded one, and with it went 'spawns'.
    EXPECT_TRUE(isNil("return map:getObjectGroup('spawns')"));
    EXPECT_TRUE(raises("map:setObjectGroups(3)",
                       "invalid arguments in function 'lua_fw_experimental_TMXTiledMap_setObjectGroups'"));
}

} // namespace
} // namespace fw::test
