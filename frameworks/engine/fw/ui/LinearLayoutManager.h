// The managers of the stacking layouts: horizontal ones put their widgets
// side by side from the left edge, vertical ones one under the other from the
// top edge. Positions only; sizes are never changed.
#pragma once

#include "ui/LayoutProtocol.h"

namespace fw::ui {

class LinearHorizontalLayoutManager : public LayoutManager {
public:
    // Autoreleased; null when allocation fails.
    static LinearHorizontalLayoutManager* create();

    // Each widget with a linear parameter goes right of the one before,
    // after its left margin; across it sits by its gravity (top, bottom or
    // centred), lowered by its top margin.
    void doLayout(LayoutProtocol* layout) override;
};

class LinearVerticalLayoutManager : public LayoutManager {
public:
    static LinearVerticalLayoutManager* create();

    // Each element with a linear parameter goes below the one before, after
    // its top margin; across it sits by its gravity (left, right or
    // centred), moved right by its left margin.
    void doLayout(LayoutProtocol* layout) override;
};

} // namespace fw::ui
