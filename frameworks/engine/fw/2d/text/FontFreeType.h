// A TrueType (or any FreeType-readable) font at one pixel size: renders single
// glyphs for its font atlas, as coverage, as a signed distance field, or with
// a stroked outline, and gives the atlas its line height, ascender and
// kerning. Faces of one file at several sizes share one copy of its bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "2d/text/Font.h"
#include "2d/text/TTFConfig.h"
#include "math/Geometry.h"

namespace fw {

// One rendered glyph. The pixels are 8-bit coverage, or two bytes a pixel
// (outline coverage, then glyph coverage) for an outlined font; they point
// into FreeType's glyph slot (valid until the next render) or into storage.
struct GlyphBitmap {
    const unsigned char* pixels = nullptr; // null: no bitmap
    int width = 0;
    int height = 0;
    // The glyph's box in pixels: x from the pen, y from the baseline (down).
    Rect rect;
    int advance = 0;
    std::vector<unsigned char> storage;
};

class FontFreeType : public Font {
public:
    // Above this many pixels a size cannot show a single glyph on a page; it
    // is refused before FreeType is asked for bitmaps of that size.
    static constexpr float kMaxPixelSize = 2048.0f;

    // Not autoreleased: the creation reference is dropped when the font makes
    // its atlas. Null when the file cannot be read or opened as a face, has
    // no usable char map, or the size is refused.
    static FontFreeType* create(const std::string& fontName, float fontSize, GlyphSet glyphs,
                                const std::string& customGlyphs, bool distanceFieldEnabled, int outline);
    // Releases FreeType and the shared file bytes. Fonts still alive lose
    // their faces: they render nothing from then on.
    static void shutdownFreeType();

    FontAtlas* makeFontAtlas() override;
    std::unique_ptr<int[]> kerningForText(const std::u16string& text, int& outNumLetters) const override;
    int maxGlyphHeight() const override { return _lineHeight; }

    // Horizontal kerning in pixels between two characters; 0 when either has
    // no glyph or the face has none.
    int horizontalKerning(uint32_t first, uint32_t second) const;
    // What kerningForText gives, into `out` (whose room is reused; empty
    // when there is none), from a cache of the pairs met before: a label
    // whose text changes every frame asks for the same pairs again.
    void kerningForText(const std::u16string& text, std::vector<int>& out) const;
    using Font::kerningForText;
    int fontAscender() const;

    // Renders a glyph; answers whether it has a bitmap. A glyph without
    // pixels (a space) keeps its advance; one that cannot be loaded, or whose
    // outline cannot be stroked, has an empty rectangle and advance 0.
    bool renderGlyph(uint32_t code, GlyphBitmap& out);
    // Copies a rendered glyph into a page of FontAtlas::kPageSize pixels a
    // side (one byte a pixel, two with an outline) at (x, y); for a
    // distance-field font its distance map goes there instead. Whatever falls
    // outside the page is cut off.
    void copyGlyphToPage(unsigned char* page, int x, int y, const GlyphBitmap& glyph) const;

    const std::string& fontName() const { return _fontName; }
    bool isDistanceFieldEnabled() const { return _distanceFieldEnabled; }
    // Pixels: the requested outline times the content scale factor; 0 without.
    float outlineSize() const { return _outlineSize; }
    // The FreeType encoding tag of the char map in use.
    uint32_t encoding() const { return _encoding; }
    bool hasFace() const { return _face != nullptr; }
    // Called by an atlas of this font when it goes.
    void forgetAtlas(FontAtlas* atlas);

protected:
    FontFreeType(bool distanceFieldEnabled, int outline);
    ~FontFreeType() override;

    bool openFace(const std::string& fontName, float fontSize);
    // The stroked border of a character as 8-bit coverage; false when the
    // glyph has no outline or stroking fails.
    bool renderGlyphOutline(uint32_t code, std::vector<unsigned char>& pixels, int& width, int& rows, long& left,
                            long& top);
    void dropFace();

    void* _face = nullptr;    // FT_Face
    void* _stroker = nullptr; // FT_Stroker
    uint32_t _encoding;
    std::string _fontName;
    bool _holdsFontData = false;
    bool _distanceFieldEnabled;
    float _outlineSize = 0.0f;
    int _lineHeight = 0;
    FontAtlas* _fontAtlas = nullptr;
    GlyphSet _usedGlyphs = GlyphSet::EXTENDED;
    std::string _customGlyphs;
    // Kerning of character pairs (first << 16 | second) this face and size
    // were asked for; bounded, pairs past the bound are looked up each time.
    static constexpr size_t kMaxCachedKernings = 16384;
    mutable std::unordered_map<uint32_t, int> _kerningCache;
};

} // namespace fw
