// Small helpers the widgets share.
#pragma once

#include "math/Geometry.h"

namespace fw::ui {

class Helper {
public:
    // Cap insets that fit a texture: on an axis where the texture is smaller
    // than the insets' extent, the insets become a one-point strip in its
    // middle (none for an empty texture); the other axis is left alone.
    static Rect restrictCapInsetRect(const Rect& capInsets, const Size& textureSize);
};

} // namespace fw::ui
