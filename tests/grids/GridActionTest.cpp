// A grid action gives its grid node a fresh active grid, or keeps the node's
// grid and its shape when a ReuseGrid asked for it; StopGrid switches the
// grid off; the reverse plays the effect backwards; nodes that are not grid
// nodes and grids of another kind or size are left alone.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "2d/actions/ActionGrid3D.h"
#include "2d/actions/ActionTiledGrid.h"
#include "2d/actions/ActionWrappers.h"
#include "GridsTestSupport.h"

namespace fw::test {
namespace {

class GridActionTest : public GridSceneTest {};

TEST_F(GridActionTest, AStartGivesTheNodeAnActiveGridOfTheActionsKindOverTheNodesRectangle)
{
    NodeGrid* node = addGridNode();
    node->setGridRect(Rect(8, 4, 32, 16));
    start(Waves3D::create(1.0f, Size(4, 2), 1, 5.0f), node);
    auto* mesh = dynamic_cast<Grid3D*>(node->getGrid());
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->isActive());
    EXPECT_TRUE(mesh->getGridSize().equals(Size(4, 2)));
    EXPECT_TRUE(mesh->getGridRect().equals(Rect(8, 4, 32, 16)));

    // The next effect switches that grid off and installs its own.
    mesh->retain();
    start(ShakyTiles3D::create(1.0f, Size(4, 2), 2, false), node);
    EXPECT_FALSE(mesh->isActive());
    mesh->release();
    auto* tiles = dynamic_cast<TiledGrid3D*>(node->getGrid());
    ASSERT_NE(tiles, nullptr);
    EXPECT_TRUE(tiles->isActive());
}

TEST_F(GridActionTest, AReuseBetweenTwoEffectsKeepsTheGridAndItsShape)
{
    for (bool reuse : {true, false}) {
        SCOPED_TRACE(reuse ? "with ReuseGrid(1)" : "without");
        NodeGrid* node = addGridNode();
        auto* first = start(Waves3D::create(1.0f, Size(4, 4), 1, 8.0f), node);
        first->update(0.3f);
        first->stop();
        GridBase* grid = node->getGrid();
        const Vec3 shaped = static_cast<Grid3D*>(grid)->getVertex(Vec2(2, 2));
        ASSERT_NE(shaped.z, 0.0f);
        if (reuse) {
            start(ReuseGrid::create(1), node);
            EXPECT_EQ(grid->getReuseGrid(), 1);
        }
        auto* second = start(Waves3D::create(1.0f, Size(4, 4), 1, 8.0f), node);
        if (reuse) {
            EXPECT_EQ(node->getGrid(), grid);
            EXPECT_EQ(grid->getReuseGrid(), 0);
            expectNear(second->getBaseVertex(Vec2(2, 2)), shaped, 0.0f, "the new starting shape");
        } else {
            EXPECT_NE(node->getGrid(), grid);
            expectNear(second->getBaseVertex(Vec2(2, 2)), Vec3(32, 32, 0), 0.0f, "a fresh grid");
        }
        node->removeFromParent();
    }
}

TEST_F(GridActionTest, StopGridSwitchesTheGridOffOnceAndReuseNeedsAnActiveGrid)
{
    NodeGrid* node = addGridNode();
    start(Waves3D::create(1.0f, Size(2, 2), 1, 8.0f), node);
    GridBase* grid = node->getGrid();
    follow(Director::EVENT_PROJECTION_CHANGED);
    start(StopGrid::create(), node);
    EXPECT_FALSE(grid->isActive());
    EXPECT_EQ(events.size(), 1u);
    start(StopGrid::create(), node);
    EXPECT_EQ(events.size(), 1u) << "a second stop does nothing";
    EXPECT_EQ(node->getGrid(), grid) << "the node keeps its grid";

    start(ReuseGrid::create(3), node);
    EXPECT_EQ(grid->getReuseGrid(), 0);
}

TEST_F(GridActionTest, TheReverseIsTheEffectWithTimeRunningBack)
{
    NodeGrid* forwardNode = addGridNode();
    NodeGrid* backwardNode = addGridNode();
    Waves3D* waves = Waves3D::create(2.0f, Size(3, 3), 2, 6.0f);
    auto* reversed = dynamic_cast<ReverseTime*>(waves->reverse());
    ASSERT_NE(reversed, nullptr);
    EXPECT_EQ(reversed->getDuration(), 2.0f);
    start(waves, forwardNode)->update(0.75f);
    start(reversed, backwardNode)->update(0.25f);
    auto* forward = static_cast<Grid3D*>(forwardNode->getGrid());
    auto* backward = static_cast<Grid3D*>(backwardNode->getGrid());
    EXPECT_EQ(forward->getVertices(), backward->getVertices());
    EXPECT_EQ(StopGrid::create()->reverse()->getDuration(), 0.0f);
    EXPECT_EQ(ReuseGrid::create(2)->reverse()->getDuration(), 0.0f);
}

TEST_F(GridActionTest, NodesThatAreNotGridNodesAreLeftAlone)
{
    Node* plain = Node::create();
    scene->addChild(plain);
    auto* waves = start(Waves3D::create(1.0f, Size(2, 2), 1, 8.0f), plain);
    waves->update(0.5f);
    EXPECT_EQ(waves->getGrid(), nullptr);
    EXPECT_TRUE(waves->getGridRect().equals(Rect::ZERO));
    expectNear(waves->getBaseVertex(Vec2(1, 1)), Vec3::ZERO, 0.0f, "no grid");
    start(ShuffleTiles::create(1.0f, Size(2, 2), 3), plain)->update(0.5f);
    start(StopGrid::create(), plain);
    start(ReuseGrid::create(1), plain);
    // Before any start there is no grid node either.
    EXPECT_EQ(Waves3D::create(1.0f, Size(2, 2), 1, 8.0f)->getGrid(), nullptr);
}

TEST_F(GridActionTest, AKeptGridOfAnotherKindOrSizeIsNotWrittenPast)
{
    NodeGrid* node = addGridNode();
    start(ShakyTiles3D::create(1.0f, Size(2, 2), 0, false), node);
    auto* tiles = static_cast<TiledGrid3D*>(node->getGrid());
    tiles->setReuseGrid(1);
    const std::vector<GLfloat> before = tiles->getVertices();
    // A mesh effect finds the kept tile grid: it has nothing to bend.
    auto* waves = start(Waves3D::create(1.0f, Size(8, 8), 1, 8.0f), node);
    waves->update(0.5f);
    EXPECT_EQ(node->getGrid(), tiles);
    EXPECT_EQ(tiles->getVertices(), before);
    // A larger tile effect writes only the tiles there are.
    auto* jump = start(JumpTiles3D::create(1.0f, Size(8, 8), 1, 8.0f), node);
    jump->update(0.25f);
    EXPECT_EQ(tiles->getVertices().size(), before.size());
    EXPECT_NE(tiles->getVertices(), before);
}

TEST_F(GridActionTest, GridSizesNoGridCanHaveAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Size& size : {Size(1.5f, 2), Size(-1, 2), Size(nan, 2), Size(300, 300), Size(2, 1e9f)}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        EXPECT_EQ(Waves3D::create(1.0f, size, 1, 1.0f), nullptr);
        EXPECT_EQ(TurnOffTiles::create(1.0f, size), nullptr);
    }
    EXPECT_EQ(SplitRows::create(1.0f, 100000u), nullptr);
    // A grid size of nothing makes an action whose start leaves the node
    // without a grid.
    NodeGrid* node = addGridNode();
    start(Waves3D::create(1.0f, Size(0, 0), 1, 1.0f), node)->update(0.5f);
    EXPECT_EQ(node->getGrid(), nullptr);
}

} // namespace
} // namespace fw::test
