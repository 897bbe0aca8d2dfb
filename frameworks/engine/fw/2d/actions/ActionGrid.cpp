/*
 * Puts a deformable grid on a grid node and gives effects access to its points or tiles. Starting
 * a grid action either keeps the node's grid or replaces it with one from the virtual getGrid, and
 * the accessors then look that grid up on the node at each call. The active flag and the reuse
 * count live in the grid itself, which is how the instant actions StopGrid and ReuseGrid influence
 * the effects that run after them.
 */
#include "2d/actions/ActionGrid.h"

#include <climits>
#include <cmath>

#include "2d/actions/ActionWrappers.h"
#include "2d/actions/NodeGrid.h"
#include "base/fwCreate.h"

namespace fw {

namespace {

// A whole number of columns or rows a grid could have, 0 included.
bool isGridCount(float value)
{
    // NaN fails the first comparison and infinity the second, so neither gets as far as the size
    // arithmetic.
    return value >= 0.0f && value <= 65535.0f && std::floor(value) == value;
}

// The grid node's grid when the target is a grid node whose grid is active.
GridBase* activeGridOf(Node* target)
{
    auto* node = dynamic_cast<NodeGrid*>(target);
    GridBase* grid = node ? node->getGrid() : nullptr;
    return grid && grid->isActive() ? grid : nullptr;
}

} // namespace

// ---------------------------------------------------------------- GridAction

bool GridAction::initWithDuration(float duration, const Size& gridSize)
{
    // Loops of the effects run over the grid size, and a mesh of 16-bit
    // indices holds at most 65,536 points.
    if (!isGridCount(gridSize.width) || !isGridCount(gridSize.height) ||
        (gridSize.width + 1.0f) * (gridSize.height + 1.0f) > static_cast<float>(Grid3D::MAX_POINTS)) {
        // A row of n cells has n + 1 points. 255 by 255 cells need 256 * 256 = 65,536 points and
        // pass; 256 by 255 need 65,792 and are refused.
        return false;
    }
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _gridSize = gridSize;
    return true;
}

GridBase* GridAction::getGrid()
{
    return nullptr;
}

void GridAction::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Set before getGrid is called, since the overrides read the node's rectangle through it. A
    // restart on an ordinary node clears it, so the accessors stop reaching the earlier node.
    _gridNodeTarget = dynamic_cast<NodeGrid*>(target);
    if (_gridNodeTarget == nullptr) {
        return;
    }
    GridBase* targetGrid = _gridNodeTarget->getGrid();
    if (targetGrid && targetGrid->getReuseGrid() > 0) {
        const Size& size = targetGrid->getGridSize();
        // Only an equal size can carry the shape over, because effects address points by column
        // and row. A 15 by 10 action meeting a kept 10 by 10 grid leaves it as it is and works on
        // that grid.
        if (targetGrid->isActive() && size.width == _gridSize.width && size.height == _gridSize.height) {
            targetGrid->reuse();
        }
        return;
    }
    if (targetGrid && targetGrid->isActive()) {
        // Comes before setGrid, after which nothing here keeps the old grid alive.
        targetGrid->setActive(false);
    }
    GridBase* newGrid = getGrid();
    _gridNodeTarget->setGrid(newGrid);
    if (newGrid) {
        newGrid->setActive(true);
    }
}

ActionInterval* GridAction::reverse() const
{
    // A class that does not override clone gets null from it, and so has no reverse either.
    GridAction* copy = clone();
    return copy ? ReverseTime::create(copy) : nullptr;
}

// ---------------------------------------------------------------- Grid3DAction

GridBase* Grid3DAction::getGrid()
{
    return _gridNodeTarget ? Grid3D::create(_gridSize, _gridNodeTarget->getGridRect()) : nullptr;
}

Grid3D* Grid3DAction::grid3D() const
{
    // A grid of the other kind, such as a tiled one kept for reuse, gives null here, and the
    // effect then changes nothing.
    return _gridNodeTarget ? dynamic_cast<Grid3D*>(_gridNodeTarget->getGrid()) : nullptr;
}

Vec3 Grid3DAction::getVertex(const Vec2& position) const
{
    const Grid3D* grid = grid3D();
    return grid ? grid->getVertex(position) : Vec3::ZERO;
}

Vec3 Grid3DAction::getBaseVertex(const Vec2& position) const
{
    const Grid3D* grid = grid3D();
    return grid ? grid->getBaseVertex(position) : Vec3::ZERO;
}

void Grid3DAction::setVertex(const Vec2& position, const Vec3& vertex)
{
    if (Grid3D* grid = grid3D()) {
        grid->setVertex(position, vertex);
    }
}

Rect Grid3DAction::getGridRect() const
{
    // Any kind of grid will do here, unlike for the vertices, so a kept tiled grid still reports
    // its rectangle.
    const GridBase* grid = _gridNodeTarget ? _gridNodeTarget->getGrid() : nullptr;
    return grid ? grid->getGridRect() : Rect::ZERO;
}

// ---------------------------------------------------------------- TiledGrid3DAction

GridBase* TiledGrid3DAction::getGrid()
{
    return _gridNodeTarget ? TiledGrid3D::create(_gridSize, _gridNodeTarget->getGridRect()) : nullptr;
}

TiledGrid3D* TiledGrid3DAction::tiledGrid() const
{
    return _gridNodeTarget ? dynamic_cast<TiledGrid3D*>(_gridNodeTarget->getGrid()) : nullptr;
}

GridTileQuad TiledGrid3DAction::getTile(const Vec2& position) const
{
    const TiledGrid3D* grid = tiledGrid();
    return grid ? grid->getTile(position) : GridTileQuad{};
}

GridTileQuad TiledGrid3DAction::getBaseTile(const Vec2& position) const
{
    const TiledGrid3D* grid = tiledGrid();
    return grid ? grid->getBaseTile(position) : GridTileQuad{};
}

void TiledGrid3DAction::setTile(const Vec2& position, const GridTileQuad& quad)
{
    if (TiledGrid3D* grid = tiledGrid()) {
        grid->setTile(position, quad);
    }
}

void TiledGrid3DAction::turnOnTile(const Vec2& pos)
{
    // Starts from the base corners and not the present ones, so the result does not depend on how
    // far the tile was moved.
    setTile(pos, getBaseTile(pos));
}

void TiledGrid3DAction::turnOffTile(const Vec2& pos)
{
    // With all its corners at one point the tile has no area to draw.
    setTile(pos, GridTileQuad{});
}

// ---------------------------------------------------------------- StopGrid

StopGrid* StopGrid::create()
{
    return createAutoreleased<StopGrid>();
}

void StopGrid::startWithTarget(Node* target)
{
    ActionInstant::startWithTarget(target);
    if (GridBase* grid = activeGridOf(target)) {
        grid->setActive(false);
    }
}

StopGrid* StopGrid::clone() const
{
    return StopGrid::create();
}

StopGrid* StopGrid::reverse() const
{
    // Stopping has no opposite here, so a reversed sequence switches the grid off at this step
    // too.
    return clone();
}

// ---------------------------------------------------------------- ReuseGrid

ReuseGrid* ReuseGrid::create(int times)
{
    return createInitialized<ReuseGrid>(&ReuseGrid::initWithTimes, times);
}

bool ReuseGrid::initWithTimes(int times)
{
    _times = times;
    return true;
}

void ReuseGrid::startWithTarget(Node* target)
{
    ActionInstant::startWithTarget(target);
    if (GridBase* grid = activeGridOf(target)) {
        // Held in the count's range: a script's count must not overflow it.
        const long long count = static_cast<long long>(grid->getReuseGrid()) + _times;
        // With the count at 2,147,483,647, adding 1 is worked out in the wider type and stored as
        // 2,147,483,647 again. A negative _times lowers the count, and at 0 or below GridAction
        // replaces the grid.
        grid->setReuseGrid(static_cast<int>(count > INT_MAX ? INT_MAX : count < INT_MIN ? INT_MIN : count));
    }
}

ReuseGrid* ReuseGrid::clone() const
{
    return ReuseGrid::create(_times);
}

ReuseGrid* ReuseGrid::reverse() const
{
    // The reverse adds the same count again; it does not take it back.
    return clone();
}

} // namespace fw
