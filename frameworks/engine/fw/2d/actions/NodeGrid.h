// The node grid effects run on. While its grid is active, everything its
// visit emits (its grid target, then itself and its children) is rendered
// into the grid's texture and then drawn through the grid's mesh, which the
// grid actions deform. Without a grid, or with an inactive one, it draws as a
// plain node would, inside a render group of its own.
#pragma once

#include "2d/Node.h"
#include "math/Geometry.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"

namespace fw {

class GridBase;

class NodeGrid : public Node {
public:
    static NodeGrid* create();
    // The rectangle is handed to the grids that grid actions make here.
    static NodeGrid* create(const Rect& rect);

    GridBase* getGrid() const { return _nodeGrid; }
    // Retains the new grid and releases the old one.
    void setGrid(GridBase* grid);
    // A node drawn inside the capture, before the children, without being
    // one of them. Retains the new target and releases the old one.
    Node* getTarget() const { return _gridTarget; }
    void setTarget(Node* target);
    // Affects only grids made afterwards.
    const Rect& getGridRect() const { return _gridRect; }
    void setGridRect(const Rect& gridRect) { _gridRect = gridRect; }

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    NodeGrid();

protected:
    ~NodeGrid() override;

    // The command functions: they look at the grid when the queue is drawn.
    void onGridBeginDraw();
    void onGridEndDraw();

    Node* _gridTarget = nullptr;
    GridBase* _nodeGrid = nullptr;
    GroupCommand _groupCommand;
    CustomCommand _gridBeginCommand;
    CustomCommand _gridEndCommand;
    Rect _gridRect;
    // Set during the visit: a target that leads back here is not visited
    // again.
    bool _visiting = false;
};

} // namespace fw
