/*
 * Keeps the wheel's hidden state in step with whether it animates, and gives its colour and size
 * by style.
 */
#include "plat/ui/ActivityIndicatorView.h"

namespace plat::ui {

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style)
    : _style(style), _color(style == ActivityIndicatorStyle::Gray ? Color::gray() : Color::white())
{
    // A new wheel is stopped and hides when stopped, so it has to start hidden.
    setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    _hidesWhenStopped = hides;
    // While animating the choice is only stored; stopAnimating() applies it.
    if (!_animating) {
        setHidden(hides);
    }
}

void ActivityIndicatorView::startAnimating()
{
    _animating = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating()
{
    _animating = false;
    if (_hidesWhenStopped) {
        setHidden(true);
    }
}

Size ActivityIndicatorView::intrinsicContentSize() const
{
    const double side = _style == ActivityIndicatorStyle::WhiteLarge ? 37.0 : 20.0;
    return Size{side, side};
}

} // namespace plat::ui
