// The fonts the views' texts are measured and drawn with (internal to plat):
// one Pango font map for both, unhinted outlines, and the named faces a text
// asks for, so that what is measured is what is drawn.
#pragma once

#include <pango/pangocairo.h>

#include <cstddef>

#include "plat/ui/Font.h"

namespace plat::ui::detail {

// The one font map measuring and drawing share, so both see the same faces.
PangoFontMap* fontMap();

// Sets the context to lay outlines out unhinted, so a text is as wide at
// every scale.
void unhinted(PangoContext* context);

// The description of the font for the text (which chooses the order of the
// named faces); the caller frees it.
PangoFontDescription* describe(const Font& font, const char* text, size_t length);

// Gives the layout the font for the text: its faces, and a line of Thai the
// height of a line of the font's Latin face. A word broken between
// characters is given no room for a hyphen: lines are drawn on their own,
// and none is drawn.
void setLayoutFont(PangoLayout* layout, const Font& font, const char* text, size_t length);

} // namespace plat::ui::detail
