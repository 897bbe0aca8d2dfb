// One layer of a TMX map drawn through a sprite batch: every drawable cell is
// one quad of the batch's atlas, written through a single reused sprite. A
// cell becomes a real child sprite only when asked for (getTileAt), and then
// owns its quad. Cells are (x to the right, y down from the top row).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "2d/SpriteBatchNode.h"
#include "2d/tilemaps/TMXLayerData.h"
#include "2d/tilemaps/TMXMapInfo.h"
#include "base/Value.h"

namespace fw {

class Sprite;

class TMXLayer : public SpriteBatchNode, public tmx::TileLayerData {
public:
    // Null without a tileset, layer info or map info, or when the tileset's
    // image cannot be loaded.
    static TMXLayer* create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);

    TMXLayer();

    bool initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
    // Writes a quad for every drawable cell; run once after creation.
    void setupTiles();
    // Frees the tile ids and the atlas keys; the cells read empty afterwards.
    void releaseMap();

    // The cell's position in the layer, in points (whatever the cell).
    Vec2 getPositionAt(const Vec2& tileCoordinate);
    // The cell's tile id without flags (flags, when asked, receive them); 0
    // for empty cells and cells outside the layer.
    uint32_t getTileGIDAt(const Vec2& tileCoordinate, TMXTileFlags* flags = nullptr);
    // The cell as a child sprite that takes over its quad (the same sprite on
    // later calls); null for empty and undrawable cells and cells outside.
    Sprite* getTileAt(const Vec2& tileCoordinate);
    // gid 0 removes the tile. Cells outside the layer are ignored.
    void setTileGID(uint32_t gid, const Vec2& tileCoordinate, TMXTileFlags flags = static_cast<TMXTileFlags>(0));
    void removeTileAt(const Vec2& tileCoordinate);

    using tmx::TileLayerData::getTiles;
    using tmx::TileLayerData::setTiles;

    std::string getDescription() const override;

    using SpriteBatchNode::addChild;
    // A layer's children are its tile sprites only: this form adds nothing.
    void addChild(Node* child, int zOrder, int tag) override;
    // A tile sprite's removal empties its cell.
    void removeChild(Node* child, bool cleanup = true) override;

protected:
    ~TMXLayer() override;

    // One atlas quad: the cell it draws and the key that orders it.
    struct AtlasEntry {
        int64_t key;
        int64_t cell;
    };

    Vec2 computeLayerOffset(const Vec2& offset) const;
    void applyLayerProperties();
    void appendTileQuad(uint32_t gid, int x, int y);
    void insertTileQuad(uint32_t gid, int x, int y);
    // Puts the cell's tile quad at `index` of the atlas; false when the tile
    // cannot be drawn or the atlas could not grow.
    bool placeTileQuad(uint32_t gid, int x, int y, ssize_t index);
    void rewriteTileQuad(uint32_t gid, int x, int y, ssize_t atlasIndex);
    void setupTileSprite(Sprite* sprite, const Vec2& position, uint32_t gid);
    Sprite* prepareReusedTile(const Rect& rect);
    int vertexZForCell(int x, int y) const;
    int64_t atlasKeyForCell(int x, int y) const;
    Vec2 hexPositionForCell(const Vec2& pos) const;
    // The atlas quad of the key, or -1 when the cell has none.
    ssize_t findAtlasIndex(int64_t key) const;
    // Where a new quad of that key goes: after every key not above it.
    ssize_t insertionAtlasIndex(int64_t key) const;
    // The tile rectangle of a GID in points.
    Rect tileRect(uint32_t gid) const;
    // Removes the quad at the atlas index (and the child sprite holding it).
    void removeQuadAt(ssize_t atlasIndex, int64_t key, bool cleanup);

    uint8_t _opacity = 255;
    int _vertexZvalue = 0;
    bool _useAutomaticVertexZ = false;
    Sprite* _reusedTile = nullptr;
    std::vector<AtlasEntry> _atlasIndexArray;
    float _contentScaleFactor = 1.0f;
    int _staggerAxis = TMXStaggerAxisY;
    int _staggerIndex = TMXStaggerIndexEven;
    int _hexSideLength = 0;
};

} // namespace fw
