// The fonts the views' texts are measured and drawn with (internal to plat):
// one Pango font map for both, unhinted outlines, and the named faces a text
// asks for, so that what is measured is what is drawn.
#pragma once

#include <pango/pangocairo.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "plat/ui/Font.h"
#include "plat/ui/TextMetrics.h"

namespace plat::ui::detail {

// The one font map measuring and drawing share, so both see the same faces.
PangoFontMap* fontMap();

// Sets the context to lay outlines out unhinted, its glyphs at unrounded
// positions, so a text is as wide at every scale and measures what it draws.
void unhinted(PangoContext* context);

// The faces of a text are chosen once, from the whole text (FaceChoice),
// and every part of it laid out on its own (a line, a cut line with its
// ellipsis) takes that choice: chosen from its own bytes, a line of Chinese
// in a text that also holds Hangul would be drawn in other faces than it
// was measured in. The overload that takes the text's bytes chooses from
// them, for a text laid out whole.

// The description of the font with the faces of the choice (the order of
// the named faces); the caller frees it.
PangoFontDescription* describe(const Font& font, const FaceChoice& faces);

// Gives the layout the font with the faces of the choice, and, for a text
// that holds Thai, every line the height of a line of the font's Latin
// face. A word broken between characters is given no room for a hyphen:
// lines are drawn on their own, and none is drawn.
void setLayoutFont(PangoLayout* layout, const Font& font, const FaceChoice& faces);
void setLayoutFont(PangoLayout* layout, const Font& font, const char* text, size_t length);

// Lays the layout's paragraphs out in the direction (each in its own, from
// its first character of a strong direction, when Natural). The layout
// has a context of its own.
void setDirection(PangoLayout* layout, TextDirection direction);

// Gives the layout the line of the laid-out text as it is drawn on its
// own: its bytes in their fonts, with the faces the whole text chose, in
// the line's direction.
void layOutLine(PangoLayout* layout, const TextLayout& text, const TextLine& line);

// Call once the layout holds its text and its attributes. A long run of
// combining marks holds a joiner (U+034F) after every 30th mark
// (TextMetrics::bounded), but some faces' mark positioning (Hebrew points)
// still looks back over every mark of the run it shapes, which costs the
// square of the run. The stretches between joiners are shaped apart: every
// other one carries an attribute that changes nothing drawn (a letter
// spacing of 0), and Pango shapes each stretch of one set of attributes on
// its own. Those left from the layout's previous text are dropped.
void shapeMarkRunsApart(PangoLayout* layout);

// The fonts of a text with spans in fonts of their own, as setLayoutFont
// gives them, for a layout that holds any part of the text: the font's,
// and each span's over its bytes, with the faces of the choice (a line of
// a text that holds Thai as high as a line of each font's Latin face). The
// spans are settled ones, in the bytes of the whole text. Only the spans
// that meet bytes [from, to) of it are kept, for the parts of those bytes
// laid out.
class SpannedFonts {
public:
    SpannedFonts(const Font& font, const std::vector<FontSpan>& spans, const FaceChoice& faces, size_t from = 0,
                 size_t to = SIZE_MAX);
    ~SpannedFonts();
    SpannedFonts(const SpannedFonts&) = delete;
    SpannedFonts& operator=(const SpannedFonts&) = delete;

    // Gives the layout, which holds bytes [from, to) of the text, its fonts.
    void apply(PangoLayout* layout, size_t from, size_t to) const;
    // Whether bytes [from, to) of the text are all in one font.
    bool oneFont(size_t from, size_t to) const;

private:
    struct Part {
        size_t from = 0;
        size_t to = 0;
        PangoFontDescription* description = nullptr; // owned by _descriptions
        int lineHeight = 0;                          // Pango units; 0 for the face's own
    };
    PangoFontDescription* _font = nullptr;
    int _lineHeight = 0;
    std::vector<PangoFontDescription*> _descriptions;
    std::vector<Part> _parts; // in order, apart
};

} // namespace plat::ui::detail
