// The manager of relative layouts: each widget is placed against an edge or
// corner of the container, or against the sibling its parameter names, and
// moved by the margins of the sides it is aligned with. A widget placed
// against a sibling waits until that sibling has been placed; one whose
// sibling is never placed (a cycle, or a name of its own) keeps its position.
#pragma once

#include <cstdint>
#include <vector>

#include "base/fwVector.h"
#include "ui/LayoutProtocol.h"
#include "ui/Widget.h"

namespace fw::ui {

class RelativeLayoutManager : public LayoutManager {
public:
    // Autoreleased; null when allocation fails.
    static RelativeLayoutManager* create();

    void doLayout(LayoutProtocol* layout) override;

private:
    // Fills the widget list, clears every placed flag and finds each
    // widget's sibling.
    void collectWidgets(LayoutProtocol* layout);
    // The position of _widget before its margin, into _finalPositionX/Y;
    // false when the sibling it is placed against is not placed yet.
    bool calculateFinalPosition(const Size& layoutSize, RelativeLayoutParameter* parameter, int sibling);
    void applyMargin(const RelativeLayoutParameter* parameter);

    // Placement passes still to run.
    int64_t _unlayoutChildCount = 0;
    // The layout's widgets in child order, held for the pass.
    Vector<Widget*> _widgetChildren;
    // For each of them: its relative parameter (null for another kind, which
    // is left alone) and the index of the sibling it is placed against (the
    // first one carrying that relative name), or -1. Parameters and names do
    // not change during a pass, so each is looked up once.
    std::vector<RelativeLayoutParameter*> _parameters;
    std::vector<int> _relativeTo;
    // Indices of the widgets not placed yet, in child order.
    std::vector<int> _pending;
    Widget* _widget = nullptr;
    float _finalPositionX = 0.0f;
    float _finalPositionY = 0.0f;
    RelativeLayoutParameter* _relativeWidgetLP = nullptr;
};

} // namespace fw::ui
