// What the widgets of this folder share about the nodes that draw them.
#pragma once

#include <string>

#include "ui/Helper.h"
#include "ui/Widget.h"
#include "ui/WidgetPictures.h"

namespace fw::ui {

// The tag and local Z order a widget gives the node that draws it.
constexpr int kRendererTag = -1;
constexpr int kRendererZOrder = -1;

// A sliced picture takes the size it is given: turning slicing on stops the
// widget following its picture's size, and turning it off again brings back
// the setting it had.
inline void applySlicedSizing(Widget& widget, bool sliced, bool& ignoreSizeBeforeSlicing)
{
    if (sliced) {
        const bool ignore = widget.isIgnoreContentAdaptWithSize();
        widget.ignoreContentAdaptWithSize(false);
        ignoreSizeBeforeSlicing = ignore;
    } else {
        widget.ignoreContentAdaptWithSize(ignoreSizeBeforeSlicing);
    }
}

// The ignore-size setting of a widget that can slice: following the picture
// is refused while sliced, anything else is applied and remembered.
inline void ignoreSizeUnlessSliced(Widget& widget, bool sliced, bool ignore, bool& ignoreSizeBeforeSlicing)
{
    if (sliced && ignore) {
        return;
    }
    widget.Widget::ignoreContentAdaptWithSize(ignore);
    ignoreSizeBeforeSlicing = ignore;
}

// Cap insets kept inside the picture; the sprite takes them only while
// sliced. Returns the insets kept.
inline Rect fitCapInsets(Scale9Sprite* sprite, bool sliced, const Rect& wanted, const Size& pictureSize)
{
    const Rect kept = Helper::restrictCapInsetRect(wanted, pictureSize);
    if (sliced) {
        sprite->setCapInsets(kept);
    }
    return kept;
}

// The same for a picture that may be shown cut: the insets are of the whole
// picture, so while sliced the sprite shows all of it (fullRect, fullSize)
// again before it takes them. They are kept inside `within`.
inline Rect fitCutCapInsets(Scale9Sprite* sprite, bool sliced, const Rect& wanted, const Size& within,
                            const Rect& fullRect, const Size& fullSize)
{
    const Rect kept = Helper::restrictCapInsetRect(wanted, within);
    if (sliced) {
        sprite->setTextureRect(fullRect, sprite->isTextureRectRotated(), fullSize);
        sprite->setCapInsets(kept);
    }
    return kept;
}

} // namespace fw::ui
