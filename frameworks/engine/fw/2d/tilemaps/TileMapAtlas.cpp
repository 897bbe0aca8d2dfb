/*
 * Turns the pixels of a TGA map into quads of a texture atlas, one for each pixel whose red byte
 * is not 0. Initialising loads the map, counts those pixels so that the base class is told how
 * many items to expect, then fills the quads column by column and records each cell's quad index.
 * A later setTile finds its quad through that record and rewrites both pixel and quad. The node
 * owns the map image until releaseMap; without it cells read black and edits are ignored.
 */
#include "2d/tilemaps/TileMapAtlas.h"

#include <cmath>
#include <cstdint>

#include "2d/core/Director.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "platform/FileUtils.h"
#include "platform/TGAlib.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace fw {

namespace {

std::string cellKey(int x, int y)
{
    // The comma keeps cells apart whose digits would otherwise run together, such as (1, 12) and
    // (11, 2).
    return std::to_string(x) + "," + std::to_string(y);
}

} // namespace

TileMapAtlas* TileMapAtlas::create(const std::string& tile, const std::string& mapFile, int tileWidth, int tileHeight)
{
    return createInitialized<TileMapAtlas>(&TileMapAtlas::initWithTileFile, tile, mapFile, tileWidth, tileHeight);
}

TileMapAtlas::TileMapAtlas() = default;

TileMapAtlas::~TileMapAtlas()
{
    releaseMap();
}

bool TileMapAtlas::initWithTileFile(const std::string& tile, const std::string& mapFile, int tileWidth, int tileHeight)
{
    // loadTGAfile leaves _TGAInfo as it was when it fails, so without this release a second
    // initialisation could go on showing the old map.
    releaseMap();
    // A failed load is let through: _TGAInfo stays null, the count becomes 0 and no cell is drawn.
    loadTGAfile(mapFile);
    calculateItemsToRender();
    if (!AtlasNode::initWithTileFile(tile, tileWidth, tileHeight, _itemsToRender)) {
        return false;
    }
    // Indices kept from an earlier map would lead setTile to quads that now belong to other cells.
    _posToAtlasIndex.clear();
    updateAtlasValues();
    const int wide = _TGAInfo ? _TGAInfo->width : 0;
    const int high = _TGAInfo ? _TGAInfo->height : 0;
    // The products are taken in 64 bits, since map width times item width can overflow an int.
    setContentSize(
        Size(static_cast<float>(int64_t(wide) * _itemWidth), static_cast<float>(int64_t(high) * _itemHeight)));
    return true;
}

bool TileMapAtlas::loadTGAfile(const std::string& file)
{
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    tImageTGA* info = tgaLoad(path.c_str());
    // Cells are read with the image's own stride; other depths (grey,
    // 16-bit) have no red byte to read.
    if (!info || info->status != TGA_OK || !info->imageData || info->width <= 0 || info->height <= 0 ||
        (info->pixelDepth != 24 && info->pixelDepth != 32)) {
        if (info) {
            log("TileMapAtlas: %s is not a 24- or 32-bit TGA map", file.c_str());
        }
        tgaDestroy(info);
        return false;
    }
    _TGAInfo = info;
    return true;
}

void TileMapAtlas::releaseMap()
{
    if (_TGAInfo) {
        tgaDestroy(_TGAInfo);
        _TGAInfo = nullptr;
    }
}

unsigned char* TileMapAtlas::pixelAt(const Vec2& position) const
{
    if (!_TGAInfo) {
        return nullptr;
    }
    const int wide = _TGAInfo->width;
    const int high = _TGAInfo->height;
    // The test is negated so that a NaN coordinate, for which every comparison is false, is
    // refused too.
    if (!(position.x >= 0.0f && position.y >= 0.0f && position.x < wide && position.y < high)) {
        return nullptr;
    }
    // The map's rows come top first; its cells count y from the bottom, as
    // the picture shows them and as maps have always been laid out.
    const size_t row = static_cast<size_t>(high - 1) - static_cast<size_t>(position.y);
    // In a map 4 wide and 3 high, cell (1, 0) is in stored row 2, so its index is 1 + 2 * 4 = 9,
    // byte 27 at 24 bits. Fractions are cut off, so (1.5, 0) reads the same pixel.
    const size_t index = static_cast<size_t>(position.x) + row * static_cast<size_t>(wide);
    return _TGAInfo->imageData + index * (_TGAInfo->pixelDepth / 8);
}

void TileMapAtlas::calculateItemsToRender()
{
    _itemsToRender = 0;
    if (!_TGAInfo) {
        return;
    }
    for (int x = 0; x < _TGAInfo->width; ++x) {
        for (int y = 0; y < _TGAInfo->height; ++y) {
            const unsigned char* pixel = pixelAt(Vec2(static_cast<float>(x), static_cast<float>(y)));
            // Both loops stay inside the image, so pixelAt cannot return null here.
            _itemsToRender += pixel[0] != 0 ? 1 : 0;
        }
    }
}

Color3B TileMapAtlas::getTileAt(const Vec2& position) const
{
    const unsigned char* pixel = pixelAt(position);
    return pixel ? Color3B(pixel[0], pixel[1], pixel[2]) : Color3B(0, 0, 0);
}

void TileMapAtlas::setTile(const Color3B& tile, const Vec2& position)
{
    unsigned char* pixel = pixelAt(position);
    if (!pixel || pixel[0] == 0) {
        return;
    }
    // Only whole cells have quads.
    if (std::floor(position.x) != position.x || std::floor(position.y) != position.y) {
        return;
    }
    auto it = _posToAtlasIndex.find(cellKey(static_cast<int>(position.x), static_cast<int>(position.y)));
    // A cell without a recorded quad is refused before its pixel is written, which keeps image and
    // quads in step.
    if (it == _posToAtlasIndex.end()) {
        return;
    }
    pixel[0] = tile.r;
    pixel[1] = tile.g;
    pixel[2] = tile.b;
    updateAtlasValueAt(position, tile, it->second.asInt());
}

void TileMapAtlas::updateAtlasValues()
{
    if (!_TGAInfo || !_textureAtlas) {
        return;
    }
    int n = 0;
    for (int x = 0; x < _TGAInfo->width; ++x) {
        // Stopping at _itemsToRender keeps the indices within the number of items the atlas was
        // initialised for.
        for (int y = 0; y < _TGAInfo->height && n < _itemsToRender; ++y) {
            const unsigned char* pixel = pixelAt(Vec2(static_cast<float>(x), static_cast<float>(y)));
            if (pixel[0] == 0) {
                continue;
            }
            updateAtlasValueAt(Vec2(static_cast<float>(x), static_cast<float>(y)),
                               Color3B(pixel[0], pixel[1], pixel[2]), n);
            _posToAtlasIndex[cellKey(x, y)] = Value(n);
            ++n;
        }
    }
}

void TileMapAtlas::updateAtlasValueAt(const Vec2& pos, const Color3B& value, int index)
{
    // The bound is the capacity and not the quads in use, because the first pass writes just past
    // the used count and raises it afterwards.
    if (!_textureAtlas || index < 0 || index >= _textureAtlas->getCapacity()) {
        return;
    }
    const int perRow = _itemsPerRow;
    // The red byte counts items along the rows of the tile image: with 8 items per row, red 10 is
    // column 2 of row 1.
    const int column = perRow > 0 ? value.r % perRow : value.r;
    const int row = perRow > 0 ? value.r / perRow : 0;

    const float scale = Director::getInstance()->getContentScaleFactor();
    Texture2D* texture = _textureAtlas->getTexture();
    const float texWide = texture ? static_cast<float>(texture->getPixelsWide()) : 1.0f;
    const float texHigh = texture ? static_cast<float>(texture->getPixelsHigh()) : 1.0f;
    const float itemWide = static_cast<float>(_itemWidth) * scale;
    const float itemHigh = static_cast<float>(_itemHeight) * scale;
    // Item sizes are in points and the texture's in pixels, hence the scale: 16 points at scale 2
    // are 32 pixels, so column 2 of a 256 pixel texture spans 0.25 to 0.375.
    const float left = column * itemWide / texWide;
    const float right = left + itemWide / texWide;
    const float top = row * itemHigh / texHigh;
    const float bottom = top + itemHigh / texHigh;

    V3F_C4B_T2F_Quad& quad = _textureAtlas->getQuads()[index];
    quad.tl.texCoords = Tex2F(left, top);
    quad.tr.texCoords = Tex2F(right, top);
    quad.bl.texCoords = Tex2F(left, bottom);
    quad.br.texCoords = Tex2F(right, bottom);

    const int64_t x = static_cast<int>(pos.x);
    const int64_t y = static_cast<int>(pos.y);
    const float x0 = static_cast<float>(x * _itemWidth);
    const float y0 = static_cast<float>(y * _itemHeight);
    const float x1 = static_cast<float>(x * _itemWidth + _itemWidth);
    const float y1 = static_cast<float>(y * _itemHeight + _itemHeight);
    quad.bl.vertices = Vec3(x0, y0, 0.0f);
    quad.br.vertices = Vec3(x1, y0, 0.0f);
    quad.tl.vertices = Vec3(x0, y1, 0.0f);
    quad.tr.vertices = Vec3(x1, y1, 0.0f);

    const Color3B& colour = getDisplayedColor();
    // The corners take the node's colour and opacity as displayed at this moment; the map pixel's
    // green and blue play no part.
    const Color4B c(colour.r, colour.g, colour.b, getDisplayedOpacity());
    quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = c;

    const ssize_t used = _textureAtlas->getTotalQuads();
    // The used count only grows here: filling index 0 of an empty atlas raises it to 1, while
    // rewriting a quad already in use leaves it alone.
    if (index + 1 > used) {
        _textureAtlas->increaseTotalQuadsWith(index + 1 - used);
    }
}

} // namespace fw
