// The TMX map node built on the fast layer: the same building, tileset
// choice and look-ups as TMXTiledMap (see TMXTiledMapBase.h), with
// experimental::TMXLayer children.
#pragma once

#include <string>

#include "2d/tilemaps/TMXTiledMapBase.h"

namespace fw::experimental {

class TMXLayer;

class TMXTiledMap : public tmx::TiledMap<TMXTiledMap, TMXLayer> {
public:
    TMXTiledMap();

    std::string getDescription() const override;

protected:
    ~TMXTiledMap() override;
};

} // namespace fw::experimental
