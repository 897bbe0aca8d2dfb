// The tile effects rebuild each tile of a TiledGrid3D from its base tile:
// switching tiles off in a seeded order, shuffling them by whole steps,
// fading them out from a corner or an edge, waving and jumping them, and
// splitting rows and columns off the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "2d/actions/ActionTiledGrid.h"
#include "GridsTestSupport.h"

namespace fw::test {
namespace {

// A tile switched off has all its corners at the origin. A base tile cannot be mistaken for one:
// even tile (0, 0) has just its bottom left corner there.
bool isOff(const GridTileQuad& q)
{
    for (const Vec3* corner : {&q.bl, &q.br, &q.tl, &q.tr}) {
        if (corner->x != 0 || corner->y != 0 || corner->z != 0) {
            return false;
        }
    }
    return true;
}

bool sameQuad(const GridTileQuad& a, const GridTileQuad& b)
{
    return a.bl == b.bl && a.br == b.br && a.tl == b.tl && a.tr == b.tr;
}

// As in the mesh tests, run starts an effect on a new node and update is called by hand. The
// expected values come from the grid's own base tiles, or from a formula in the test.
class TileEffectsTest : public GridSceneTest {
protected:
    template <class A>
    A* run(A* action)
    {
        node = addGridNode();
        return start(action, node);
    }
    // Reads the grid of the node made by the last run. The cast is unchecked and relies on the
    // effect having put a TiledGrid3D there.
    TiledGrid3D* grid() const { return static_cast<TiledGrid3D*>(node->getGrid()); }

    // The tiles a turn-off leaves off at time t, in the order of `tiles`.
    std::vector<bool> offAt(TurnOffTiles* action, float t, int columns, int rows)
    {
        // The action is updated, but the tiles are read through grid(), so the action passed in
        // must be the one started last.
        action->update(t);
        std::vector<bool> off;
        for (const Vec2& p : tiles(columns, rows)) {
            off.push_back(isOff(grid()->getTile(p)));
        }
        return off;
    }

    NodeGrid* node = nullptr;
};

TEST_F(TileEffectsTest, TurnOffTilesGoesFromAllOnToAllOffInASeededOrder)
{
    auto* first = run(TurnOffTiles::create(1.0f, Size(4, 3)));
    EXPECT_EQ(offAt(first, 0.0f, 4, 3), std::vector<bool>(12, false));
    EXPECT_EQ(offAt(first, 1.0f, 4, 3), std::vector<bool>(12, true));
    // Going back from 1 to 0.5 switches tiles on again, since each update decides for every tile.
    // Half of 12 tiles leaves 6 off.
    const std::vector<bool> halfway = offAt(first, 0.5f, 4, 3);
    EXPECT_EQ(std::count(halfway.begin(), halfway.end(), true), 6);

    // Without a seed the order is the same at every start, whatever the
    // generator did in between.
    std::rand();
    // The rand call above has moved the generator on, so an equal result shows that the start does
    // not depend on the generator's state.
    auto* second = run(TurnOffTiles::create(1.0f, Size(4, 3)));
    EXPECT_EQ(offAt(second, 0.5f, 4, 3), halfway);

    // The seed -1 leaves the generator as it is: the order follows it.
    std::vector<std::vector<bool>> orders;
    for (unsigned int seed : {5u, 5u, 6u}) {
        // Seeded before run, because the order is drawn when the action starts. UINT_MAX is -1 as
        // an unsigned value.
        std::srand(seed);
        orders.push_back(offAt(run(TurnOffTiles::create(1.0f, Size(4, 3), UINT_MAX)), 0.5f, 4, 3));
    }
    EXPECT_EQ(orders[0], orders[1]);
    // This compares which six tiles are off at half time, not the full orders. Two orders that
    // differ only within a half would look equal here.
    EXPECT_NE(orders[0], orders[2]);
}

TEST_F(TileEffectsTest, ShuffleTilesMovesEveryTileToADistinctPlaceByWholeSteps)
{
    auto* shuffle = run(ShuffleTiles::create(1.0f, Size(4, 3), 7));
    shuffle->update(0.0f);
    EXPECT_EQ(grid()->getVertices(), grid()->getBaseVertices());
    shuffle->update(1.0f);
    // A step is 16 wide and 64 / 3, about 21.33, high. At the end a tile's shift is cut to whole
    // points: one row up is 21, two rows up are 42.
    const Vec2 step = grid()->getStep();
    std::set<std::pair<int, int>> places;
    int moved = 0;
    for (const Vec2& p : tiles(4, 3)) {
        // The delta counts tiles, not points, so adding it to the tile's own place gives the place
        // it goes to.
        const Size delta = shuffle->getDelta(Size(p.x, p.y));
        EXPECT_EQ(delta.width, std::trunc(delta.width));
        const GridTileQuad tile = grid()->getTile(p);
        const GridTileQuad base = grid()->getBaseTile(p);
        EXPECT_EQ(tile.bl.x - base.bl.x, std::trunc(delta.width * step.x)) << where(p);
        EXPECT_EQ(tile.tr.y - base.tr.y, std::trunc(delta.height * step.y)) << where(p);
        places.emplace(static_cast<int>(p.x + delta.width), static_cast<int>(p.y + delta.height));
        moved += delta.width != 0 || delta.height != 0;
    }
    // The set drops duplicates, so 12 entries mean that no two tiles share a place. Pairs sort by
    // x and then by y, so the first and last entries are the two opposite corners.
    EXPECT_EQ(places.size(), 12u) << "a permutation of the places";
    EXPECT_EQ(*places.begin(), std::make_pair(0, 0));
    EXPECT_EQ(*places.rbegin(), std::make_pair(3, 2));
    // An order that left every tile where it was would pass all the checks above.
    EXPECT_GT(moved, 0);
    EXPECT_TRUE(shuffle->getDelta(Size(4, 0)).equals(Size::ZERO)) << "off the grid";
    // No order has been drawn before the start, so there is no delta to look up and zero comes
    // back.
    EXPECT_TRUE(keep(ShuffleTiles::create(1.0f, Size(4, 3), 7))->getDelta(Size(1, 1)).equals(Size::ZERO))
        << "before a start";
}

TEST_F(TileEffectsTest, FadingTilesStartWholeAndLoseTheFirstTileAtOnce)
{
    auto* fade = run(FadeOutTRTiles::create(1.0f, Size(4, 4)));
    fade->update(0.0f);
    EXPECT_EQ(grid()->getVertices(), grid()->getBaseVertices());
    // Tile (0, 0) has x + y = 0, so its fraction is 0 at any time after the start, however small.
    // Time 0 is a case of its own, in which every tile is whole.
    for (float t : {0.01f, 0.5f}) {
        fade->update(t);
        EXPECT_TRUE(isOff(grid()->getTile(Vec2(0, 0)))) << t;
    }
    // At 0.5 the diagonal x + y = 4 is whole; x + y = 3 shrank towards its
    // centre by (1 - (3/4)^6) of half a step.
    EXPECT_TRUE(sameQuad(grid()->getTile(Vec2(3, 1)), grid()->getBaseTile(Vec2(3, 1))));
    // The power is about 0.178, so the shrink is about 0.822 * 8 = 6.58. The left side of tile (2,
    // 1) moves from 32 to about 38.58 and its top from 32 to about 25.42.
    const float shrink = (1.0f - std::pow(0.75f, 6.0f)) * 8.0f;
    const GridTileQuad tile = grid()->getTile(Vec2(2, 1));
    const GridTileQuad base = grid()->getBaseTile(Vec2(2, 1));
    EXPECT_FLOAT_EQ(tile.bl.x, base.bl.x + shrink);
    EXPECT_FLOAT_EQ(tile.tr.y, base.tr.y - shrink);

    auto* up = run(FadeOutUpTiles::create(1.0f, Size(2, 4)));
    up->update(0.5f);
    // Half of 4 rows is 2, so row 1 keeps 1/64 of its height: enough not to be switched off, and
    // still at its full width.
    const GridTileQuad upTile = grid()->getTile(Vec2(1, 1)); // (1 / 2)^6
    EXPECT_EQ(upTile.bl.x, grid()->getBaseTile(Vec2(1, 1)).bl.x) << "only heights shrink";
    EXPECT_LT(upTile.tl.y, grid()->getBaseTile(Vec2(1, 1)).tl.y);
}

TEST_F(TileEffectsTest, TheFadeTestsFollowTheirCornerOrEdge)
{
    // None of the four is started: testFunc needs just the grid size and the time. The table holds
    // them all as FadeOutTRTiles, so each call has to reach the override of the actual class.
    auto* tr = keep(FadeOutTRTiles::create(1.0f, Size(4, 2)));
    auto* bl = keep(FadeOutBLTiles::create(1.0f, Size(4, 2)));
    auto* up = keep(FadeOutUpTiles::create(1.0f, Size(4, 2)));
    auto* down = keep(FadeOutDownTiles::create(1.0f, Size(4, 2)));
    struct Case {
        const char* name;
        FadeOutTRTiles* fade;
        Size tile;
        float t;
        float expected;
    };
    // On 4 x 2 tiles, TR at 0.5 divides 2 + 1 by 2 + 1. BL at 0.75 has 1 + 0.5 left and divides it
    // by 3 + 1; its own corner would divide by zero and gives 1 instead. Up at 0.25 divides row 1
    // by 0.5 and gives 64, so results above 1 are not cut off. Down divides the 1 left at 0.5 by
    // the row, with 0.1 standing in for row 0.
    const Case cases[] = {
        {"TR at the start", tr, Size(2, 1), 0.0f, 1.0f},
        {"TR", tr, Size(2, 1), 0.5f, std::pow(3.0f / 3.0f, 6.0f)},
        {"BL at its own corner", bl, Size(0, 0), 0.5f, 1.0f},
        {"BL", bl, Size(3, 1), 0.75f, std::pow(1.5f / 4.0f, 6.0f)},
        {"Up at the start", up, Size(1, 1), 0.0f, 1.0f},
        {"Up", up, Size(1, 1), 0.25f, std::pow(1.0f / 0.5f, 6.0f)},
        {"Down, bottom row", down, Size(1, 0), 0.5f, std::pow(1.0f / 0.1f, 6.0f)},
        {"Down", down, Size(1, 1), 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.fade->testFunc(c.tile, c.t), c.expected) << c.name;
    }
}

TEST_F(TileEffectsTest, WavingTilesSetTheirDepthAndJumpingNeighboursMoveInOppositePhase)
{
    auto* waves = run(WavesTiles3D::create(1.0f, Size(4, 4), 2, 6.0f));
    waves->update(0.3f);
    for (const Vec2& p : tiles(4, 4)) {
        const GridTileQuad q = grid()->getTile(p);
        const GridTileQuad base = grid()->getBaseTile(p);
        // The depth is taken from the bottom left corner of the base tile and given to all four
        // corners, which keeps the tile flat. For tile (1, 1) it is sin(1.2 pi + 0.32) * 6, about
        // -4.87.
        const float z = std::sin(3.1415927f * 0.3f * 2 * 2 + (base.bl.y + base.bl.x) * 0.01f) * 6.0f;
        for (const Vec3* corner : {&q.bl, &q.br, &q.tl, &q.tr}) {
            EXPECT_NEAR(corner->z, z, 1e-4f) << where(p) << ": never tilted";
        }
    }

    auto* jump = run(JumpTiles3D::create(1.0f, Size(3, 3), 1, 5.0f));
    jump->update(0.2f);
    // Tile (1, 1) has an even sum and sets the sign for the others: z is sin(0.4 pi) * 5, about
    // 4.76, and tiles with an odd sum get the same depth negated.
    const float z = grid()->getTile(Vec2(1, 1)).bl.z;
    EXPECT_NEAR(z, std::sin(3.1415927f * 0.2f * 2) * 5.0f, 1e-4f);
    for (const Vec2& p : tiles(3, 3)) {
        const bool even = static_cast<int>(p.x + p.y) % 2 == 0;
        EXPECT_NEAR(grid()->getTile(p).tr.z, even ? z : -z, 1e-4f) << where(p);
    }
}

TEST_F(TileEffectsTest, SplitRowsAndColumnsLeaveByTheWholeWindow)
{
    auto* rows = run(SplitRows::create(1.0f, 3));
    EXPECT_TRUE(rows->getGridSize().equals(Size(1, 3)));
    rows->update(1.0f);
    // Neighbouring rows leave in opposite directions, the even ones to the left, each by the full
    // window width of 64.
    const float expectedX[] = {-64.0f, 64.0f, -64.0f};
    for (int y = 0; y < 3; ++y) {
        const Vec2 p(0, static_cast<float>(y));
        EXPECT_FLOAT_EQ(grid()->getTile(p).bl.x - grid()->getBaseTile(p).bl.x, expectedX[y]) << y;
    }

    auto* cols = run(SplitCols::create(1.0f, 2));
    // Half the time gives half the window height: 32 down for column 0 and 32 up for column 1.
    cols->update(0.5f);
    EXPECT_FLOAT_EQ(grid()->getTile(Vec2(0, 0)).tl.y - grid()->getBaseTile(Vec2(0, 0)).tl.y, -32.0f);
    EXPECT_FLOAT_EQ(grid()->getTile(Vec2(1, 0)).tl.y - grid()->getBaseTile(Vec2(1, 0)).tl.y, 32.0f);
}

TEST_F(TileEffectsTest, ShatteringHappensOnceAndNothingShakesWithoutARange)
{
    auto* shatter = run(ShatteredTiles3D::create(1.0f, Size(3, 3), 5, true));
    shatter->update(0.1f);
    const std::vector<GLfloat> fallen = grid()->getVertices();
    EXPECT_NE(fallen, grid()->getBaseVertices());
    // The offsets are drawn by the first update alone. A later time must not draw again, or the
    // fallen tiles would keep moving.
    shatter->update(0.6f);
    EXPECT_EQ(grid()->getVertices(), fallen);

    // INT_MIN has no positive counterpart in int, so it cannot simply be negated. Like 0, it has
    // to count as no range and leave the base shape.
    for (int range : {0, INT_MIN}) {
        run(ShakyTiles3D::create(1.0f, Size(3, 3), range, true))->update(0.5f);
        EXPECT_EQ(grid()->getVertices(), grid()->getBaseVertices()) << "shaky, range " << range;
        run(ShatteredTiles3D::create(1.0f, Size(3, 3), range, true))->update(0.5f);
        EXPECT_EQ(grid()->getVertices(), grid()->getBaseVertices()) << "shattered, range " << range;
    }
    // A huge range does not overflow the offset arithmetic.
    run(ShakyTiles3D::create(1.0f, Size(1, 1), INT_MAX, false))->update(0.5f);
}

TEST_F(TileEffectsTest, TilesOffTheGridAreIgnored)
{
    auto* fade = run(FadeOutTRTiles::create(1.0f, Size(2, 2)));
    auto* turnOff = keep(TurnOffTiles::create(1.0f, Size(2, 2), 3));
    turnOff->startWithTarget(node);
    // Read after both actions have started on the same node, so that anything a start does to the
    // grid is already in it.
    const std::vector<GLfloat> before = grid()->getVertices();
    // One column past the last, a negative column, and a row far above the grid.
    for (const Vec2& p : {Vec2(2, 0), Vec2(-1, 1), Vec2(0, 9)}) {
        fade->turnOffTile(p);
        fade->transformTile(p, 0.5f);
        turnOff->turnOffTile(p);
    }
    EXPECT_EQ(grid()->getVertices(), before);
}

TEST_F(TileEffectsTest, ATurnedOffPictureLeavesTheScreenEmpty)
{
    auto* turnOff = run(TurnOffTiles::create(1.0f, Size(4, 4), 1));
    node->addChild(rect(0, 0, 64, 64, kRedF));
    turnOff->update(0.0f);
    // The red picture shows first that the child reaches the screen through the grid, so the black
    // later comes from the tiles. The action outlives these frames because run keeps it.
    frames();
    EXPECT_EQ(at(20, 20), kRed);
    turnOff->update(1.0f);
    frames();
    EXPECT_EQ(at(20, 20), kBlack);
    // With tiles of 16 points, (20, 20) lies in tile (1, 1) and (50, 50) in tile (3, 3), so two
    // separate tiles are looked at.
    EXPECT_EQ(at(50, 50), kBlack);
}

} // namespace
} // namespace fw::test
