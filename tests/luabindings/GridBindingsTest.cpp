// Grids, grid nodes and grid actions as scripts see them: the overloads and
// the texts they raise, the grid a running effect makes, and an effect run
// from a script on a grid node.
#include <string>

#include "2d/actions/Grid.h"
#include "2d/actions/NodeGrid.h"
#include "GLBindingTestSupport.h"
#include "LuaTestHelpers.h"

namespace fw::test {
namespace {

// Drives the grid bindings through short Lua snippets, whose results come back through the
// fixture's helpers as booleans, texts, errors or C++ objects. Objects made with let are named in
// later snippets, so the statements of a test build on one another and their order matters. The
// tests go from rejected calls, through plain setters and getters, to effects that run on a grid
// node and give it a grid. Where the script side cannot show enough, the C++ object behind the Lua
// name is examined directly.
class GridBindingsTest : public GLBindingTest {};

TEST_F(GridBindingsTest, EachSignatureShapeRaisesItsOwnText)
{
    let("grid", "fw.Grid3D:create({width = 2, height = 2})");
    let("flip", "fw.FlipX3D:create(1)");
    // The last argument of wrongCountText is the white space in the message, and it varies: the
    // overloaded creators have none, the single-form creators have a newline and a space, and
    // methods and new have a space and a newline. A call with the right count but a wrong type can
    // still get the count text, as in TurnOffTiles:create(1, 'big') with 2 and 2.
    const struct {
        const char* call;
        std::string error;
    } cases[] = {
        {"fw.Waves3D:create(1, {width = 2, height = 2}, 1)", wrongCountText("fw.Waves3D:create", 3, 4, "\n ")},
        {"flip:initWithSize(1, {width = 1, height = 1})",
         "invalid arguments in function 'lua_fw_FlipX3D_initWithSize'"},
        {"fw.TurnOffTiles:create(1, 'big')", wrongCountText("fw.TurnOffTiles:create", 2, 2, "")},
        {"fw.TurnOffTiles:create(1, {width = 2, height = 2}, 3, 4)",
         wrongCountText("fw.TurnOffTiles:create", 4, 2, "")},
        {"fw.NodeGrid:create({x = 0, y = 0, width = 8, height = 8}, 1)",
         wrongCountText("fw.NodeGrid:create", 2, 0, "")},
        {"fw.NodeGrid:create(5)", wrongCountText("fw.NodeGrid:create", 1, 0, "")},
        {"fw.GridBase:create({width = 2, height = 2}, 1)", wrongCountText("fw.GridBase:create", 2, 3, "")},
        {"fw.Grid3D:create({width = 2, height = 2}, 'x')", wrongCountText("fw.Grid3D:create", 2, 4, "")},
        {"grid:initWithSize(1, 2, 3, 4, 5)", wrongCountText("fw.GridBase:initWithSize", 5, 4, " \n")},
        {"fw.Grid3D:new(1)", wrongCountText("fw.Grid3D:Grid3D", 1, 0, " \n")},
        {"fw.ShuffleTiles:create(1, {width = 2, height = 2}, 1):getDelta(1)",
         "invalid arguments in function 'lua_fw_ShuffleTiles_getDelta'"},
        {"fw.WavesTiles3D:create(1, {width = 10, height = 10}, 3)",
         wrongCountText("fw.WavesTiles3D:create", 3, 4, "\n ")},
        {"fw.WavesTiles3D:create(1, 5, 3, 40)", "invalid arguments in function 'lua_fw_WavesTiles3D_create'"},
        {"fw.JumpTiles3D:new():setAmplitude('high')",
         "invalid arguments in function 'lua_fw_JumpTiles3D_setAmplitude'"},
        {"fw.SplitRows:create(1)", wrongCountText("fw.SplitRows:create", 1, 2, "\n ")},
        {"fw.SplitCols:new(1)", wrongCountText("fw.SplitCols:SplitCols", 1, 0, " \n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string error = errorOf(c.call);
        // Compared by its end, so whatever precedes the binding's own message does not matter.
        EXPECT_TRUE(endsWith(error, c.error)) << error;
    }
}

TEST_F(GridBindingsTest, ValuesReadBackAndSettersReturnTheObject)
{
    let("lens", "fw.Lens3D:create(1, {width = 10, height = 10}, {x = 10, y = 20}, 50)");
    EXPECT_TRUE(boolean("local p = lens:getPosition() return p.x == 10 and p.y == 20"));
    let("liquid", "fw.Liquid:create(1, {width = 4, height = 4}, 2, 5)");
    EXPECT_TRUE(boolean("return liquid:setAmplitude(30) == liquid and liquid:getAmplitude() == 30"));
    EXPECT_EQ(text("return tolua.type(fw.TurnOffTiles:create(1, {width = 2, height = 2}))"), "fw.TurnOffTiles");
    let("grid", "fw.Grid3D:create({width = 2, height = 2})");
    // The table has no height, and the read below shows that a missing field counts as 0.
    run("grid:setGridSize({width = 10})");
    EXPECT_TRUE(boolean("local s = grid:getGridSize() return s.width == 10 and s.height == 0"));
    // A 2 x 2 grid has 4 cells of two triangles, 6 indices a cell, which makes 24. The count stays
    // the same after the size changed to 10 x 0.
    EXPECT_EQ(object<Grid3D>("grid")->getIndices().size(), 24u) << "the mesh is not rebuilt";
    let("node", "fw.NodeGrid:new()");
    EXPECT_TRUE(boolean("local r = node:getGridRect()\n"
                        "return r.x == 0 and r.y == 0 and r.width == 0 and r.height == 0 and node:getGrid() == nil"));
    // An empty grid size makes no grid: the creators give nil.
    EXPECT_TRUE(boolean("return fw.Grid3D:create({width = 0, height = 2}) == nil"));
}

TEST_F(GridBindingsTest, WaveAndJumpTilesKeepTheirAmplitudeAndItsRate)
{
    for (const char* kind : {"fw.WavesTiles3D", "fw.JumpTiles3D"}) {
        SCOPED_TRACE(kind);
        let("tiles", std::string(kind) + ":new()");
        // 2.5 and 0.5 have exact binary forms, so they compare equal after passing through a C++
        // float.
        EXPECT_TRUE(boolean("return tiles:setAmplitude(2.5) == tiles and tiles:getAmplitude() == 2.5"));
        EXPECT_TRUE(boolean("return tiles:setAmplitudeRate(0.5) == tiles and tiles:getAmplitudeRate() == 0.5"));
        // Initialising sets the amplitude given and the rate back to 1.
        EXPECT_TRUE(boolean("return tiles:initWithDuration(1, {width = 10, height = 10}, 3, 40)"));
        EXPECT_TRUE(boolean("return tiles:getAmplitude() == 40 and tiles:getAmplitudeRate() == 1"));
        EXPECT_EQ(text("return tolua.type(" + std::string(kind) + ":create(1, {width = 4, height = 4}, 2, 8))"), kind);
    }
    // The split actions take a duration and a count of rows or columns instead of a grid size, so
    // they get a loop of their own.
    for (const char* kind : {"fw.SplitRows", "fw.SplitCols"}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(text("return tolua.type(" + std::string(kind) + ":create(1, 3))"), kind);
        EXPECT_TRUE(boolean("return " + std::string(kind) + ":new():initWithDuration(1, 3)"));
    }
}

TEST_F(GridBindingsTest, ARunningEffectMakesANewGridOfItsKindEachTime)
{
    let("node", "fw.NodeGrid:create()");
    let("waves", "fw.Waves3D:create(1, {width = 4, height = 4}, 1, 5)");
    // Before the effect runs on a grid node it has no grid to answer from.
    EXPECT_TRUE(boolean("return waves:getGrid() == nil and waves:getGridRect() == nil"));
    run("node:runAction(waves)");
    EXPECT_EQ(text("return tolua.type(waves:getGrid())"), "fw.Grid3D");
    // Two calls in one expression give different objects: getGrid on the action builds a grid per
    // call and does not return the one the node holds.
    EXPECT_TRUE(boolean("return waves:getGrid() ~= waves:getGrid()"));
    EXPECT_TRUE(boolean("local r = waves:getGridRect() return r.width == 64 and r.height == 64"));
    let("shuffle", "fw.ShuffleTiles:create(1, {width = 2, height = 2}, 3)");
    // No tiles have been shuffled before the action starts, so there is no delta to return.
    EXPECT_TRUE(boolean("return shuffle:getDelta({width = 0, height = 0}) == nil"));
    run("node:runAction(shuffle)");
    // Every tile moves by whole tiles, and together they make a permutation.
    EXPECT_TRUE(boolean("local seen = {}\n"
                        "for c = 0, 1 do for r = 0, 1 do\n"
                        "  local d = shuffle:getDelta({width = c, height = r})\n"
                        "  local k = (c + d.width) .. ',' .. (r + d.height)\n"
                        "  if seen[k] or d.width % 1 ~= 0 then return false end\n"
                        "  seen[k] = true\n"
                        "end end\n"
                        "return true"));
    EXPECT_EQ(text("return tolua.type(shuffle:getGrid())"), "fw.TiledGrid3D");
    // The node still held the grid from waves, and the second effect has replaced it with a tiled
    // one.
    EXPECT_EQ(text("return tolua.type(node:getGrid())"), "fw.TiledGrid3D");
    auto* node = object<NodeGrid>("node");
    ASSERT_NE(node->getGrid(), nullptr);
    EXPECT_TRUE(node->getGrid()->isActive());
    // Stopping leaves the grid on the node and just makes it inactive, so the pointer is still
    // valid to query.
    run("node:runAction(fw.StopGrid:create())");
    EXPECT_FALSE(node->getGrid()->isActive());
    // The action manager holds the node, which holds the manager: the
    // node never ran in a scene that would clean it up.
    run("node:stopAllActions()");
}

} // namespace
} // namespace fw::test
