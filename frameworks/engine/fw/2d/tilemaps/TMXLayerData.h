// What a tile layer knows about itself whatever way it draws: its name,
// size and tile size, the map's orientation, its tileset and properties, and
// the tile ids of its cells, which it owns.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "2d/tilemaps/TMXCells.h"
#include "2d/tilemaps/TMXMapInfo.h"
#include "2d/tilemaps/TMXTileSetup.h"
#include "base/RefAssign.h"
#include "base/Value.h"

namespace fw::tmx {

class TileLayerData {
public:
    TileLayerData() = default;
    TileLayerData(const TileLayerData&) = delete;
    TileLayerData& operator=(const TileLayerData&) = delete;

    Value getProperty(const std::string& propertyName) const { return valueOrNull(_properties, propertyName); }
    const ValueMap& getProperties() const { return _properties; }
    ValueMap& getProperties() { return _properties; }
    void setProperties(const ValueMap& properties) { _properties = properties; }

    // Whether the coordinate names a cell of the layer's tile ids.
    bool hasCell(const Vec2& tileCoordinate) const { return cellIndexOf(tileCoordinate) >= 0; }

    const std::string& getLayerName() const { return _layerName; }
    void setLayerName(const std::string& layerName) { _layerName = layerName; }
    const Size& getLayerSize() const { return _layerSize; }
    void setLayerSize(const Size& size) { _layerSize = size; }
    const Size& getMapTileSize() const { return _mapTileSize; }
    void setMapTileSize(const Size& size) { _mapTileSize = size; }
    int getLayerOrientation() const { return _layerOrientation; }
    void setLayerOrientation(int orientation) { _layerOrientation = orientation; }
    TMXTilesetInfo* getTileSet() const { return _tileSet; }
    // Retains the new tileset before releasing the old one.
    void setTileSet(TMXTilesetInfo* info) { assignRetained(_tileSet, info); }

protected:
    ~TileLayerData()
    {
        if (_tileSet) {
            _tileSet->release();
        }
        std::free(_tiles);
    }

    // Takes over a malloc'ed array of `count` tile ids, freeing the old one.
    void setTiles(uint32_t* tiles, int64_t count)
    {
        if (_tiles != tiles) {
            std::free(_tiles);
        }
        _tiles = tiles;
        _tileCount = tiles ? count : 0;
    }
    const uint32_t* getTiles() const { return _tiles; }

    // The index of a cell in the tile ids, or -1 outside the layer.
    int64_t cellIndexOf(const Vec2& tileCoordinate) const { return cellIndex(tileCoordinate, _layerSize, _tileCount); }
    // Whether a tile id can be drawn from this layer's tileset.
    bool drawable(uint32_t gid) const
    {
        const uint32_t id = gid & TMXTileGIDMask;
        return _tileSet && id != 0 && id >= static_cast<uint32_t>(_tileSet->_firstGid);
    }

    std::string _layerName;
    Size _layerSize;
    Size _mapTileSize;
    uint32_t* _tiles = nullptr;
    int64_t _tileCount = 0;
    TMXTilesetInfo* _tileSet = nullptr;
    int _layerOrientation = TMXOrientationOrtho;
    ValueMap _properties;
};

} // namespace fw::tmx
