// The abstract font a glyph atlas is made from: TrueType, bitmap-font and
// character-map fonts each fill an atlas their own way and may know the
// kerning of a text.
#pragma once

#include <memory>
#include <string>

#include "base/Ref.h"

namespace fw {

class FontAtlas;

class Font : public Ref {
public:
    // The atlas of this font; null when the font cannot make one.
    virtual FontAtlas* makeFontAtlas() = 0;
    // One entry per UTF-16 unit: entry k is the horizontal kerning in pixels
    // between units k - 1 and k, entry 0 is 0. Null for a font without
    // kerning; outNumLetters then may be left unset.
    virtual std::unique_ptr<int[]> kerningForText(const std::u16string& text, int& outNumLetters) const = 0;
    // The line height in pixels; 0 for fonts that have none.
    virtual int maxGlyphHeight() const { return 0; }
};

} // namespace fw
