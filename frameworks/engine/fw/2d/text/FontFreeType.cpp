/*
 * Opens TrueType faces with FreeType and renders their characters to coverage bitmaps, outlined
 * two-channel images or distance maps. create opens the face, makeFontAtlas builds the atlas and
 * may fill it, and renderGlyph followed by copyGlyphToPage puts one character on a page. All fonts
 * share one FreeType library and one table of file bytes, counted per font. shutdownFreeType takes
 * the faces away from living fonts, which then render nothing and report no kerning.
 */
#include "2d/text/FontFreeType.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "2d/core/Director.h"
#include "2d/text/FontAtlas.h"
#include "2d/text/FontAtlasCache.h"
#include "2d/text/GlyphDistanceField.h"
#include "2d/text/TextScale.h"
#include "base/Data.h"
#include "base/fwLog.h"
#include "base/fwUTF8.h"
#include "platform/FileUtils.h"

namespace fw {

namespace {

// A blended outline image larger than this on a side could never be placed
// on a page; it is not built.
constexpr long kMaxBlendSide = 8192;

// Usable only while s_initialized is true; dropFace also relies on that flag before it frees
// FreeType objects.
FT_Library s_library = nullptr;
bool s_initialized = false;

// The bytes of each font file, shared by every face made from it.
struct FontDataEntry {
    // FreeType reads a memory face straight from these bytes without copying them, so the entry
    // must outlive every face opened on it.
    Data data;
    // Counts the fonts whose _holdsFontData is set, including one whose file could not be read,
    // until that font is dropped.
    int referenceCount = 0;
};

std::unordered_map<std::string, FontDataEntry>& fontData()
{
    static std::unordered_map<std::string, FontDataEntry> table = [] {
        std::unordered_map<std::string, FontDataEntry> t;
        t.max_load_factor(1.0f);
        return t;
    }();
    return table;
}

// Fonts whose faces belong to the current library; shutting FreeType down
// takes their faces away first.
std::unordered_set<FontFreeType*>& liveFonts()
{
    static std::unordered_set<FontFreeType*> fonts;
    return fonts;
}

// Opens the library on first need and again after a shutdown. A failed attempt leaves the flag
// false, so the next call tries again.
bool initFreeType()
{
    if (!s_initialized) {
        if (FT_Init_FreeType(&s_library) != 0) {
            s_library = nullptr;
            return false;
        }
        s_initialized = true;
        FontAtlasCache::registerCacheHooks();
    }
    return true;
}

// The printable ASCII characters, 33 to 126, with the space last: 95 in all.
std::string basicGlyphs()
{
    std::string text;
    for (char c = 33; c <= 126; ++c) {
        text += c;
    }
    return text + ' ';
}

// 189 characters: printable ASCII, then 0xA1 to 0xFE, then the space. They are built as UTF-32 and
// converted, because makeFontAtlas takes its glyph lists as UTF-8.
std::string extendedGlyphs()
{
    std::u32string chars = U"\"!";
    for (char32_t c = 35; c <= 126; ++c) {
        chars += c;
    }
    for (char32_t c = 0xA1; c <= 0xFE; ++c) {
        chars += c;
    }
    chars += U' ';
    std::string text;
    StringUtils::UTF32ToUTF8(chars, text);
    return text;
}

// Copies rows of pixels into a page, cutting off what falls outside it.
void blit(unsigned char* page, int bytesPerPixel, int x, int y, const unsigned char* src, int width, int height)
{
    const int size = FontAtlas::kPageSize;
    if (!page || !src || x < 0 || y < 0 || x >= size || y >= size || width <= 0 || height <= 0) {
        return;
    }
    // A 20-pixel-wide image at x 500 keeps 12 columns on a 512-pixel page. The source still
    // advances by its full width per row, so the cut does not skew later rows.
    const int columns = std::min(width, size - x);
    const int rows = std::min(height, size - y);
    for (int row = 0; row < rows; ++row) {
        std::memcpy(page + (static_cast<size_t>(y + row) * size + x) * bytesPerPixel,
                    src + static_cast<size_t>(row) * width * bytesPerPixel,
                    static_cast<size_t>(columns) * bytesPerPixel);
    }
}

// A glyph slot's bitmap as tight 8-bit coverage: FreeType's own pixels when
// they already are, else a converted copy in storage (embedded mono or
// fewer-level bitmaps, padded rows).
const unsigned char* coveragePixels(FT_GlyphSlot slot, std::vector<unsigned char>& storage)
{
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width == 0 || bitmap.rows == 0 || !bitmap.buffer) {
        return nullptr;
    }
    // Callers step through rows by width alone, so FreeType's buffer can be used directly only
    // when it has 256 levels and no row padding.
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.num_grays == 256 &&
        bitmap.pitch == static_cast<int>(bitmap.width)) {
        return bitmap.buffer;
    }
    FT_Bitmap converted;
    FT_Bitmap_Init(&converted);
    if (FT_Bitmap_Convert(s_library, &bitmap, &converted, 1) != 0 || converted.width != bitmap.width ||
        converted.rows != bitmap.rows) {
        FT_Bitmap_Done(s_library, &converted);
        return nullptr;
    }
    // Levels are stretched to 0..255: in a 4-level bitmap the value 2 becomes 170, and in a mono
    // one 1 becomes 255. The minimum of 2 keeps the divisor from being zero.
    const int levels = std::max(2, static_cast<int>(converted.num_grays));
    const size_t width = converted.width;
    storage.resize(width * converted.rows);
    for (unsigned row = 0; row < converted.rows; ++row) {
        // A negative pitch means the rows are stored bottom up: with 3 rows and pitch -8, the top
        // row starts at byte 16.
        const long offset = converted.pitch >= 0 ? static_cast<long>(row) * converted.pitch
                                                 : static_cast<long>(converted.rows - 1 - row) * -converted.pitch;
        const unsigned char* src = converted.buffer + offset;
        for (size_t col = 0; col < width; ++col) {
            storage[row * width + col] = static_cast<unsigned char>(std::min(255, src[col] * 255 / (levels - 1)));
        }
    }
    FT_Bitmap_Done(s_library, &converted);
    return storage.data();
}

} // namespace

// The returned font still carries its creation reference, unlike the autoreleased bitmap and
// character-map fonts; makeFontAtlas gives that reference up.
FontFreeType* FontFreeType::create(const std::string& fontName, float fontSize, GlyphSet glyphs,
                                   const std::string& customGlyphs, bool distanceFieldEnabled, int outline)
{
    auto* font = new (std::nothrow) FontFreeType(distanceFieldEnabled, outline);
    if (!font) {
        return nullptr;
    }
    font->_usedGlyphs = glyphs;
    if (glyphs == GlyphSet::CUSTOM) {
        font->_customGlyphs = customGlyphs;
    }
    if (!font->openFace(fontName, fontSize)) {
        // The destructor cleans up whatever openFace and the constructor had already acquired: the
        // stroker and the count on the file's bytes.
        font->release();
        return nullptr;
    }
    return font;
}

// An outline wins over the distance field when both are asked for. If the stroker cannot be made
// the font still opens, but renderGlyph then fails for each character that has pixels.
FontFreeType::FontFreeType(bool distanceFieldEnabled, int outline)
    : _encoding(FT_ENCODING_UNICODE), _distanceFieldEnabled(distanceFieldEnabled && outline <= 0)
{
    liveFonts().insert(this);
    if (outline > 0) {
        _outlineSize = std::min(static_cast<float>(outline) * textContentScale(), kMaxPixelSize);
        if (initFreeType()) {
            FT_Stroker stroker = nullptr;
            if (FT_Stroker_New(s_library, &stroker) == 0) {
                // The stroker's radius is in 1/64 pixel: an outline of 3 at text scale 2 is 6
                // pixels, passed as 384.
                FT_Stroker_Set(stroker, static_cast<FT_Fixed>(_outlineSize * 64.0f), FT_STROKER_LINECAP_ROUND,
                               FT_STROKER_LINEJOIN_ROUND, 0);
                _stroker = stroker;
            }
        }
    }
}

FontFreeType::~FontFreeType()
{
    dropFace();
    liveFonts().erase(this);
}

// Called by the destructor and by shutdownFreeType, possibly both for one font, so everything
// released is also cleared. The face goes before its bytes, since FreeType may still read them
// while closing it. With two fonts on one file, the first call lowers the count to 1 and keeps the
// bytes; the second erases them.
void FontFreeType::dropFace()
{
    if (s_initialized) {
        if (_stroker) {
            FT_Stroker_Done(static_cast<FT_Stroker>(_stroker));
        }
        if (_face) {
            FT_Done_Face(static_cast<FT_Face>(_face));
        }
    }
    _stroker = nullptr;
    _face = nullptr;
    if (_holdsFontData) {
        _holdsFontData = false;
        auto& table = fontData();
        auto it = table.find(_fontName);
        if (it != table.end() && --it->second.referenceCount <= 0) {
            table.erase(it);
        }
    }
}

void FontFreeType::shutdownFreeType()
{
    if (!s_initialized) {
        return;
    }
    // Must run while s_initialized is still true, or dropFace would skip freeing the faces and
    // strokers. It leaves the set itself unchanged, so the loop stays valid and the fonts remain
    // registered.
    for (FontFreeType* font : liveFonts()) {
        font->dropFace();
    }
    FT_Done_FreeType(s_library);
    s_library = nullptr;
    fontData().clear();
    s_initialized = false;
}

bool FontFreeType::openFace(const std::string& fontName, float fontSize)
{
    _fontName = fontName;
    auto& table = fontData();
    auto it = table.find(fontName);
    if (it == table.end()) {
        it = table.emplace(fontName, FontDataEntry()).first;
        it->second.data = FileUtils::getInstance()->getDataFromFile(fontName);
    }
    // Counted before any check can fail, so that dropFace undoes it the same way on success and
    // failure. An unreadable file's entry thus disappears with its last font, and a later create
    // reads the file again.
    ++it->second.referenceCount;
    _holdsFontData = true;
    const Data& data = it->second.data;
    if (data.isNull()) {
        log("FontFreeType: cannot read the font file '%s'", fontName.c_str());
        return false;
    }
    if (!initFreeType()) {
        return false;
    }

    FT_Face face = nullptr;
    if (FT_New_Memory_Face(s_library, data.getBytes(), static_cast<FT_Long>(data.getSize()), 0, &face) != 0) {
        log("FontFreeType: '%s' is not a font FreeType can open", fontName.c_str());
        return false;
    }

    // Without a Unicode map the first one with a known encoding is used. Character codes given to
    // FreeType must then be in that encoding, which _encoding records.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        FT_CharMap usable = nullptr;
        for (int i = 0; i < face->num_charmaps; ++i) {
            if (face->charmaps[i]->encoding != FT_ENCODING_NONE) {
                usable = face->charmaps[i];
                break;
            }
        }
        if (!usable || FT_Set_Charmap(face, usable) != 0) {
            log("FontFreeType: '%s' has no usable character map", fontName.c_str());
            FT_Done_Face(face);
            return false;
        }
        _encoding = usable->encoding;
    }

    const float pixels = fontSize * textContentScale();
    // The finiteness test is needed besides the limit because a NaN size compares false against
    // any maximum.
    if (!std::isfinite(pixels) || pixels > kMaxPixelSize) {
        log("FontFreeType: size %g is too large for '%s'", static_cast<double>(fontSize), fontName.c_str());
        FT_Done_Face(face);
        return false;
    }
    // FreeType takes sizes in 1/64 point, and at 72 dpi a point is a pixel: size 12 at text scale
    // 2 gives 24 pixels, or 1536.
    const auto charSize = static_cast<FT_F26Dot6>(static_cast<int>(pixels * 64.0f));
    if (FT_Set_Char_Size(face, charSize, charSize, 72, 72) != 0) {
        log("FontFreeType: '%s' refuses size %g", fontName.c_str(), static_cast<double>(fontSize));
        FT_Done_Face(face);
        return false;
    }

    // Stored only after every step has succeeded; that is why the failing paths above close the
    // local face themselves.
    _face = face;
    _lineHeight = static_cast<int>(face->size->metrics.height >> 6);
    return true;
}

FontAtlas* FontFreeType::makeFontAtlas()
{
    // _fontAtlas is a plain pointer that forgetAtlas clears. Returning early also avoids a second
    // autorelease while that atlas is known.
    if (_fontAtlas) {
        return _fontAtlas;
    }
    _fontAtlas = new (std::nothrow) FontAtlas(this);
    // A DYNAMIC font leaves the atlas without letters here; prepareLetters adds them as texts need
    // them.
    if (_fontAtlas && _usedGlyphs != GlyphSet::DYNAMIC) {
        std::string utf8;
        switch (_usedGlyphs) {
        case GlyphSet::CUSTOM:
            utf8 = _customGlyphs;
            break;
        case GlyphSet::BASIC:
            utf8 = basicGlyphs();
            break;
        default:
            utf8 = extendedGlyphs();
            break;
        }
        std::u16string utf16;
        if (StringUtils::UTF8ToUTF16(utf8, utf16)) {
            _fontAtlas->prepareLetters(utf16);
        }
    }
    // The atlas holds the font from now on.
    autorelease();
    return _fontAtlas;
}

void FontFreeType::forgetAtlas(FontAtlas* atlas)
{
    if (_fontAtlas == atlas) {
        _fontAtlas = nullptr;
    }
}

std::unique_ptr<int[]> FontFreeType::kerningForText(const std::u16string& text, int& outNumLetters) const
{
    // Without a face outNumLetters is not written, so callers must check the result before using
    // the count.
    if (!_face) {
        return nullptr;
    }
    outNumLetters = static_cast<int>(text.size());
    if (outNumLetters == 0) {
        return nullptr;
    }
    std::unique_ptr<int[]> kernings(new (std::nothrow) int[text.size()]());
    if (!kernings) {
        return nullptr;
    }
    if (FT_HAS_KERNING(static_cast<FT_Face>(_face))) {
        for (size_t k = 1; k < text.size(); ++k) {
            kernings[k] = horizontalKerning(text[k - 1], text[k]);
        }
    }
    return kernings;
}

// Unlike the array version, this one reuses the caller's vector and remembers pairs. The result is
// empty without a face or text; otherwise it has one entry per unit, the first always 0.
void FontFreeType::kerningForText(const std::u16string& text, std::vector<int>& out) const
{
    out.clear();
    if (!_face || text.empty()) {
        return;
    }
    out.resize(text.size(), 0);
    if (!FT_HAS_KERNING(static_cast<FT_Face>(_face))) {
        return;
    }
    for (size_t k = 1; k < text.size(); ++k) {
        // Both 16-bit units fit in one key: 0x41 followed by 0x56 gives 0x00410056.
        const uint32_t pair = static_cast<uint32_t>(text[k - 1]) << 16 | static_cast<uint32_t>(text[k]);
        const auto cached = _kerningCache.find(pair);
        if (cached != _kerningCache.end()) {
            out[k] = cached->second;
            continue;
        }
        out[k] = horizontalKerning(text[k - 1], text[k]);
        // A full cache stops growing but keeps serving its pairs; further pairs are asked of
        // FreeType each time.
        if (_kerningCache.size() < kMaxCachedKernings) {
            _kerningCache.emplace(pair, out[k]);
        }
    }
}

int FontFreeType::horizontalKerning(uint32_t first, uint32_t second) const
{
    auto face = static_cast<FT_Face>(_face);
    if (!face) {
        return 0;
    }
    const FT_UInt left = FT_Get_Char_Index(face, first);
    const FT_UInt right = FT_Get_Char_Index(face, second);
    // Index 0 is the missing glyph, which has no meaningful kerning.
    if (left == 0 || right == 0) {
        return 0;
    }
    FT_Vector kerning;
    if (FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &kerning) != 0) {
        return 0;
    }
    // FT_KERNING_DEFAULT yields grid-fitted distances in 1/64 pixel, so -128 becomes -2 pixels.
    return static_cast<int>(kerning.x >> 6);
}

int FontFreeType::fontAscender() const
{
    auto face = static_cast<FT_Face>(_face);
    return face ? static_cast<int>(face->size->metrics.ascender >> 6) : 0;
}

bool FontFreeType::renderGlyph(uint32_t code, GlyphBitmap& out)
{
    out.pixels = nullptr;
    out.width = 0;
    out.height = 0;
    out.rect = Rect::ZERO;
    out.advance = 0;
    out.storage.clear();

    auto face = static_cast<FT_Face>(_face);
    if (!face) {
        return false;
    }
    FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT;
    if (_distanceFieldEnabled) {
        flags |= FT_LOAD_NO_HINTING;
    }
    if (FT_Load_Char(face, code, flags) != 0) {
        return false;
    }
    const FT_Glyph_Metrics& metrics = face->glyph->metrics;
    const long left = metrics.horiBearingX >> 6;
    const long top = metrics.horiBearingY >> 6;
    // FreeType measures the top upwards from the baseline, the rectangle downwards: a bearing of
    // 640 is 10 pixels and gives y -10.
    out.rect = Rect(static_cast<float>(left), static_cast<float>(-top), static_cast<float>(metrics.width >> 6),
                    static_cast<float>(metrics.height >> 6));
    // Half the int range leaves callers room to add to the advance without overflow.
    out.advance = static_cast<int>(std::clamp<long>(metrics.horiAdvance >> 6, INT_MIN / 2, INT_MAX / 2));

    const unsigned char* pixels = coveragePixels(face->glyph, out.storage);
    if (!pixels) {
        // A blank character such as a space ends here: false, but with its rectangle and advance
        // kept, so it can still move the pen.
        return false;
    }
    const int width = static_cast<int>(face->glyph->bitmap.width);
    const int height = static_cast<int>(face->glyph->bitmap.rows);
    if (_outlineSize <= 0.0f) {
        // These pixels may belong to the face's glyph slot, so they must be copied to a page
        // before another character is loaded from this face.
        out.pixels = pixels;
        out.width = width;
        out.height = height;
        return true;
    }

    // The outline is rendered into the same slot: keep the glyph first.
    std::vector<unsigned char> glyph(pixels, pixels + static_cast<size_t>(width) * height);
    std::vector<unsigned char> outline;
    int outlineWidth = 0;
    int outlineRows = 0;
    long outlineLeft = 0;
    long outlineTop = 0;
    if (!renderGlyphOutline(code, outline, outlineWidth, outlineRows, outlineLeft, outlineTop)) {
        // The plain glyph's metrics were already written above; they are cleared so that a failed
        // outline does not pass for a blank character with an advance.
        out.rect = Rect::ZERO;
        out.advance = 0;
        out.storage.clear();
        return false;
    }

    // Boxes in pixels, y up.
    const long glyphLeft = left;
    const long glyphRight = static_cast<long>(static_cast<float>(left) + static_cast<float>(width));
    const long glyphTop = top;
    const long glyphBottom = -static_cast<long>(height) + top;
    const long outlineRight = outlineLeft + outlineWidth;
    const long outlineBottom = outlineTop - outlineRows;

    // The smallest box holding both images. A glyph at left 1, top 10, sized 8 by 10, with an
    // outline at left -1, top 12, sized 12 by 14, gives left -1, top 12 and 12 by 14; the glyph
    // then starts at column 2, row 2.
    const long blendLeft = std::min(glyphLeft, outlineLeft);
    const long blendTop = std::max(glyphTop, outlineTop);
    const long blendWidth = std::max(glyphRight, outlineRight) - blendLeft;
    const long blendHeight = blendTop - std::min(glyphBottom, outlineBottom);
    if (blendWidth <= 0 || blendHeight <= 0 || blendWidth > kMaxBlendSide || blendHeight > kMaxBlendSide) {
        out.rect = Rect::ZERO;
        out.advance = 0;
        out.storage.clear();
        return false;
    }

    // Two bytes per pixel: the outline's coverage first, the glyph's second. Pixels that neither
    // image covers stay 0.
    std::vector<unsigned char> image(static_cast<size_t>(blendWidth) * blendHeight * 2, 0);
    auto put = [&](long px, long py, int channel, unsigned char value) {
        if (px >= 0 && py >= 0 && px < blendWidth && py < blendHeight) {
            image[(static_cast<size_t>(py) * blendWidth + px) * 2 + channel] = value;
        }
    };
    for (int y = 0; y < outlineRows; ++y) {
        for (int x = 0; x < outlineWidth; ++x) {
            put(outlineLeft - blendLeft + x, blendTop - outlineTop + y, 0,
                outline[static_cast<size_t>(y) * outlineWidth + x]);
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            put(glyphLeft - blendLeft + x, blendTop - glyphTop + y, 1, glyph[static_cast<size_t>(y) * width + x]);
        }
    }

    // Adding the outline size cancels the growth at the top: outline 2 and top 12 give y -10, the
    // same as a bare glyph with top 10. The left edge is not corrected this way.
    out.rect = Rect(static_cast<float>(blendLeft), _outlineSize - static_cast<float>(blendTop),
                    static_cast<float>(blendWidth), static_cast<float>(blendHeight));
    out.width = static_cast<int>(blendWidth);
    out.height = static_cast<int>(blendHeight);
    out.storage = std::move(image);
    // Taken after the move, so the pointer refers to memory that the result itself owns.
    out.pixels = out.storage.data();
    return true;
}

bool FontFreeType::renderGlyphOutline(uint32_t code, std::vector<unsigned char>& pixels, int& width, int& rows,
                                      long& left, long& top)
{
    auto face = static_cast<FT_Face>(_face);
    auto stroker = static_cast<FT_Stroker>(_stroker);
    if (!face || !stroker) {
        return false;
    }
    // Loading replaces the slot's content, which is why renderGlyph copies its pixels first.
    // Embedded bitmaps are ignored because only a vector outline can be stroked.
    if (FT_Load_Char(face, code, FT_LOAD_NO_BITMAP) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return false;
    }
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) != 0) {
        return false;
    }
    // Takes the outer border and, on success, destroys the source and puts the stroked glyph in
    // its place. On error the source is untouched, so one FT_Done_Glyph is right in both cases.
    if (FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1) != 0 || glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        FT_Done_Glyph(glyph);
        return false;
    }
    FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
    FT_BBox box;
    // Grid fitting rounds the box outwards to whole pixels, still in 1/64 units: x from -70 to 650
    // becomes -128 to 704, a width of 13.
    FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_GRIDFIT, &box);
    const long w = (box.xMax - box.xMin) >> 6;
    const long h = (box.yMax - box.yMin) >> 6;
    if (w <= 0 || h <= 0 || w > kMaxBlendSide || h > kMaxBlendSide) {
        FT_Done_Glyph(glyph);
        return false;
    }
    pixels.assign(static_cast<size_t>(w) * h, 0);
    FT_Bitmap bitmap;
    FT_Bitmap_Init(&bitmap);
    bitmap.width = static_cast<unsigned>(w);
    bitmap.rows = static_cast<unsigned>(h);
    bitmap.pitch = static_cast<int>(w);
    bitmap.buffer = pixels.data();
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    bitmap.num_grays = 256;
    // The bitmap starts at the origin, so the outline is moved there; parts at negative
    // coordinates would otherwise be cut off. The box keeps the old position, from which left and
    // top are taken below.
    FT_Outline_Translate(outline, -box.xMin, -box.yMin);
    const bool rendered = FT_Outline_Get_Bitmap(s_library, outline, &bitmap) == 0;
    // The outline belongs to the glyph, so it can be freed only after rendering.
    FT_Done_Glyph(glyph);
    if (!rendered) {
        return false;
    }
    width = static_cast<int>(w);
    rows = static_cast<int>(h);
    left = box.xMin >> 6;
    top = box.yMax >> 6;
    return true;
}

// The page must have the pixel format of the font's mode: two bytes per pixel for outlined fonts,
// one for the others. Blank glyphs leave the page unchanged.
void FontFreeType::copyGlyphToPage(unsigned char* page, int x, int y, const GlyphBitmap& glyph) const
{
    if (!glyph.pixels || glyph.width <= 0 || glyph.height <= 0) {
        return;
    }
    if (_distanceFieldEnabled) {
        const std::vector<unsigned char> map = DistanceField::buildDistanceMap(glyph.pixels, glyph.width, glyph.height);
        // The distance map is larger than the glyph by the spread on each side, 6 pixels in total,
        // so a 10 by 12 glyph fills 16 by 18. The position is the map's corner, not the glyph's.
        blit(page, 1, x, y, map.data(), glyph.width + 2 * DistanceField::kSpread,
             glyph.height + 2 * DistanceField::kSpread);
    } else if (_outlineSize > 0.0f) {
        blit(page, 2, x, y, glyph.pixels, glyph.width, glyph.height);
    } else {
        blit(page, 1, x, y, glyph.pixels, glyph.width, glyph.height);
    }
}

} // namespace fw
