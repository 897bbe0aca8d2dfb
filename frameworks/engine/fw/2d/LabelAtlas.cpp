/*
 * Shows a text by cutting equal tiles out of one character-map texture, one quad for each byte of
 * the string. The creation paths lead to the texture form of initWithString, which sets up the
 * atlas, stores the first character code and then calls setString. That makes room in the atlas
 * and has updateAtlasValues write texture coordinates, positions and colours; updateColor later
 * rewrites the colours alone. Item sizes are kept in points and scaled back to pixels for the
 * texture coordinates.
 */
#include "2d/LabelAtlas.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <new>

#include "2d/CharMapPlist.h"
#include "2d/ColorOpacity.h"
#include "2d/core/Director.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace fw {

namespace {

// Text lengths beyond int range cannot be an atlas capacity.
int capacityFor(const std::string& text)
{
    return static_cast<int>(std::min<size_t>(text.size(), INT_MAX));
}

} // namespace

LabelAtlas* LabelAtlas::create()
{
    return createAutoreleased<LabelAtlas>();
}

LabelAtlas* LabelAtlas::create(const std::string& string, const std::string& charMapFile, int itemWidth, int itemHeight,
                               int startCharMap)
{
    return createInitialized<LabelAtlas>([&](LabelAtlas* object) {
        return object->initWithString(string, charMapFile, itemWidth, itemHeight, startCharMap);
    });
}

LabelAtlas* LabelAtlas::create(const std::string& string, const std::string& fntFile)
{
    // Callers get a label whatever the list held; without a map it shows
    // nothing and ignores its texts.
    return createInitialized<LabelAtlas>([&](LabelAtlas* label) {
        if (!label->initWithString(string, fntFile)) {
            log("LabelAtlas: no character map from '%s'", fntFile.c_str());
        }
        return true;
    });
}

bool LabelAtlas::initWithString(const std::string& string, const std::string& charMapFile, int itemWidth,
                                int itemHeight, int startCharMap)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache ? cache->addImage(charMapFile) : nullptr;
    return initWithString(string, texture, itemWidth, itemHeight, startCharMap);
}

bool LabelAtlas::initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight,
                                int startCharMap)
{
    // Has to succeed before the text is set, because setString ignores its argument while there is
    // no atlas.
    if (!initWithTexture(texture, itemWidth, itemHeight, capacityFor(string))) {
        return false;
    }
    // Set before setString, since updateAtlasValues subtracts it from each character code to find
    // the tile.
    _mapStartChar = startCharMap;
    setString(string);
    return true;
}

bool LabelAtlas::initWithString(const std::string& string, const std::string& fntFile)
{
    CharMapPlist charMap;
    if (!charMap.read(fntFile)) {
        return false;
    }
    // The map gives its tile size in pixels, while the label works in points. At scale 2 a 32
    // pixel tile becomes 16 points, and so does one of 33, as the fraction is cut off.
    const float scale = Director::getInstance()->getContentScaleFactor();
    auto toPoints = [scale](int pixels) {
        // Negative sizes make no tiles; keep them at zero.
        return static_cast<int>(static_cast<unsigned int>(std::max(0.0f, static_cast<float>(pixels) / scale)));
    };
    return initWithString(string, charMap.imagePath, toPoints(charMap.itemWidth), toPoints(charMap.itemHeight),
                          charMap.firstChar);
}

void LabelAtlas::setString(const std::string& label)
{
    if (!_textureAtlas) {
        return;
    }
    const ssize_t len = static_cast<ssize_t>(capacityFor(label));
    // The atlas is only ever enlarged here. If that fails the text is still stored, and
    // updateAtlasValues fills just the quads that fit.
    if (len > _textureAtlas->getCapacity() && !_textureAtlas->resizeCapacity(len)) {
        log("LabelAtlas: no room for %zd characters", static_cast<ssize_t>(len));
    }
    // Stored before the update, which reads _string rather than taking the text as an argument.
    _string = label;
    updateAtlasValues();
    // The width counts bytes, not visible characters: 5 bytes with 16 point tiles make 80 points.
    setContentSize(Size(static_cast<float>(len) * static_cast<float>(_itemWidth), static_cast<float>(_itemHeight)));
    _quadsToDraw = len;
}

void LabelAtlas::updateAtlasValues()
{
    // Also protects the division and remainder by _itemsPerRow below.
    if (_itemsPerRow == 0 || !_textureAtlas) {
        return;
    }
    Texture2D* texture = _textureAtlas->getTexture();
    if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) {
        return;
    }
    // Only what the atlas has room for; a failed resize leaves it smaller
    // than the text.
    const ssize_t n = std::min<ssize_t>(static_cast<ssize_t>(_string.size()), _textureAtlas->getCapacity());
    if (n <= 0) {
        return;
    }

    const float texWide = static_cast<float>(texture->getPixelsWide());
    const float texHigh = static_cast<float>(texture->getPixelsHigh());
    const float scale = _measureInPixels ? 1.0f : Director::getInstance()->getContentScaleFactor();
    const float itemWidthInPixels = static_cast<float>(_itemWidth) * scale;
    const float itemHeightInPixels = static_cast<float>(_itemHeight) * scale;
    const float w = static_cast<float>(_itemWidth);
    const float h = static_cast<float>(_itemHeight);
    const Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);

    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    for (ssize_t i = 0; i < n; ++i) {
        // Codes below the first character wrap to high items, as a byte does.
        const auto item = static_cast<unsigned char>(static_cast<unsigned char>(_string[i]) - _mapStartChar);
        const int column = item % _itemsPerRow;
        const int row = item / _itemsPerRow;

        // Texture coordinates are fractions of the texture: column 1 with 16 pixel tiles in a 64
        // pixel wide texture runs from 0.25 to 0.5.
        const float left = static_cast<float>(column) * itemWidthInPixels / texWide;
        const float right = left + itemWidthInPixels / texWide;
        const float top = static_cast<float>(row) * itemHeightInPixels / texHigh;
        const float bottom = top + itemHeightInPixels / texHigh;

        V3F_C4B_T2F_Quad& quad = quads[i];
        // Rows count downwards in the texture while y grows upwards in the node, so the smaller
        // coordinate, top, goes with the vertices at height h.
        quad.tl.texCoords = Tex2F(left, top);
        quad.tr.texCoords = Tex2F(right, top);
        quad.bl.texCoords = Tex2F(left, bottom);
        quad.br.texCoords = Tex2F(right, bottom);

        const float x = static_cast<float>(i) * w;
        quad.bl.vertices = Vec3(x, 0.0f, 0.0f);
        quad.br.vertices = Vec3(x + w, 0.0f, 0.0f);
        quad.tl.vertices = Vec3(x, h, 0.0f);
        quad.tr.vertices = Vec3(x + w, h, 0.0f);

        quad.tl.colors = color;
        quad.tr.colors = color;
        quad.bl.colors = color;
        quad.br.colors = color;
    }
    // The count only grows. After a shorter text the old quads stay counted, and setString keeps
    // the shorter length in _quadsToDraw.
    if (_textureAtlas->getTotalQuads() < n) {
        _textureAtlas->increaseTotalQuadsWith(n - _textureAtlas->getTotalQuads());
    }
}

void LabelAtlas::updateColor()
{
    if (!_textureAtlas) {
        return;
    }
    const Color4B color = vertexColor(_displayedColor, _displayedOpacity, _isOpacityModifyRGB);
    // Bounded by the capacity as well as the text, so no quad beyond the array is read when an
    // earlier resize failed.
    const ssize_t n = std::min<ssize_t>(static_cast<ssize_t>(_string.size()), _textureAtlas->getCapacity());
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    for (ssize_t i = 0; i < n; ++i) {
        // Works on a copy of the whole quad, so positions and texture coordinates go back
        // unchanged with the new colour.
        V3F_C4B_T2F_Quad quad = quads[i];
        quad.tl.colors = color;
        quad.bl.colors = color;
        quad.tr.colors = color;
        quad.br.colors = color;
        _textureAtlas->updateQuad(&quad, i);
    }
}

std::string LabelAtlas::getDescription() const
{
    // Holds only the prefix, which with the longest 32-bit tag takes 42 characters and the
    // terminator. The text is appended as a string, so its length does not matter here.
    char buf[64];
    std::snprintf(buf, sizeof(buf), "<LabelAtlas | Tag = %d, Label = '", _tag);
    return std::string(buf) + _string + "'>";
}

} // namespace fw
