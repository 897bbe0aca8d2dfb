// How both tile-map nodes turn a map info into layer children: one layer
// node per visible layer, drawing from the tileset of its first tile, with
// tag and local Z equal to its place among the visible layers. With the
// definitions of TiledMap's members, for the two map sources alone.
#pragma once

#include <algorithm>
#include <cstdio>
#include <new>

#include "2d/Node.h"
#include "2d/tilemaps/TMXMapInfo.h"
#include "2d/tilemaps/TMXTileSetup.h"
#include "2d/tilemaps/TMXTiledMapBase.h"
#include "base/fwCreate.h"

namespace fw::tmx {

// The tileset a layer draws from: searching from the last tileset, the
// first that some non-empty cell's tile id reaches. Null for an empty layer
// or when every tile id lies below every tileset's first GID.
TMXTilesetInfo* chooseTilesetForLayer(const TMXLayerInfo* layerInfo, const TMXMapInfo* mapInfo);

// The first group of that name, or null.
TMXObjectGroup* findObjectGroup(const Vector<TMXObjectGroup*>& groups, const std::string& groupName);

// Adds the layers of `info` to `map` and grows the map's content size to
// the largest of them. Answers the number of visible layers met (those that
// made no node included).
template <class Layer>
int addLayers(Node* map, TMXMapInfo* info)
{
    int index = 0;
    for (TMXLayerInfo* layerInfo : info->getLayers()) {
        if (!layerInfo || !layerInfo->_visible) {
            continue;
        }
        if (TMXTilesetInfo* tileset = chooseTilesetForLayer(layerInfo, info)) {
            if (Layer* layer = Layer::create(tileset, layerInfo, info)) {
                layer->setupTiles();
                map->addChild(layer, index, index);
                const Size& mine = map->getContentSize();
                const Size& its = layer->getContentSize();
                map->setContentSize(Size(std::max(mine.width, its.width), std::max(mine.height, its.height)));
            }
        }
        ++index;
    }
    return index;
}

// The first child of that layer class whose layer name is layerName.
template <class Layer>
Layer* findLayer(const Node* map, const std::string& layerName)
{
    for (Node* child : map->getChildren()) {
        auto* layer = dynamic_cast<Layer*>(child);
        if (layer && layer->getLayerName() == layerName) {
            return layer;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- TiledMap

template <class Map, class Layer>
Map* TiledMap<Map, Layer>::create(const std::string& tmxFile)
{
    return createInitialized<Map>(&TiledMap::initWithTMXFile, tmxFile);
}

template <class Map, class Layer>
Map* TiledMap<Map, Layer>::createWithXML(const std::string& tmxString, const std::string& resourcePath)
{
    return createInitialized<Map>(&TiledMap::initWithXML, tmxString, resourcePath);
}

template <class Map, class Layer>
bool TiledMap<Map, Layer>::initWithTMXFile(const std::string& tmxFile)
{
    _tmxFile = tmxFile;
    setContentSize(Size::ZERO);
    TMXMapInfo* mapInfo = TMXMapInfo::create(tmxFile);
    if (!mapInfo) {
        return false;
    }
    buildFromMapInfo(mapInfo);
    return true;
}

template <class Map, class Layer>
bool TiledMap<Map, Layer>::initWithXML(const std::string& tmxString, const std::string& resourcePath)
{
    _tmxFile = tmxString;
    setContentSize(Size::ZERO);
    if (TMXMapInfo* mapInfo = TMXMapInfo::createWithXML(tmxString, resourcePath)) {
        buildFromMapInfo(mapInfo);
    }
    return true;
}

template <class Map, class Layer>
void TiledMap<Map, Layer>::buildFromMapInfo(TMXMapInfo* mapInfo)
{
    _mapSize = mapInfo->getMapSize();
    _tileSize = mapInfo->getTileSize();
    _mapOrientation = mapInfo->getOrientation();
    _objectGroups = mapInfo->getObjectGroups();
    _properties = mapInfo->getProperties();
    _tileProperties = mapInfo->getTileProperties();
    _layerCount = addLayers<Layer>(this, mapInfo);
}

template <class Map, class Layer>
Layer* TiledMap<Map, Layer>::getLayer(const std::string& layerName) const
{
    return findLayer<Layer>(this, layerName);
}

template <class Map, class Layer>
TMXObjectGroup* TiledMap<Map, Layer>::getObjectGroup(const std::string& groupName) const
{
    return findObjectGroup(_objectGroups, groupName);
}

template <class Map, class Layer>
Value TiledMap<Map, Layer>::getProperty(const std::string& propertyName) const
{
    return valueOrNull(_properties, propertyName);
}

template <class Map, class Layer>
Value TiledMap<Map, Layer>::getPropertiesForGID(int gid) const
{
    return valueOrNull(_tileProperties, gid);
}

template <class Map, class Layer>
std::string TiledMap<Map, Layer>::describe(const char* className) const
{
    char buf[96];
    std::snprintf(buf, sizeof(buf), "<%s | Tag = %d, Layers = %d", className, _tag, static_cast<int>(_children.size()));
    return buf;
}

} // namespace fw::tmx
