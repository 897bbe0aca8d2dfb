// The glyphs of one font at one size and style: where each character lies on
// which texture page, its size, offsets and advance, and the pages
// themselves. Bitmap and character-map fonts fill an atlas once; a TrueType
// atlas renders characters the first time a text shows them, page after
// page. Labels share atlases through FontAtlasCache.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"

namespace fw {

class Font;
class FontFreeType;
class Texture2D;

struct LetterDefinition {
    // Top-left corner and size of the glyph on its page, in points.
    float u = 0.0f;
    float v = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    // From the pen to the rectangle's left edge, and from the line's top to
    // its top edge, in pixels.
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    int page = 0;
    // The character is known: it has a glyph, or at least an advance.
    bool valid = false;
    // Pen advance after the letter, in pixels.
    int advance = 0;
};

class FontAtlas : public Ref {
public:
    static const char* const CMD_PURGE_FONTATLAS;
    static const char* const CMD_RESET_FONTATLAS;

    // Pages are square, this many pixels a side.
    static constexpr int kPageSize = 512;
    // Extra pixels around each glyph: on every font, and on distance-field
    // fonts (twice the distance map's spread).
    static constexpr int kLetterEdgeExtend = 2;
    static constexpr int kDistanceFieldPadding = 6;

    using PageMap = std::unordered_map<int64_t, Texture2D*>;

    // Retains the font. A TrueType font gets its first, empty page here; the
    // creators of other fonts fill the letters and the page themselves.
    explicit FontAtlas(Font* font);
    ~FontAtlas() override;

    // Renders every character of the text that has no definition yet. False
    // when the font renders nothing on demand or nothing was new.
    bool prepareLetters(const std::u16string& text);

    void addLetter(char16_t unit, const LetterDefinition& definition);
    // False when the unit has no definition; otherwise copies it out and
    // answers whether it is valid.
    bool findLetter(char16_t unit, LetterDefinition& outDefinition) const;
    using LetterMap = std::unordered_map<char16_t, LetterDefinition>;
    const LetterMap& letters() const { return _letters; }
    // Exchanges every definition with other's (label shrinking tries
    // scaled copies and puts the originals back).
    void swapLetters(LetterMap& other) { _letters.swap(other); }

    // Retains the texture as that page; a page is set only once.
    void setPageTexture(int64_t page, Texture2D* texture);
    // Null for a page that does not exist.
    Texture2D* pageTexture(int64_t page) const;
    const PageMap& pageTextures() const { return _pages; }

    void setAtlasLineHeight(float height) { _lineHeight = height; }
    float atlasLineHeight() const { return _lineHeight; }
    Font* font() const { return _font; }

    // Scales every definition's rectangle by the factor and its advance
    // (truncated); offsets stay. Label shrinking uses it.
    void scaleLetters(float factor);
    void releasePages();

    // TrueType atlases only: tells the labels on this atlas to drop it, then
    // to build their fonts again (custom events carrying this atlas).
    void purgeAndRebuild();

    // References held while the atlas is being rebuilt; they do not count as
    // holders when the cache decides whether a given-back atlas is the last.
    int rebuildHolds() const { return _rebuildHolds; }
    void holdForRebuild();
    void releaseRebuildHold();

    // The glyph codes of units for a font whose char map is GB2312: each unit
    // below 256 is its own code; each other unit takes the next two bytes of
    // the text converted to GBK. The converter is an iconv handle from
    // "UTF-16LE" to GBK, or (void*)-1 when none could be opened (every such
    // unit then maps to 0).
    static std::vector<uint32_t> mapToGbk(const std::u16string& units, void* converter);

private:
    struct NewLetter {
        char16_t unit;
        uint32_t code;
    };

    // The units of the text without a definition, in text order without
    // repeats, with the glyph codes the font's char map gives them.
    std::vector<NewLetter> collectNewCharacters(const std::u16string& text);
    // Uploads rows [fromRow, toRow) of the page buffer to the current page.
    void uploadRows(int fromRow, int toRow);
    void openNextPage();
    int bytesPerPixel() const;

    PageMap _pages;
    std::unordered_map<char16_t, LetterDefinition> _letters;
    float _lineHeight = 0.0f;
    Font* _font = nullptr;
    FontFreeType* _fontFreeType = nullptr;
    void* _converter = nullptr; // iconv_t once opened, (void*)-1 when that failed
    bool _converterOpened = false;
    int _currentPage = 0;
    std::vector<unsigned char> _pageBuffer;
    float _penX = 0.0f;
    float _penY = 0.0f;
    int _letterPadding = 0;
    int _letterEdgeExtend = 0;
    int _fontAscender = 0;
    bool _antialiasEnabled = true;
    int _rowHeight = 0;
    int _rebuildHolds = 0;
};

} // namespace fw
