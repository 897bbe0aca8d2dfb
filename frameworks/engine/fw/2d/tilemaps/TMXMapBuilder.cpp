#include "2d/tilemaps/TMXMapBuilder.h"

namespace fw::tmx {

TMXTilesetInfo* chooseTilesetForLayer(const TMXLayerInfo* layerInfo, const TMXMapInfo* mapInfo)
{
    if (!layerInfo->_tiles) {
        return nullptr;
    }
    const int cols = columns(layerInfo->_layerSize);
    const int64_t cells = std::min<int64_t>(int64_t(cols) * rows(layerInfo->_layerSize), layerInfo->_tileCount);
    // A tileset is taken as soon as any cell holds a tile at or above its
    // first GID: the largest tile id answers that for every tileset at once.
    uint32_t largest = 0;
    for (int64_t i = 0; i < cells; ++i) {
        largest = std::max(largest, layerInfo->_tiles[i] & TMXTileGIDMask);
    }
    if (largest == 0) {
        return nullptr;
    }
    const Vector<TMXTilesetInfo*>& tilesets = mapInfo->getTilesets();
    for (auto it = tilesets.rbegin(); it != tilesets.rend(); ++it) {
        TMXTilesetInfo* tileset = *it;
        if (tileset && largest >= static_cast<uint32_t>(tileset->_firstGid)) {
            return tileset;
        }
    }
    return nullptr;
}

TMXObjectGroup* findObjectGroup(const Vector<TMXObjectGroup*>& groups, const std::string& groupName)
{
    for (TMXObjectGroup* group : groups) {
        if (group && group->getGroupName() == groupName) {
            return group;
        }
    }
    return nullptr;
}

} // namespace fw::tmx
