// Bends a grid node's picture like a page being turned: the page curls
// around a cone whose apex sinks below it and whose opening first narrows and
// then widens again, while the curled page swings half a turn about the
// vertical axis through the picture's left edge. At the start the page lies
// flat; at the end it lies flat again, turned over onto the left.
#pragma once

#include "2d/actions/ActionGrid.h"

namespace fw {

class PageTurn3D : public Grid3DAction {
public:
    // Null for a grid size a mesh cannot have.
    static PageTurn3D* create(float duration, const Size& gridSize);

    // A Grid3D drawn with depth testing and depth writes, so the parts of the
    // curl that come nearer hide those behind them.
    GridBase* getGrid() override;
    PageTurn3D* clone() const override;
    void update(float time) override;

    // Public so that scripts can make one with "new".
    PageTurn3D() = default;
};

} // namespace fw
