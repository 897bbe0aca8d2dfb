// The text style a label hands to the system-font renderer: font, size, box,
// fill and stroke colours, wrapping and overflow. A plain value; the shadow
// fields travel with it for the labels but the renderer does not read them.
#pragma once

#include <cstdint>
#include <string>

#include "math/Color.h"
#include "math/Geometry.h"

namespace fw {

// Where text sits in its box, across and down.
enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

struct FontShadow {
    bool _shadowEnabled = false;
    Size _shadowOffset;
    float _shadowBlur = 0.0f;
    float _shadowOpacity = 0.0f;
};

struct FontStroke {
    bool _strokeEnabled = false;
    Color3B _strokeColor = Color3B(0, 0, 0);
    uint8_t _strokeAlpha = 255;
    float _strokeSize = 0.0f;
};

struct FontDefinition {
    // A font name ("DejaVu Sans") or a font file path ("fonts/Title.ttf").
    std::string _fontName;
    int _fontSize = 12;
    // The box the text is laid out in; a side of 0 is unconstrained.
    Size _dimensions;
    // Turned into the renderer's alignment code by the texture that asks.
    TextHAlignment _alignment = TextHAlignment::CENTER;
    TextVAlignment _vertAlignment = TextVAlignment::TOP;
    Color3B _fontFillColor = Color3B(255, 255, 255);
    uint8_t _fontAlpha = 255;
    FontShadow _shadow;
    FontStroke _stroke;
    bool _enableWrap = true;
    // 0 none; 1 the text may grow past the box height (and past its width
    // when wrapping is off); 2 the font shrinks until the text fits the box.
    int _overflow = 0;
};

} // namespace fw
