// The base of widgets whose renderers follow the widget's size. Whatever
// changes their fit (a new size here, a new picture or text in a subclass)
// only marks them; the next draw fits them once, however many changes came
// before it.
#pragma once

#include "ui/Widget.h"

namespace fw::ui {

class RefittingWidget : public Widget {
protected:
    ~RefittingWidget() override = default;

    void onContentSizeChanged() override;
    // Fits the renderers when they are marked, and clears the mark.
    void adaptRenderers() override;
    // Fits the renderers to the widget's current size.
    virtual void fitRenderers() = 0;
    void markRefit() { _refitPending = true; }

    bool _refitPending = true;
};

} // namespace fw::ui
