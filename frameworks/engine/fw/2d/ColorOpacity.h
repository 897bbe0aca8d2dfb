// Colours as the nodes that premultiply colour by opacity draw them.
#pragma once

#include <cstdint>

#include "math/Color.h"

namespace fw {

// `color` with red, green and blue scaled by `opacity` (255 keeps them).
inline Color3B premultipliedColor(const Color3B& color, uint8_t opacity)
{
    return Color3B(static_cast<uint8_t>(color.r * opacity / 255), static_cast<uint8_t>(color.g * opacity / 255),
                   static_cast<uint8_t>(color.b * opacity / 255));
}

// The vertex colour of a node shown in `color` at `opacity`: the colour is
// scaled by the opacity when `premultiply` is set.
inline Color4B vertexColor(const Color3B& color, uint8_t opacity, bool premultiply)
{
    return Color4B(premultiply ? premultipliedColor(color, opacity) : color, opacity);
}

} // namespace fw
