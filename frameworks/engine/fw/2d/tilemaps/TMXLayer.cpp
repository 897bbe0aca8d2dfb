/*
 * Draws a tile layer as a sprite batch in which each drawable cell owns one quad of the texture
 * atlas, written through a single shared sprite. _atlasIndexArray runs parallel to the atlas and
 * stays sorted by key, so a binary search turns a cell into its quad's index. Initialisation
 * copies the tiles and map settings, then setupTiles appends the quads in key order. Later edits
 * find, insert, rewrite or remove one quad and must keep the tile ids, the index array, the atlas
 * and the child sprites' atlas indices in step.
 */
#include "2d/tilemaps/TMXLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "2d/Sprite.h"
#include "2d/core/Director.h"
#include "2d/tilemaps/TMXTileSetup.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace fw {

TMXLayer* TMXLayer::create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo)
{
    return createInitialized<TMXLayer>(&TMXLayer::initWithTilesetInfo, tilesetInfo, layerInfo, mapInfo);
}

TMXLayer::TMXLayer() = default;

TMXLayer::~TMXLayer()
{
    FW_SAFE_RELEASE(_reusedTile);
}

bool TMXLayer::initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo)
{
    if (!tilesetInfo || !layerInfo || !mapInfo) {
        return false;
    }
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache ? cache->addImage(tilesetInfo->_sourceImage) : nullptr;
    // The batch is built on this texture, so a tileset image that fails to load fails the whole
    // layer.
    if (!texture) {
        return false;
    }
    // About a third of the cells hold a tile in a typical map; setupTiles
    // grows the atlas to the real count at once. A layer read without tiles
    // (one past the size limit) needs none.
    const int64_t cells =
        layerInfo->_tiles ? std::min(tmx::cellCount(layerInfo->_layerSize), layerInfo->_tileCount) : 0;
    const double guess = static_cast<double>(layerInfo->_layerSize.width) * layerInfo->_layerSize.height * 0.35 + 1;
    // The cap of one past the stored cells keeps a huge declared size from reserving memory. A
    // full 10 by 10 layer guesses 36 against a cap of 101 and reserves 36; a layer read without
    // tiles is capped at 1.
    const ssize_t capacity = std::min<ssize_t>(tmx::toInt(guess), static_cast<ssize_t>(cells) + 1);
    if (!SpriteBatchNode::initWithTexture(texture, capacity > 0 ? capacity : 1)) {
        return false;
    }

    _layerName = layerInfo->_name;
    _layerSize = layerInfo->_layerSize;
    // The layer keeps its own copy, so it never shares an array with the
    // info it was made from (nor with another layer made from that info).
    uint32_t* tiles = nullptr;
    if (layerInfo->_tiles && layerInfo->_tileCount > 0) {
        tiles = static_cast<uint32_t*>(std::malloc(static_cast<size_t>(layerInfo->_tileCount) * sizeof(uint32_t)));
        if (!tiles) {
            return false;
        }
        std::memcpy(tiles, layerInfo->_tiles, static_cast<size_t>(layerInfo->_tileCount) * sizeof(uint32_t));
    }
    // The count may be smaller than the grid; setupTiles treats the cells beyond it as empty.
    setTiles(tiles, tiles ? layerInfo->_tileCount : 0);
    _opacity = layerInfo->_opacity;
    _properties = layerInfo->getProperties();
    _contentScaleFactor = tmx::directorScale();
    setTileSet(tilesetInfo);
    _mapTileSize = mapInfo->getTileSize();
    _layerOrientation = mapInfo->getOrientation();
    _staggerAxis = mapInfo->getStaggerAxis();
    _staggerIndex = mapInfo->getStaggerIndex();
    _hexSideLength = mapInfo->getHexSideLength();

    // computeLayerOffset reads the tile size, orientation, stagger and hex members, so they must
    // be assigned before this call. Its result is divided by the scale to get points.
    const Vec2 offset = computeLayerOffset(layerInfo->_offset);
    setPosition(offset.x / _contentScaleFactor, offset.y / _contentScaleFactor);

    const float w = _mapTileSize.width;
    const float h = _mapTileSize.height;
    const float s = static_cast<float>(_hexSideLength);
    Size size;
    // Each pair of rows adds h + s and an odd last row adds h; the extra half column makes room
    // for the shifted rows. With 32 by 32 tiles, s = 16 and 10 by 5 cells, the size is 336 by 48 *
    // 2 + 32 = 128 pixels.
    if (_layerOrientation == TMXOrientationHex && _staggerAxis == TMXStaggerAxisY) {
        const int rows = tmx::toInt(_layerSize.height);
        size.width = w * (_layerSize.width + 0.5f);
        size.height =
            (h + s) * static_cast<float>(tmx::toInt(_layerSize.height * 0.5f)) + h * static_cast<float>(rows % 2);
    } else if (_layerOrientation == TMXOrientationHex && _staggerAxis == TMXStaggerAxisX) {
        const int cols = tmx::toInt(_layerSize.width);
        size.width =
            (w + s) * static_cast<float>(tmx::toInt(_layerSize.width * 0.5f)) + w * static_cast<float>(cols % 2);
        size.height = h * (_layerSize.height + 0.5f);
    } else {
        size = Size(_layerSize.width * w, _layerSize.height * h);
    }
    setContentSize(Size(size.width / _contentScaleFactor, size.height / _contentScaleFactor));

    _useAutomaticVertexZ = false;
    _vertexZvalue = 0;
    return true;
}

// Frees the tile ids and the index array but leaves the atlas alone, so the quads remain while
// cells can no longer be matched to them. Swapping with an empty vector gives back the capacity,
// which clear() would keep.
void TMXLayer::releaseMap()
{
    setTiles(nullptr, 0);
    std::vector<AtlasEntry>().swap(_atlasIndexArray);
}

std::string TMXLayer::getDescription() const
{
    return tmx::layerDescription("TMXLayer", _tag, _mapTileSize);
}

// ---------------------------------------------------------------- geometry

Vec2 TMXLayer::computeLayerOffset(const Vec2& offset) const
{
    return tmx::layerOffset(offset, _mapTileSize, _layerOrientation, _staggerAxis, _staggerIndex, _hexSideLength);
}

// Works in pixels with y pointing up, so row 0 gets the largest y, and divides by the scale only
// at the end, after the tileset offset is added. In an orthogonal layer 10 rows high with 32-pixel
// tiles, cell (2, 3) lands at (64, 192) before offset and scale.
Vec2 TMXLayer::getPositionAt(const Vec2& pos)
{
    const float w = _mapTileSize.width;
    const float h = _mapTileSize.height;
    const float W = _layerSize.width;
    const float H = _layerSize.height;
    Vec2 ret;
    switch (_layerOrientation) {
    case TMXOrientationOrtho:
        ret = Vec2(w * pos.x, h * (H - pos.y - 1));
        break;
    case TMXOrientationIso:
        // A step in x moves half a tile right and down, a step in y half a tile left and down.
        // With 64 by 32 tiles and 10 by 10 cells, cell (0, 0) is at (288, 288).
        ret = Vec2(w / 2 * (W + pos.x - pos.y - 1), h / 2 * (H * 2 - pos.x - pos.y - 2));
        break;
    case TMXOrientationStaggered: {
        // Odd rows shift right whatever the stagger index says, and rows lie half a tile height
        // apart.
        const float shift = tmx::toInt(pos.y) % 2 == 1 ? w / 2 : 0.0f;
        ret = Vec2(w * pos.x + shift, h * (H - pos.y - 1) * 0.5f);
        break;
    }
    case TMXOrientationHex:
        ret = hexPositionForCell(pos);
        break;
    default:
        break;
    }
    // A tileset's offset moves its tiles on every kind of map; y grows
    // downwards in the file.
    if (_tileSet) {
        ret += Vec2(_tileSet->_tileOffset.x, -_tileSet->_tileOffset.y);
    }
    const float scale = tmx::directorScale();
    return Vec2(ret.x / scale, ret.y / scale);
}

// Gives pixels without tileset offset or scale. Along the stagger axis the cells overlap, so their
// pitch is (h + s) / 2: with h = 32 and s = 16, rows are 24 pixels apart. An unknown stagger axis
// puts all cells at the origin.
Vec2 TMXLayer::hexPositionForCell(const Vec2& pos) const
{
    const float w = _mapTileSize.width;
    const float h = _mapTileSize.height;
    const float H = _layerSize.height;
    const float s = static_cast<float>(_hexSideLength);
    // Odd rows move right for the odd index and left for the even one; with the X axis, odd
    // columns move down for odd and up for even.
    const float sign = _staggerIndex == TMXStaggerIndexEven ? -1.0f : 1.0f;
    if (_staggerAxis == TMXStaggerAxisY) {
        const float shift = tmx::toInt(pos.y) % 2 == 1 ? sign * w / 2 : 0.0f;
        return Vec2(pos.x * w + shift, (H - pos.y - 1) * (h - (h - s) / 2));
    }
    if (_staggerAxis == TMXStaggerAxisX) {
        const float shift = tmx::toInt(pos.x) % 2 == 1 ? -sign * h / 2 : 0.0f;
        return Vec2(pos.x * (w - (w - s) / 2), shift + h * (H - pos.y - 1));
    }
    return Vec2();
}

int TMXLayer::vertexZForCell(int x, int y) const
{
    if (!_useAutomaticVertexZ) {
        return _vertexZvalue;
    }
    return tmx::automaticVertexZ(_layerOrientation, _layerSize, x, y, true);
}

// Gives a cell's place in setup order, which also serves as the tag of its child sprite. It equals
// the index into _tiles except on hexagonal maps staggered along X. There, with 5 columns and the
// odd index, column 3 of row 0 has key 4, since 1.5 + 3 is truncated.
int64_t TMXLayer::atlasKeyForCell(int x, int y) const
{
    const int columns = tmx::columns(_layerSize);
    if (_layerOrientation == TMXOrientationHex && _staggerAxis == TMXStaggerAxisX) {
        // Columns of one parity come before the other in setup order; keys
        // follow that order so the atlas stays sorted by key.
        const double half = columns * 0.5;
        double extra = 0.0;
        if (_staggerIndex == TMXStaggerIndexEven) {
            extra = x % 2 == 1 ? 0.0 : std::floor(half);
        } else {
            extra = x % 2 == 0 ? 0.0 : std::ceil(half);
        }
        return static_cast<int64_t>(x * 0.5 + extra) + int64_t(y) * columns;
    }
    return int64_t(x) + int64_t(y) * columns;
}

Rect TMXLayer::tileRect(uint32_t gid) const
{
    return tmx::tileRectInPoints(_tileSet, gid, _contentScaleFactor);
}

// ---------------------------------------------------------------- setup

void TMXLayer::applyLayerProperties()
{
    tmx::readVertexZ(_properties, this, &_useAutomaticVertexZ, &_vertexZvalue);
}

// Needs an initialised layer with an empty index array: quads are appended without a search for
// existing ones, so a second call would add the tiles again.
void TMXLayer::setupTiles()
{
    Texture2D* texture = getTexture();
    if (!_tileSet || !texture || !_textureAtlas) {
        return;
    }
    _tileSet->_imageSize = texture->getContentSizeInPixels();
    // Nearest-pixel sampling keeps neighbouring tiles in the image from bleeding into a tile's
    // edges.
    texture->setAliasTexParameters();
    // Must come before the loop, because each quad takes its vertex Z from these settings.
    applyLayerProperties();

    const int columns = tmx::columns(_layerSize);
    const int rows = tmx::rows(_layerSize);
    if (!_tiles) {
        return;
    }
    // One growth of the atlas instead of one every third of the way.
    ssize_t drawableCells = 0;
    for (int64_t i = 0; i < _tileCount; ++i) {
        drawableCells += drawable(_tiles[i]) ? 1 : 0;
    }
    reserveCapacity(drawableCells);
    _atlasIndexArray.reserve(static_cast<size_t>(drawableCells));

    const bool hexX = _layerOrientation == TMXOrientationHex && _staggerAxis == TMXStaggerAxisX;
    const double half = columns * 0.5;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            int column = x;
            if (hexX) {
                // One parity of columns is laid down before the other.
                if (_staggerIndex == TMXStaggerIndexEven) {
                    // With 5 columns, half is cut to 2 and x from 0 to 4 visits columns 1, 3, 0,
                    // 2, 4.
                    column = x < static_cast<int>(half) ? 2 * x + 1 : 2 * x - 2 * static_cast<int>(half);
                } else {
                    // With 5 columns, x from 0 to 4 visits columns 0, 2, 4, 1, 3.
                    column = x < half ? 2 * x : static_cast<int>((x - std::ceil(half)) * 2 + 1);
                }
                if (column < 0 || column >= columns) {
                    continue;
                }
            }
            // An array shorter than the layer (set by a script) leaves the
            // cells past its end empty.
            const int64_t cell = column + int64_t(y) * columns;
            const uint32_t gid = cell < _tileCount ? _tiles[cell] : 0;
            if (gid != 0) {
                appendTileQuad(gid, column, y);
            }
        }
    }
}

// Hands out the same sprite on each call with a new rectangle, so the caller must set it up and
// write its quad before asking again.
Sprite* TMXLayer::prepareReusedTile(const Rect& rect)
{
    if (_reusedTile) {
        // Out of the batch while it changes, so no quad is written early.
        _reusedTile->setBatchNode(nullptr);
        _reusedTile->setTextureRect(rect, false, rect.size);
        _reusedTile->setBatchNode(this);
        return _reusedTile;
    }
    _reusedTile = Sprite::createWithTexture(getTexture(), rect, false);
    if (_reusedTile) {
        _reusedTile->setBatchNode(this);
        // Keeps the sprite alive between calls; the destructor gives this reference back.
        _reusedTile->retain();
    }
    return _reusedTile;
}

void TMXLayer::setupTileSprite(Sprite* sprite, const Vec2& pos, uint32_t gid)
{
    const int x = static_cast<int>(pos.x);
    const int y = static_cast<int>(pos.y);
    sprite->setPosition(getPositionAt(pos));
    sprite->setPositionZ(static_cast<float>(vertexZForCell(x, y)));
    tmx::orientTileSprite(sprite, gid, _opacity);
}

// Returns true only when the atlas really gained a quad. Callers add their index entry only then,
// which keeps the array parallel to the atlas.
bool TMXLayer::placeTileQuad(uint32_t gid, int x, int y, ssize_t index)
{
    if (!drawable(gid)) {
        return false;
    }
    Sprite* sprite = prepareReusedTile(tileRect(gid));
    if (!sprite) {
        return false;
    }
    setupTileSprite(sprite, Vec2(static_cast<float>(x), static_cast<float>(y)), gid);
    const ssize_t before = _textureAtlas->getTotalQuads();
    insertQuadFromSprite(sprite, index);
    return _textureAtlas->getTotalQuads() != before; // else the atlas could not grow
}

// Adding at the end keeps the array sorted only because setupTiles visits cells in ascending key
// order; later additions go through insertTileQuad.
void TMXLayer::appendTileQuad(uint32_t gid, int x, int y)
{
    if (placeTileQuad(gid, x, y, static_cast<ssize_t>(_atlasIndexArray.size()))) {
        _atlasIndexArray.push_back({atlasKeyForCell(x, y), x + int64_t(y) * tmx::columns(_layerSize)});
    }
}

void TMXLayer::insertTileQuad(uint32_t gid, int x, int y)
{
    const int64_t key = atlasKeyForCell(x, y);
    const ssize_t index = insertionAtlasIndex(key);
    if (!placeTileQuad(gid, x, y, index)) {
        return;
    }
    _atlasIndexArray.insert(_atlasIndexArray.begin() + index, {key, x + int64_t(y) * tmx::columns(_layerSize)});
    // The quads from index onwards moved up one slot, so the sprites that own them must follow:
    // after an insertion at 3, the child at 3 becomes 4.
    for (Sprite* child : _descendants) {
        if (child->getAtlasIndex() >= index) {
            child->setAtlasIndex(child->getAtlasIndex() + 1);
        }
    }
}

void TMXLayer::rewriteTileQuad(uint32_t gid, int x, int y, ssize_t atlasIndex)
{
    Sprite* sprite = prepareReusedTile(tileRect(gid));
    if (!sprite) {
        return;
    }
    setupTileSprite(sprite, Vec2(static_cast<float>(x), static_cast<float>(y)), gid);
    // Aims the shared sprite at the existing slot and writes the quad at once, since the sprite
    // may carry another tile next. The cell keeps its key and index, so the array needs no change.
    sprite->setAtlasIndex(atlasIndex);
    sprite->setDirty(true);
    sprite->updateTransform();
}

// Returns -1 when the cell has no quad, either because it is empty or because its tile could not
// be drawn.
ssize_t TMXLayer::findAtlasIndex(int64_t key) const
{
    auto it = std::lower_bound(_atlasIndexArray.begin(), _atlasIndexArray.end(), key,
                               [](const AtlasEntry& e, int64_t k) { return e.key < k; });
    if (it == _atlasIndexArray.end() || it->key != key) {
        return -1;
    }
    return it - _atlasIndexArray.begin();
}

// The slot found here serves both the array and the atlas. With keys 0, 2, 5, key 3 goes to slot 2
// and key 9 to the end, slot 3.
ssize_t TMXLayer::insertionAtlasIndex(int64_t key) const
{
    auto it = std::upper_bound(_atlasIndexArray.begin(), _atlasIndexArray.end(), key,
                               [](int64_t k, const AtlasEntry& e) { return k < e.key; });
    return it - _atlasIndexArray.begin();
}

// ---------------------------------------------------------------- cells

uint32_t TMXLayer::getTileGIDAt(const Vec2& pos, TMXTileFlags* flags)
{
    const int64_t index = cellIndexOf(pos);
    // Outside the layer the value is 0, so the caller's flags are cleared along with the id.
    const uint32_t value = index >= 0 ? _tiles[index] : 0;
    return tmx::splitGID(value, flags);
}

Sprite* TMXLayer::getTileAt(const Vec2& pos)
{
    const int64_t index = cellIndexOf(pos);
    if (index < 0) {
        return nullptr;
    }
    const uint32_t gid = _tiles[index] & TMXTileGIDMask;
    if (gid == 0) {
        return nullptr;
    }
    const int x = static_cast<int>(pos.x);
    const int y = static_cast<int>(pos.y);
    const int64_t key = atlasKeyForCell(x, y);
    if (auto* existing = dynamic_cast<Sprite*>(getChildByTag(static_cast<int>(key)))) {
        return existing;
    }
    // A cell the tileset cannot draw has no quad to take over.
    const ssize_t atlasIndex = findAtlasIndex(key);
    if (atlasIndex < 0) {
        return nullptr;
    }
    Sprite* tile = Sprite::createWithTexture(getTexture(), tileRect(gid), false);
    if (!tile) {
        return nullptr;
    }
    tile->setBatchNode(this);
    tile->setPosition(getPositionAt(Vec2(static_cast<float>(x), static_cast<float>(y))));
    tile->setPositionZ(static_cast<float>(vertexZForCell(x, y)));
    tile->setAnchorPoint(Vec2(0.0f, 0.0f));
    tile->setOpacity(_opacity);
    // The sprite takes over the quad already at this index instead of adding one. Tagging it with
    // the key lets later calls, edits and removals find it.
    addSpriteWithoutQuad(tile, static_cast<int>(atlasIndex), static_cast<int>(key));
    return tile;
}

void TMXLayer::setTileGID(uint32_t gid, const Vec2& pos, TMXTileFlags flags)
{
    const int64_t index = cellIndexOf(pos);
    // From here on the index is used unchecked, so this call has to end any edit outside the
    // layer.
    if (tmx::tileEditSettled(*this, index, pos, gid, flags)) {
        return;
    }
    const uint32_t g = gid | flags;
    const int x = static_cast<int>(pos.x);
    const int y = static_cast<int>(pos.y);
    const int64_t key = atlasKeyForCell(x, y);
    const ssize_t atlasIndex = findAtlasIndex(key);
    if (atlasIndex < 0) {
        // An empty cell, or one the tileset could not draw: nothing to
        // rewrite, a quad to add when the new tile can be drawn.
        _tiles[index] = g;
        insertTileQuad(g, x, y);
        return;
    }
    // The quad and any child sprite go, but the new id is still stored, so getTileGIDAt reports it
    // although nothing is drawn.
    if (!drawable(g)) {
        removeQuadAt(atlasIndex, key, true);
        _tiles[index] = g;
        return;
    }
    if (auto* sprite = dynamic_cast<Sprite*>(getChildByTag(static_cast<int>(key)))) {
        const Rect rect = tileRect(gid);
        sprite->setTextureRect(rect, false, rect.size);
        if (flags != 0) {
            setupTileSprite(sprite, Vec2(static_cast<float>(x), static_cast<float>(y)), g);
        }
    } else {
        rewriteTileQuad(g, x, y, atlasIndex);
    }
    _tiles[index] = g;
}

void TMXLayer::removeTileAt(const Vec2& pos)
{
    const int64_t index = cellIndexOf(pos);
    if (index < 0 || (_tiles[index] & TMXTileGIDMask) == 0) {
        return;
    }
    const int64_t key = atlasKeyForCell(static_cast<int>(pos.x), static_cast<int>(pos.y));
    const ssize_t atlasIndex = findAtlasIndex(key);
    _tiles[index] = 0;
    // A tile the tileset cannot draw has an id but no quad, so clearing the id was enough.
    if (atlasIndex >= 0) {
        removeQuadAt(atlasIndex, key, true);
    }
}

void TMXLayer::removeQuadAt(ssize_t atlasIndex, int64_t key, bool cleanup)
{
    _atlasIndexArray.erase(_atlasIndexArray.begin() + atlasIndex);
    if (auto* sprite = dynamic_cast<Sprite*>(getChildByTag(static_cast<int>(key)))) {
        // The base version is named on purpose: this class's removeChild would erase a second
        // entry from the index array and clear a tile.
        SpriteBatchNode::removeChild(sprite, cleanup);
        return;
    }
    _textureAtlas->removeQuadAtIndex(atlasIndex);
    for (Sprite* child : _descendants) {
        if (child->getAtlasIndex() >= atlasIndex) {
            child->setAtlasIndex(child->getAtlasIndex() - 1);
        }
    }
}

// Refuses the child, because a foreign node would have no cell and no entry in the index array.
void TMXLayer::addChild(Node* /*child*/, int /*zOrder*/, int /*tag*/)
{
    log("TMXLayer::addChild: a layer's children are its own tile sprites");
}

void TMXLayer::removeChild(Node* node, bool cleanup)
{
    auto* sprite = dynamic_cast<Sprite*>(node);
    if (!sprite || sprite->getParent() != this) {
        return;
    }
    // Read before the base class removes the sprite, while the index still names its quad.
    const ssize_t atlasIndex = sprite->getAtlasIndex();
    if (atlasIndex >= 0 && atlasIndex < static_cast<ssize_t>(_atlasIndexArray.size())) {
        // The entry's cell is needed because a key is not always an index into _tiles. The bound
        // below guards against an array shorter than the layer.
        const int64_t cell = _atlasIndexArray[static_cast<size_t>(atlasIndex)].cell;
        if (_tiles && cell < _tileCount) {
            _tiles[cell] = 0;
        }
        _atlasIndexArray.erase(_atlasIndexArray.begin() + atlasIndex);
    }
    SpriteBatchNode::removeChild(sprite, cleanup);
}

} // namespace fw
