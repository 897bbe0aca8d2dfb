/*
 * Draws the glyphs of a FreeType font on demand into square pages and records where each one
 * landed; for other fonts it is just a table of letters and pages filled from outside.
 * prepareLetters() drives the FreeType path: it collects the units without a definition, maps them
 * to font codes, copies each glyph into a memory buffer at the pen position and uploads the rows
 * it touched. That one buffer mirrors the current page alone, so its rows must be uploaded before
 * the next page is opened and the buffer is cleared.
 */
#include "2d/text/FontAtlas.h"

#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_set>

#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "2d/text/Font.h"
#include "2d/text/FontFreeType.h"
#include "2d/text/TextScale.h"
#include "renderer/Texture2D.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace fw {

const char* const FontAtlas::CMD_PURGE_FONTATLAS = "__fw_PURGE_FONTATLAS";
const char* const FontAtlas::CMD_RESET_FONTATLAS = "__fw_RESET_FONTATLAS";

namespace {

// iconv_open() reports failure as -1, so a test for null would not catch it.
const auto kNoConverter = reinterpret_cast<iconv_t>(-1);

} // namespace

// Retains the font, then stops early for one that is not FreeType, leaving no page and no buffer.
// For FreeType it also makes page 0, so prepareLetters() has somewhere to draw at once.
FontAtlas::FontAtlas(Font* font) : _font(font)
{
    _pages.max_load_factor(1.0f);
    _letters.max_load_factor(1.0f);
    if (_font) {
        _font->retain();
    }
    _fontFreeType = dynamic_cast<FontFreeType*>(font);
    if (!_fontFreeType) {
        return;
    }
    _lineHeight = static_cast<float>(_fontFreeType->maxGlyphHeight());
    _fontAscender = _fontFreeType->fontAscender();
    _letterPadding = _fontFreeType->isDistanceFieldEnabled() ? kDistanceFieldPadding : 0;
    _letterEdgeExtend = kLetterEdgeExtend;
    if (_fontFreeType->outlineSize() > 0.0f) {
        // The outline adds to the top and the bottom: a line of 40 with an outline of 2 becomes
        // 44.
        _lineHeight += 2.0f * _fontFreeType->outlineSize();
    }
    // Must come after _fontFreeType is set, since bytesPerPixel() asks it, and before the texture
    // is filled from the buffer.
    _pageBuffer.assign(static_cast<size_t>(kPageSize) * kPageSize * bytesPerPixel(), 0);

    auto* texture = new (std::nothrow) Texture2D();
    if (!texture) {
        return;
    }
    texture->initWithData(_pageBuffer.data(), static_cast<ssize_t>(_pageBuffer.size()),
                          bytesPerPixel() == 2 ? PixelFormat::AI88 : PixelFormat::A8, kPageSize, kPageSize,
                          Size(kPageSize, kPageSize));
    setPageTexture(0, texture);
    // setPageTexture() took its own reference, which leaves the atlas as the owner.
    texture->release();
}

FontAtlas::~FontAtlas()
{
    if (_fontFreeType) {
        // Done before the font is released, because that release may destroy it.
        _fontFreeType->forgetAtlas(this);
    }
    if (_font) {
        _font->release();
    }
    releasePages();
    // The flag tells that opening was tried, the value whether it worked; both are needed before
    // closing.
    if (_converterOpened && _converter != kNoConverter) {
        iconv_close(static_cast<iconv_t>(_converter));
    }
}

// An outlined glyph takes two bytes per pixel, others one. The buffer size, the upload offset and
// the texture format all follow from this, so the outline must not change while the atlas lives.
int FontAtlas::bytesPerPixel() const
{
    return _fontFreeType && _fontFreeType->outlineSize() > 0.0f ? 2 : 1;
}

void FontAtlas::addLetter(char16_t unit, const LetterDefinition& definition)
{
    _letters[unit] = definition;
}

// An unknown unit leaves outDefinition alone. A known one without image or advance is copied out
// and still gives false.
bool FontAtlas::findLetter(char16_t unit, LetterDefinition& outDefinition) const
{
    auto it = _letters.find(unit);
    if (it == _letters.end()) {
        return false;
    }
    outDefinition = it->second;
    return outDefinition.valid;
}

// Does not replace a page that is already there. The caller keeps its own reference and has to
// release it.
void FontAtlas::setPageTexture(int64_t page, Texture2D* texture)
{
    if (!texture || _pages.count(page) != 0) {
        return;
    }
    texture->retain();
    _pages[page] = texture;
}

Texture2D* FontAtlas::pageTexture(int64_t page) const
{
    auto it = _pages.find(page);
    return it == _pages.end() ? nullptr : it->second;
}

void FontAtlas::scaleLetters(float factor)
{
    for (auto& entry : _letters) {
        LetterDefinition& letter = entry.second;
        letter.u *= factor;
        letter.v *= factor;
        letter.width *= factor;
        letter.height *= factor;
        letter.advance = static_cast<int>(static_cast<float>(letter.advance) * factor);
    }
}

// The letters stay, and pageTexture() gives null for their pages until new ones are set.
void FontAtlas::releasePages()
{
    for (auto& entry : _pages) {
        if (entry.second) {
            entry.second->release();
        }
    }
    _pages.clear();
}

// Must be paired with releaseRebuildHold(), which undoes both the count and the reference.
void FontAtlas::holdForRebuild()
{
    ++_rebuildHolds;
    retain();
}

void FontAtlas::releaseRebuildHold()
{
    // Counted down first, since the release may destroy the atlas.
    --_rebuildHolds;
    release();
}

void FontAtlas::purgeAndRebuild()
{
    if (!_fontFreeType) {
        return;
    }
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    // The last label may give this atlas back during the first event; it
    // must outlive the second, which carries it too.
    holdForRebuild();
    dispatcher->dispatchCustomEvent(CMD_PURGE_FONTATLAS, this);
    dispatcher->dispatchCustomEvent(CMD_RESET_FONTATLAS, this);
    // May destroy this atlas, so no member may be used after it.
    releaseRebuildHold();
}

// Gives one code per unit, at the same index. Units below 256 keep their value; the others join
// two bytes, high one first. For U+0041 U+4E2D the bytes are 41 D6 D0 and the codes 65 and 0xD6D0.
std::vector<uint32_t> FontAtlas::mapToGbk(const std::u16string& units, void* converter)
{
    std::vector<uint32_t> codes(units.size(), 0);
    // GBK needs at most two bytes per unit. The zeros remain wherever the conversion does not get
    // to.
    std::vector<char> gbk(units.size() * 2, 0);
    auto cd = static_cast<iconv_t>(converter);
    if (cd != kNoConverter && !units.empty()) {
        std::vector<char> utf16le(units.size() * 2);
        for (size_t i = 0; i < units.size(); ++i) {
            // Split by hand, low byte first, to match "UTF-16LE" on any host.
            utf16le[2 * i] = static_cast<char>(units[i] & 0xFF);
            utf16le[2 * i + 1] = static_cast<char>(units[i] >> 8);
        }
        char* in = utf16le.data();
        size_t inLeft = utf16le.size();
        char* out = gbk.data();
        size_t outLeft = gbk.size();
        // Resets the converter, which is kept between calls and may hold state from a conversion
        // that stopped midway.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // Stops at the first character GBK cannot take; the rest stays 0.
        iconv(cd, &in, &inLeft, &out, &outLeft);
    }
    size_t index = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit < 256) {
            codes[i] = unit;
            index += 1;
        } else {
            if (index + 1 < gbk.size()) {
                // Through unsigned char, because a plain char may be signed and 0xD6 would then
                // count as negative.
                codes[i] = static_cast<uint32_t>(static_cast<unsigned char>(gbk[index])) * 256u +
                           static_cast<unsigned char>(gbk[index + 1]);
            }
            index += 2;
        }
    }
    return codes;
}

// Needs a FreeType font, which prepareLetters() checks. Units stored as invalid count as known, so
// a glyph without an image is not tried again.
std::vector<FontAtlas::NewLetter> FontAtlas::collectNewCharacters(const std::u16string& text)
{
    std::u16string fresh;
    if (_letters.empty()) {
        fresh = text;
    } else {
        for (char16_t unit : text) {
            if (_letters.find(unit) == _letters.end()) {
                fresh += unit;
            }
        }
    }
    std::vector<NewLetter> result;
    if (fresh.empty()) {
        return result;
    }

    std::vector<uint32_t> codes;
    const uint32_t encoding = _fontFreeType->encoding();
    if (encoding == FT_ENCODING_UNICODE) {
        codes.assign(fresh.begin(), fresh.end());
    } else if (encoding == FT_ENCODING_PRC) {
        if (!_converterOpened) {
            // Set even when opening fails, so a missing converter is not looked for on each call;
            // units from 256 up then get code 0.
            _converterOpened = true;
            _converter = iconv_open("GBK//TRANSLIT", "UTF-16LE");
        }
        codes = mapToGbk(fresh, _converter);
    } else {
        // Other encodings yield no letters, and prepareLetters() returns false.
        return result;
    }

    std::unordered_set<char16_t> seen;
    result.reserve(fresh.size());
    for (size_t i = 0; i < fresh.size(); ++i) {
        // Duplicates go after the conversion, because fresh and codes are matched by index: "aab"
        // gives a, then b.
        if (seen.insert(fresh[i]).second) {
            result.push_back({fresh[i], codes[i]});
        }
    }
    return result;
}

// Sends rows fromRow up to but not including toRow, at full width so that the source is one
// unbroken run of bytes.
void FontAtlas::uploadRows(int fromRow, int toRow)
{
    fromRow = std::clamp(fromRow, 0, kPageSize);
    toRow = std::clamp(toRow, 0, kPageSize);
    Texture2D* texture = pageTexture(_currentPage);
    if (!texture || toRow <= fromRow) {
        return;
    }
    const size_t offset = static_cast<size_t>(fromRow) * kPageSize * bytesPerPixel();
    texture->updateWithData(_pageBuffer.data() + offset, 0, fromRow, kPageSize, toRow - fromRow);
}

// The caller must have uploaded the old page, as the buffer is wiped here. If no texture can be
// made, the page number still moves on and uploadRows() skips that page.
void FontAtlas::openNextPage()
{
    _penX = 0.0f;
    _penY = 0.0f;
    _rowHeight = 0;
    std::fill(_pageBuffer.begin(), _pageBuffer.end(), 0);
    ++_currentPage;
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture) {
        return;
    }
    if (_antialiasEnabled) {
        texture->setAntiAliasTexParameters();
    } else {
        texture->setAliasTexParameters();
    }
    texture->initWithData(_pageBuffer.data(), static_cast<ssize_t>(_pageBuffer.size()),
                          bytesPerPixel() == 2 ? PixelFormat::AI88 : PixelFormat::A8, kPageSize, kPageSize,
                          Size(kPageSize, kPageSize));
    setPageTexture(_currentPage, texture);
    texture->release();
}

// True when definitions were added, even if none of them has an image.
bool FontAtlas::prepareLetters(const std::u16string& text)
{
    if (!_fontFreeType) {
        return false;
    }
    const std::vector<NewLetter> fresh = collectNewCharacters(text);
    if (fresh.empty()) {
        return false;
    }

    const int pad = _letterPadding / 2;
    const int ext = _letterEdgeExtend / 2;
    const int extra = _letterPadding + _letterEdgeExtend;
    const float scale = textContentScale();
    // The row under the pen may already hold glyphs from an earlier call; it is uploaded again
    // from its top.
    int startRow = static_cast<int>(_penY);
    GlyphBitmap glyph;

    for (const NewLetter& letter : fresh) {
        LetterDefinition definition;
        _fontFreeType->renderGlyph(letter.code, glyph);
        const float width = glyph.rect.size.width + static_cast<float>(extra);
        const float height = glyph.rect.size.height + static_cast<float>(extra);
        const int rowsNeeded = glyph.height + extra;
        const int columnsNeeded = glyph.width + extra;
        // A glyph that could not fit even an empty page has no place: it
        // keeps only its advance.
        const bool fits =
            width <= kPageSize && height <= kPageSize && rowsNeeded <= kPageSize && columnsNeeded <= kPageSize;

        if (glyph.pixels && glyph.width > 0 && glyph.height > 0 && fits) {
            definition.valid = true;
            // The stored rectangle includes the border, so it starts further left and up by that
            // border to keep the glyph itself in place.
            definition.offsetX = glyph.rect.origin.x - static_cast<float>(pad + ext);
            definition.offsetY =
                static_cast<float>(_fontAscender) + glyph.rect.origin.y - static_cast<float>(pad + ext);

            if (_penX + std::max(width, static_cast<float>(columnsNeeded)) > kPageSize) {
                // Moves down by the tallest glyph of the row: heights of 20 and 26 move the pen by
                // 26.
                _penY += static_cast<float>(_rowHeight);
                _rowHeight = 0;
                _penX = 0.0f;
                // A row is begun only where a full line and its border fit below the pen;
                // otherwise the finished page is uploaded and a new one opened.
                if (_penY + _lineHeight + static_cast<float>(extra) >= kPageSize) {
                    uploadRows(startRow, kPageSize);
                    openNextPage();
                    startRow = 0;
                }
            }
            // A glyph taller than what is left of the page (taller than the
            // line height) starts the next one too.
            if (_penY + static_cast<float>(rowsNeeded) > kPageSize) {
                uploadRows(startRow, kPageSize);
                openNextPage();
                startRow = 0;
            }
            // Comes after the page checks, because openNextPage() sets the row height to 0.
            _rowHeight = std::max(_rowHeight, rowsNeeded);
            _fontFreeType->copyGlyphToPage(_pageBuffer.data(), static_cast<int>(static_cast<float>(ext) + _penX),
                                           static_cast<int>(static_cast<float>(ext) + _penY), glyph);
            definition.u = _penX;
            definition.v = _penY;
            definition.page = _currentPage;
            definition.advance = glyph.advance;
            // Leaves one free column before the next glyph.
            _penX += width + 1.0f;

            definition.width = width / scale;
            definition.height = height / scale;
            // The pen counts page pixels, the definition content units: 100 at a scale of 2 is
            // stored as 50.
            definition.u /= scale;
            definition.v /= scale;
        } else {
            // A space has no image but moves the text on, so it stays valid; without an advance
            // findLetter() reports it as absent.
            definition.valid = glyph.advance != 0;
            definition.advance = glyph.advance;
            _penX += 1.0f;
        }
        _letters[letter.unit] = definition;
    }

    // Covers the rows written since the last page change, down to the bottom of the current one.
    uploadRows(startRow, static_cast<int>(_penY) + _rowHeight);
    return true;
}

} // namespace fw
