/*
 * Supplies TMXTiledMap's few own members and instantiates the shared map template where TMXLayer
 * is complete.
 */
#include "2d/tilemaps/TMXTiledMap.h"

#include "2d/tilemaps/TMXLayer.h"
#include "2d/tilemaps/TMXMapBuilder.h"

namespace fw {

TMXTiledMap::TMXTiledMap() = default;

TMXTiledMap::~TMXTiledMap() = default;

std::string TMXTiledMap::getDescription() const
{
    return describe("TMXTiledMap");
}

} // namespace fw

template class fw::tmx::TiledMap<fw::TMXTiledMap, fw::TMXLayer>;
