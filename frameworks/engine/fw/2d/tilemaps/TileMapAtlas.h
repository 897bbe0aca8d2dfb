// A small tile map whose cells are the pixels of a TGA image: a pixel's red
// byte names the tile drawn there (0 leaves the cell empty; green and blue
// ride along). The tiles are items of one tile image, all drawn as one atlas.
#pragma once

#include <string>

#include "2d/AtlasNode.h"
#include "base/Value.h"

namespace fw {

struct tImageTGA;

class TileMapAtlas : public AtlasNode {
public:
    // Null when the tile image cannot be loaded. A map image that cannot be
    // read (or is neither 24- nor 32-bit) leaves every cell empty.
    static TileMapAtlas* create(const std::string& tile, const std::string& mapFile, int tileWidth, int tileHeight);

    TileMapAtlas();

    bool initWithTileFile(const std::string& tile, const std::string& mapFile, int tileWidth, int tileHeight);

    // The map pixel of the cell; black for cells outside the map or without one.
    Color3B getTileAt(const Vec2& position) const;
    // Changes a non-empty cell and redraws its quad; empty cells, cells
    // outside the map and positions between cells are ignored.
    void setTile(const Color3B& tile, const Vec2& position);
    // Whether the position lies on a cell of the map image (false without one).
    bool hasCell(const Vec2& position) const { return pixelAt(position) != nullptr; }
    // Frees the map image; every cell reads empty afterwards.
    void releaseMap();

    void updateAtlasValues() override;

protected:
    ~TileMapAtlas() override;

    bool loadTGAfile(const std::string& file);
    void calculateItemsToRender();
    // The pixel of a cell, or null.
    unsigned char* pixelAt(const Vec2& position) const;
    void updateAtlasValueAt(const Vec2& pos, const Color3B& value, int index);

    ValueMap _posToAtlasIndex;
    int _itemsToRender = 0;
    tImageTGA* _TGAInfo = nullptr;
};

} // namespace fw
