/*
 * Ties a native view to its widget's life in the scene: setVisible, onEnter and onExit decide
 * whether it shows, draw decides where it lies, and subclasses carry out both.
 */
#include "ui/nativeviews/NativeViewWidget.h"

namespace fw::ui {

void NativeViewWidget::setVisible(bool visible)
{
    Widget::setVisible(visible);
    // A widget made visible outside a running scene shows its native view later, from onEnter.
    if (!visible || isRunning()) {
        showNativeView(visible);
    }
}

void NativeViewWidget::onEnter()
{
    Widget::onEnter();
    if (isVisible()) {
        showNativeView(true);
    }
}

void NativeViewWidget::onExit()
{
    Widget::onExit();
    showNativeView(false);
}

void NativeViewWidget::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    Widget::draw(renderer, transform, flags);
    if ((flags & FLAGS_TRANSFORM_DIRTY) == 0) {
        return;
    }
    NativeViewFrame frame;
    if (nativeViewFrameOf(*this, &frame)) {
        placeNativeView(frame);
    }
}

} // namespace fw::ui
