// How the text widgets choose a label's font from a name (the name of an
// existing file is a TrueType font file, any other name a system font) and
// measure the label. Titles (of buttons and tab headers) also take bitmap
// fonts.
#pragma once

#include <cstdint>
#include <string>

#include "math/Geometry.h"

namespace fw {

class Label;

namespace ui {

// Which kind of font a text widget last gave its label.
enum class LabelFontType : int32_t {
    SYSTEM = 0,
    TTF = 1,
    // Only titles: a bitmap font draws at its own size.
    BMFONT = 2,
};

// Gives the label the font and returns the kind it now is. Leaving a file
// for a system font makes the label render its system font again.
LabelFontType applyLabelFontName(Label* label, const std::string& name, float size, LabelFontType previous);
// As applyLabelFontName, except that an existing file with ".fnt" in its name
// (any case) is a bitmap font, and a system font also takes the size.
LabelFontType applyTitleFontName(Label* label, const std::string& name, float size, LabelFontType previous);
// The size of the kind of font the label has; nothing for a bitmap font.
void applyLabelFontSize(Label* label, float size, LabelFontType type);
// The name of the font the label draws with, of the kind it has.
std::string labelFontName(const Label* label, LabelFontType type);
// The label's size as its text alone makes it. A label wrapped to a custom
// size (the widget not ignoring its size) is measured unwrapped and then
// wrapped again to the widget's size.
Size naturalLabelSize(Label* label, bool ignoreSize, const Size& widgetSize);

} // namespace ui
} // namespace fw
