// How the text widgets choose a label's font from a name: the name of an
// existing file is a TrueType font file, any other name a system font.
#pragma once

#include <cstdint>
#include <string>

namespace fw {

class Label;

namespace ui {

// Which kind of font a text widget last gave its label.
enum class LabelFontType : int32_t {
    SYSTEM = 0,
    TTF = 1,
};

// Gives the label the font and returns the kind it now is. Leaving a file
// for a system font makes the label render its system font again.
LabelFontType applyLabelFontName(Label* label, const std::string& name, float size, LabelFontType previous);
// The size of the kind of font the label has.
void applyLabelFontSize(Label* label, float size, LabelFontType type);

} // namespace ui
} // namespace fw
