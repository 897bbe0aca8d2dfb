// A source and destination GL blend factor pair, with the pairs the engine
// draws with.
#pragma once

#include <cstdint>

namespace fw {

struct BlendFunc {
    uint32_t src;
    uint32_t dst;

    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }
    bool operator<(const BlendFunc& o) const { return src < o.src || (src == o.src && dst < o.dst); }

    // One, zero: blending off.
    static const BlendFunc DISABLE;
    // One, one minus source alpha: textures whose colour is already multiplied by alpha.
    static const BlendFunc ALPHA_PREMULTIPLIED;
    // Source alpha, one minus source alpha.
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    // Source alpha, one: lights and glows.
    static const BlendFunc ADDITIVE;
};

} // namespace fw
