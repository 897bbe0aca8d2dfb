/*
 * Cuts an image into equal cells and gives them consecutive 16-bit character codes. The create
 * overloads that take a file load the image through the director's texture cache and end in the
 * overload that takes a texture. makeFontAtlas then computes every definition in one pass and sets
 * the texture as page 0.
 */
#include "2d/text/FontCharMap.h"

#include <algorithm>
#include <new>

#include "2d/CharMapPlist.h"
#include "2d/core/Director.h"
#include "2d/text/FontAtlas.h"
#include "base/fwCreate.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace fw {

namespace {

// Codes are 16-bit: only the last this many cells can keep a definition.
constexpr int64_t kCodeRange = 0x10000;

Texture2D* loadImage(const std::string& path)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    return cache ? cache->addImage(path) : nullptr;
}

} // namespace

FontCharMap* FontCharMap::create(const std::string& plistFile)
{
    CharMapPlist charMap;
    if (!charMap.read(plistFile)) {
        return nullptr;
    }
    Texture2D* texture = loadImage(charMap.imagePath);
    if (!texture) {
        return nullptr;
    }
    return create(texture, charMap.itemWidth, charMap.itemHeight, charMap.firstChar);
}

FontCharMap* FontCharMap::create(const std::string& imageFile, int itemWidth, int itemHeight, int firstChar)
{
    Texture2D* texture = loadImage(imageFile);
    return texture ? create(texture, itemWidth, itemHeight, firstChar) : nullptr;
}

FontCharMap* FontCharMap::create(Texture2D* texture, int itemWidth, int itemHeight, int firstChar)
{
    return autoreleased(new (std::nothrow) FontCharMap(texture, itemWidth, itemHeight, firstChar));
}

FontAtlas* FontCharMap::makeFontAtlas()
{
    auto* atlas = new (std::nothrow) FontAtlas(this);
    if (!atlas) {
        return nullptr;
    }
    atlas->setAtlasLineHeight(static_cast<float>(_itemHeight));

    // Cell sizes are in pixels while definitions hold rectangles in points: at scale 2 a 32-pixel
    // cell is 16 wide, but its advance stays 32.
    const float scale = Director::getInstance()->getContentScaleFactor();
    int64_t rows = 0;
    int64_t columns = 0;
    // Without a texture or a positive cell size both counts stay 0, so the loop below never runs
    // and never divides by zero columns.
    if (_texture && _itemWidth > 0 && _itemHeight > 0) {
        const Size& size = _texture->getContentSizeInPixels();
        // Truncation drops partial cells: a 100-pixel width with 32-pixel cells gives 3 columns.
        rows = static_cast<int64_t>(size.height / static_cast<float>(_itemHeight));
        columns = static_cast<int64_t>(size.width / static_cast<float>(_itemWidth));
    }

    LetterDefinition definition;
    definition.valid = true;
    definition.width = static_cast<float>(_itemWidth) / scale;
    definition.height = static_cast<float>(_itemHeight) / scale;
    definition.advance = _itemWidth;

    // Cell i shows code first + i, in 16 bits. Earlier cells whose codes come
    // round again are replaced by later ones, so only the last 65536 matter.
    const int64_t cells = rows * columns;
    // With 10 columns and first code 32, cell 13 lies in row 1, column 3 and defines code 45.
    for (int64_t i = std::max<int64_t>(0, cells - kCodeRange); i < cells; ++i) {
        const int64_t row = i / columns;
        const int64_t column = i % columns;
        definition.u = static_cast<float>(column * _itemWidth) / scale;
        definition.v = static_cast<float>(row * _itemHeight) / scale;
        atlas->addLetter(static_cast<char16_t>((_firstChar + i) & 0xFFFF), definition);
    }

    atlas->setPageTexture(0, _texture);
    return atlas;
}

} // namespace fw
