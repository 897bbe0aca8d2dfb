// Grid actions: interval actions that run on a grid node and deform its grid
// over time. GridAction installs or reuses the node's grid when it starts;
// Grid3DAction (continuous meshes) and TiledGrid3DAction (tiles) reach the
// grid's points and tiles; StopGrid switches a grid off and ReuseGrid lets
// the next effects start from the present deformation.
#pragma once

#include "2d/actions/ActionInstant.h"
#include "2d/actions/ActionInterval.h"
#include "2d/actions/Grid.h"
#include "math/Geometry.h"

namespace fw {

class NodeGrid;

class GridAction : public ActionInterval {
public:
    // False when the grid size is not a whole number of columns and rows (0
    // or more) that a mesh with 16-bit indices could have.
    bool initWithDuration(float duration, const Size& gridSize);

    // A new autoreleased grid of this action's kind for its grid size and the
    // grid node's rectangle; null here, and null before the action runs on a
    // grid node.
    virtual GridBase* getGrid();
    const Size& getGridSize() const { return _gridSize; }
    // Whether the action has started on a grid node, whose grid it reads.
    bool hasGridTarget() const { return _gridNodeTarget != nullptr; }

    // On a grid node: keeps the node's grid when it is to be reused (and,
    // when active and of this size, makes its deformation the new start);
    // otherwise switches it off and gives the node a new one, active. Any
    // other node is left alone and the action changes nothing.
    void startWithTarget(Node* target) override;
    // The effect played backwards: a ReverseTime over a clone.
    ActionInterval* reverse() const override;
    GridAction* clone() const override { return nullptr; }
    void update(float time) override {}

protected:
    GridAction() = default;

    Size _gridSize;
    NodeGrid* _gridNodeTarget = nullptr;
};

class Grid3DAction : public GridAction {
public:
    GridBase* getGrid() override;

    // The grid node's Grid3D points. Off the mesh, or without a Grid3D,
    // reads give the zero vector and writes are dropped.
    Vec3 getVertex(const Vec2& position) const;
    Vec3 getBaseVertex(const Vec2& position) const;
    void setVertex(const Vec2& position, const Vec3& vertex);
    // The rectangle of the grid the node holds; zero without one.
    Rect getGridRect() const;

protected:
    Grid3DAction() = default;
    // The grid node's grid when it is a Grid3D, else null.
    Grid3D* grid3D() const;
};

class TiledGrid3DAction : public GridAction {
public:
    GridBase* getGrid() override;

    // The grid node's TiledGrid3D tiles. Off the mosaic, or without a
    // TiledGrid3D, reads give zero corners and writes are dropped.
    GridTileQuad getTile(const Vec2& position) const;
    GridTileQuad getBaseTile(const Vec2& position) const;
    void setTile(const Vec2& position, const GridTileQuad& quad);
    // Puts the tile back at its base corners, or collapses it to nothing.
    void turnOnTile(const Vec2& pos);
    void turnOffTile(const Vec2& pos);

protected:
    TiledGrid3DAction() = default;
    // The grid node's grid when it is a TiledGrid3D, else null.
    TiledGrid3D* tiledGrid() const;
};

// Switches the grid node's active grid off: the node draws its children
// directly again.
class StopGrid : public ActionInstant {
public:
    static StopGrid* create();

    void startWithTarget(Node* target) override;
    StopGrid* clone() const override;
    StopGrid* reverse() const override;

    StopGrid() = default;
};

// Adds its count to the reuse count of the grid node's active grid: that many
// grid actions starting next keep the grid and its present shape.
class ReuseGrid : public ActionInstant {
public:
    static ReuseGrid* create(int times);
    bool initWithTimes(int times);

    void startWithTarget(Node* target) override;
    ReuseGrid* clone() const override;
    ReuseGrid* reverse() const override;

    ReuseGrid() = default;

protected:
    int _times = 0;
};

} // namespace fw
