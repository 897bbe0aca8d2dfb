/*
 * Stores the scroll position as the bounds origin, clamped by the content size and frame held when
 * it is set.
 */
#include "plat/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace plat::ui {

ScrollView::ScrollView()
{
    setClipsToBounds(true);
}

void ScrollView::setContentOffset(Point offset, bool)
{
    // Content 500 high in a frame 200 high gives offsets from 0 to 300; content that fits gives
    // only 0.
    const double maxX = std::max(0.0, _contentSize.width - frame().size.width);
    const double maxY = std::max(0.0, _contentSize.height - frame().size.height);
    const double x = std::isfinite(offset.x) ? std::clamp(offset.x, 0.0, maxX) : 0.0;
    const double y = std::isfinite(offset.y) ? std::clamp(offset.y, 0.0, maxY) : 0.0;
    setBoundsOrigin(Point{x, y});
}

void ScrollView::setContentSize(const Size& size)
{
    if (std::isfinite(size.width) && std::isfinite(size.height)) {
        _contentSize = Size{std::max(0.0, size.width), std::max(0.0, size.height)};
    }
}

} // namespace plat::ui
