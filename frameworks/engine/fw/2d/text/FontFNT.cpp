/*
 * Turns a parsed bitmap-font configuration into a glyph atlas and answers kerning queries from it.
 * create accepts a configuration only if its page image loads; makeFontAtlas later copies the
 * glyph records into letter definitions and asks for the image again. The font retains the
 * configuration for its whole life.
 */
#include "2d/text/FontFNT.h"

#include <new>

#include "2d/core/Director.h"
#include "2d/text/FontAtlas.h"
#include "2d/text/TextScale.h"
#include "base/fwCreate.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace fw {

namespace {

Texture2D* pageImage(const std::string& path)
{
    Director* director = Director::getInstance();
    TextureCache* cache = director ? director->getTextureCache() : nullptr;
    return cache && !path.empty() ? cache->addImage(path) : nullptr;
}

} // namespace

FontFNT* FontFNT::create(const std::string& fntFile, const Vec2& imageOffset)
{
    BMFontConfiguration* configuration = BMFontConfiguration::loadFntConfiguration(fntFile);
    if (!configuration || !pageImage(configuration->atlasName())) {
        return nullptr;
    }
    return autoreleased(new (std::nothrow) FontFNT(configuration, imageOffset));
}

void FontFNT::purgeCachedData()
{
    BMFontConfiguration::purgeCache();
}

FontFNT::FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset)
    : _configuration(configuration), _imageOffset(imageOffset / textContentScale()),
      _fontSize(static_cast<float>(configuration->fontSize()))
{
    // Keeps the records alive for this font even after purgeCachedData; the destructor gives the
    // reference back.
    _configuration->retain();
}

FontFNT::~FontFNT()
{
    _configuration->release();
}

std::unique_ptr<int[]> FontFNT::kerningForText(const std::u16string& text, int& outNumLetters) const
{
    outNumLetters = static_cast<int>(text.size());
    if (text.empty()) {
        return nullptr;
    }
    // The trailing parentheses zero the array, so the first letter, and every letter of a font
    // without kerning, gets 0. Entry k adjusts the pair k-1 and k.
    std::unique_ptr<int[]> kernings(new (std::nothrow) int[text.size()]());
    if (!kernings) {
        return nullptr;
    }
    if (_configuration->hasKerning()) {
        for (size_t k = 1; k < text.size(); ++k) {
            kernings[k] = _configuration->kerning(text[k - 1], text[k]);
        }
    }
    return kernings;
}

FontAtlas* FontFNT::makeFontAtlas()
{
    if (_configuration->glyphs().empty() || _configuration->characterSet().empty() ||
        _configuration->commonHeight() == 0) {
        return nullptr;
    }
    auto* atlas = new (std::nothrow) FontAtlas(this);
    if (!atlas) {
        return nullptr;
    }
    atlas->setAtlasLineHeight(static_cast<float>(_configuration->commonHeight()));

    const float scale = textContentScale();
    for (const auto& entry : _configuration->glyphs()) {
        const GlyphRecord& glyph = entry.second;
        // Definitions are keyed by 16-bit units; a larger id would be cut down and overwrite
        // another character, as 0x10041 would land on 0x41.
        if (glyph.id > 0xFFFF) {
            continue;
        }
        LetterDefinition definition;
        // Rectangles become points, while offsets and advance stay in the file's pixels, as
        // LetterDefinition expects.
        definition.u = glyph.x / scale + _imageOffset.x;
        definition.v = glyph.y / scale + _imageOffset.y;
        definition.width = glyph.width / scale;
        definition.height = glyph.height / scale;
        definition.offsetX = glyph.offsetX;
        definition.offsetY = glyph.offsetY;
        definition.advance = glyph.advance;
        definition.page = 0;
        definition.valid = true;
        atlas->addLetter(static_cast<char16_t>(glyph.id), definition);
    }

    Texture2D* texture = pageImage(_configuration->atlasName());
    if (!texture) {
        // Nobody else holds the new atlas yet, so this release destroys it.
        atlas->release();
        return nullptr;
    }
    atlas->setPageTexture(0, texture);
    return atlas;
}

} // namespace fw
