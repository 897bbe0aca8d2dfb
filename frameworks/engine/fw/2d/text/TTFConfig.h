// How a TrueType label's glyph atlas is made: the font file and size, which
// characters are rendered up front, distance field or outline, and the styles
// applied once the configuration is accepted. A plain value.
#pragma once

#include <string>

namespace fw {

// Which characters an atlas renders when it is made.
enum class GlyphSet {
    DYNAMIC = 0, // nothing in advance
    BASIC,
    EXTENDED,
    CUSTOM, // the configuration's customGlyphs
};

struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12.0f;
    GlyphSet glyphs = GlyphSet::DYNAMIC;
    // UTF-8 characters of the custom set; empty when none. Held by value: a
    // configuration outlives the script or caller string it came from (labels
    // keep theirs).
    std::string customGlyphs;
    bool distanceFieldEnabled = false;
    // Above 0 an outline atlas is made and the distance field is turned off.
    int outlineSize = 0;
    bool italics = false;
    bool bold = false;
    bool underline = false;
    bool strikethrough = false;
};

} // namespace fw
