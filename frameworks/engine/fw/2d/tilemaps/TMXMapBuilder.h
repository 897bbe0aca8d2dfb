// How both tile-map nodes turn a map info into layer children: one layer
// node per visible layer, drawing from the tileset of its first tile, with
// tag and local Z equal to its place among the visible layers.
#pragma once

#include <algorithm>

#include "2d/Node.h"
#include "2d/tilemaps/TMXMapInfo.h"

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

} // namespace fw::tmx
