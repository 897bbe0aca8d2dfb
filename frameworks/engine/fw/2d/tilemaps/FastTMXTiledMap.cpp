/*
 * Supplies the out-of-line members of the map node and compiles the shared map template here for
 * the fast layer type.
 */
#include "2d/tilemaps/FastTMXTiledMap.h"

#include "2d/tilemaps/FastTMXLayer.h"
#include "2d/tilemaps/TMXMapBuilder.h"

namespace fw::experimental {

TMXTiledMap::TMXTiledMap() = default;

TMXTiledMap::~TMXTiledMap() = default;

std::string TMXTiledMap::getDescription() const
{
    return describe("FastTMXTiledMap");
}

} // namespace fw::experimental

template class fw::tmx::TiledMap<fw::experimental::TMXTiledMap, fw::experimental::TMXLayer>;
