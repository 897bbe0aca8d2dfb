/*
 * Keeps the refit mark until the widget is initialised, so early size changes are fitted later.
 */
#include "ui/RefittingWidget.h"

namespace fw::ui {

void RefittingWidget::onContentSizeChanged()
{
    Widget::onContentSizeChanged();
    markRefit();
}

void RefittingWidget::adaptRenderers()
{
    if (_refitPending && _initialised) {
        fitRenderers();
        _refitPending = false;
    }
}

} // namespace fw::ui
