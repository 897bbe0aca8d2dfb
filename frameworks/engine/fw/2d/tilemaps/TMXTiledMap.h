// The node that shows a TMX map: one TMXLayer child per visible layer (tag
// and local Z its index among the visible layers), the object groups, the
// map's and the tiles' properties, and look-ups by name (see
// TMXTiledMapBase.h).
#pragma once

#include <string>

#include "2d/tilemaps/TMXTiledMapBase.h"

namespace fw {

class TMXLayer;

class TMXTiledMap : public tmx::TiledMap<TMXTiledMap, TMXLayer> {
public:
    TMXTiledMap();

    // The visible layers met while building, those without a node included.
    int getLayerNum() const { return _layerCount; }
    // The file name, or the XML text for maps made from text.
    const std::string& getResourceFile() const { return _tmxFile; }

    std::string getDescription() const override;

protected:
    ~TMXTiledMap() override;
};

} // namespace fw
