// Shared by the tile-map tests: a director (with or without a headless GL
// view) and a fresh folder on the search paths for maps, tileset pictures
// and TGA maps, plus the tile picture most tests draw from.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../spritesheets/SheetTestSupport.h"
#include "TMXWriter.h"

namespace fw::test {

// Colours of the tiles of "tiles.png": four 8 x 8 tiles in a row, GIDs 1 to
// 4 with a tileset whose first GID is 1.
inline const std::vector<Color4B>& tileColours()
{
    static const std::vector<Color4B> colours = {Color4B(255, 0, 0, 255), Color4B(0, 255, 0, 255),
                                                 Color4B(0, 0, 255, 255), Color4B(255, 255, 0, 255)};
    return colours;
}

template <class Base>
class TileMapFolderTest : public SheetFolderTest<Base> {
protected:
    void writeText(const std::string& relative, const std::string& text)
    {
        const std::string path = this->full(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    // "tiles.png" (32 x 8), the four solid tiles of tileColours(); the left
    // column of the last tile is black so that flips show.
    void writeTilePicture(const std::string& relative = "tiles.png")
    {
        std::vector<unsigned char> rgba;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 32; ++x) {
                Color4B c = tileColours()[static_cast<size_t>(x / 8)];
                if (x == 24) {
                    c = Color4B(0, 0, 0, 255);
                }
                rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
            }
        }
        this->writePng(relative, 32, 8, rgba);
    }

    // A one-tileset map of `orientation` over "tiles.png" with the layers given.
    std::string mapOf(const std::string& orientation, int width, int height, const std::string& layers,
                      int tileWidth = 8, int tileHeight = 8, const std::string& extra = "")
    {
        return tmxMap(orientation, width, height, tileWidth, tileHeight,
                      tmxTileset(1, 8, 8, "tiles.png", 32, 8) + layers, extra);
    }
};

using TileMapTest = TileMapFolderTest<GLDirectorTest>;
using TileMapReaderTest = TileMapFolderTest<DirectorTest>;

} // namespace fw::test
