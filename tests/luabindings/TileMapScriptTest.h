// A small town map that a script loads: 3 x 2 cells of 8 pixels over a white
// tile set, properties on the map ("music"), on the layer "ground" ("solid")
// and on one tile ("kind"), and an object group "spawns" holding "hero".
// The script's globals `map` and `layer` hold the map and its layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../tilemaps/TMXWriter.h"
#include "GLBindingTestSupport.h"

namespace fw::test {

class TileMapScriptTest : public GLBindingTest {
protected:
    // The tile set's image is `tilesetWidth` pixels wide, tile `propertyTile`
    // (a local id) has the property, the layer's cells read `cells` row by
    // row, and `mapClass` ("fw.TMXTiledMap", ...) loads the map.
    void loadTown(int tilesetWidth, int propertyTile, const std::vector<uint32_t>& cells, const std::string& mapClass)
    {
        GLBindingTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        writePicture("tiles.png", tilesetWidth, 8);
        const std::string body =
            "<properties>" + tmxProperty("music", "calm") + "</properties>" +
            tmxTileset(1, 8, 8, "tiles.png", tilesetWidth, 8, "",
                       "<tile id=\"" + std::to_string(propertyTile) + "\"><properties>" + tmxProperty("kind", "water") +
                           "</properties></tile>") +
            "<layer name=\"ground\" width=\"3\" height=\"2\"><properties>" + tmxProperty("solid", "1") +
            "</properties>" + tmxData(cells, 3, TmxEncoding::Csv) +
            "</layer><objectgroup name=\"spawns\"><object name=\"hero\" x=\"8\" y=\"8\"/></objectgroup>";
        writeFile("town.tmx", tmxMap("orthogonal", 3, 2, 8, 8, body));
        let("map", mapClass + ":create('town.tmx')");
        let("layer", "map:getLayer('ground')");
    }
};

} // namespace fw::test
