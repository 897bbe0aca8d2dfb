// Both layer kinds really draw: each tile's picture in its cell, turned by
// its flip bits and moved by its tileset's offset the same way, through the
// director and the renderer.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "2d/tilemaps/FastTMXTiledMap.h"
#include "2d/tilemaps/TMXTiledMap.h"
#include "TileMapTestSupport.h"

namespace fw::test {
namespace {

class TileLayerDrawTest : public TileMapTest {
protected:
    Color4B pixelAt(int x, int y)
    {
        unsigned char rgba[4] = {};
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return Color4B(rgba[0], rgba[1], rgba[2], rgba[3]);
    }

    // Shows the map eight times larger as the running scene, two frames on.
    void showEightTimes(Node* map)
    {
        map->setScale(8.0f);
        Scene* scene = Scene::create();
        scene->addChild(map);
        if (director->getRunningScene()) {
            director->replaceScene(scene);
        } else {
            director->runWithScene(scene);
        }
        frame(0.02);
        frame(0.02);
    }
};

bool near(const Color4B& a, const Color4B& b)
{
    return std::abs(a.r - b.r) < 8 && std::abs(a.g - b.g) < 8 && std::abs(a.b - b.b) < 8;
}

TEST_F(TileLayerDrawTest, TilesAndTheirFlipsLookTheSameInBothLayerKinds)
{
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    director->setClearColor(Color4F(0.5f, 0.5f, 0.5f, 1.0f));
    writeTilePicture();
    // The top row shows the four tiles; the bottom row the last one (black
    // on its left edge) flipped across, flipped upside down and with its
    // axes swapped, then an empty cell.
    const std::vector<uint32_t> cells = {
        1, 2, 3, 4, 4 | TMXTileHorizontalFlag, 4 | TMXTileVerticalFlag, 4 | TMXTileDiagonalFlag, 0};
    const std::string xml = mapOf("orthogonal", 4, 2, tmxLayer("l", 4, 2, cells, TmxEncoding::Gzip));
    const Color4B red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255), yellow(255, 255, 0, 255),
        black(0, 0, 0, 255);
    // Cells are 64 pixels (8 x 8 tiles drawn 8 times larger); rows counted
    // from the bottom of the frame, so the top row spans y 64 to 128.
    struct Probe {
        const char* what;
        int x, y;
        Color4B colour;
    };
    const Probe probes[] = {
        {"red tile", 32, 96, red},
        {"green tile", 96, 96, green},
        {"blue tile", 160, 96, blue},
        {"yellow tile", 224, 96, yellow},
        {"its black left edge", 196, 96, black},
        {"flipped across: black on the right", 60, 32, black},
        {"flipped across: yellow on the left", 4, 32, yellow},
        {"upside down: black still on the left", 68, 32, black},
        {"axes swapped: black along the top", 160, 60, black},
        {"axes swapped: yellow below", 160, 4, yellow},
    };
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "classic" : "fast");
        Node* map = kind == 0 ? static_cast<Node*>(TMXTiledMap::createWithXML(xml, folder))
                              : static_cast<Node*>(experimental::TMXTiledMap::createWithXML(xml, folder));
        ASSERT_NE(map, nullptr);
        ASSERT_EQ(map->getChildrenCount(), 1);
        showEightTimes(map);
        const Color4B background = pixelAt(600, 300);
        EXPECT_TRUE(near(pixelAt(224, 32), background)) << "the empty cell shows the background";
        for (const Probe& p : probes) {
            const Color4B seen = pixelAt(p.x, p.y);
            EXPECT_TRUE(near(seen, p.colour))
                << p.what << ": (" << int(seen.r) << ", " << int(seen.g) << ", " << int(seen.b) << ")";
        }
    }
}

TEST_F(TileLayerDrawTest, OffsetsTurnBitsAndImageLayersDrawTheRightTiles)
{
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    director->setClearColor(Color4F(0.5f, 0.5f, 0.5f, 1.0f));
    writeTilePicture();
    // A magenta picture the size of the tiles' one.
    std::vector<unsigned char> magenta;
    for (int i = 0; i < 32 * 8; ++i) {
        magenta.insert(magenta.end(), {255, 0, 255, 255});
    }
    writePng("photo.png", 32, 8, magenta);
    const Color4B red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255);
    const Color4B background(0, 0, 0, 0); // read where nothing is drawn
    const std::string tiles = tmxTileset(1, 8, 8, "tiles.png", 32, 8);
    struct Probe {
        int x, y;
        Color4B colour;
    };
    // Cells are 64 pixels; the maps are two cells wide, two rows high.
    const struct {
        const char* what;
        std::string body;
        std::vector<Probe> probes;
    } cases[] = {
        {"a tileset offset of a cell right and a cell down, on an orthogonal map",
         tmxTileset(1, 8, 8, "tiles.png", 32, 8, "", "<tileoffset x=\"8\" y=\"8\"/>") +
             tmxLayer("l", 2, 2, {1, 0, 0, 0}),
         {{96, 32, red}, {32, 96, background}}},
        {"tile ids turned by 120 degrees",
         tiles + tmxLayer("l", 2, 2, {2 | TMXTileHexagonalTurnFlag, 3 | TMXTileHexagonalTurnFlag, 0, 0}),
         {{32, 96, green}, {96, 96, blue}}},
        {"an image layer after the tileset",
         tiles + "<imagelayer name=\"sky\"><image source=\"photo.png\" width=\"32\" height=\"8\"/></imagelayer>" +
             tmxLayer("l", 2, 2, {1, 3, 0, 0}),
         {{32, 96, red}, {96, 96, blue}}},
    };
    for (const auto& c : cases) {
        const std::string xml = tmxMap("orthogonal", 2, 2, 8, 8, c.body);
        for (int kind = 0; kind < 2; ++kind) {
            SCOPED_TRACE(std::string(c.what) + (kind == 0 ? ", classic" : ", fast"));
            Node* map = kind == 0 ? static_cast<Node*>(TMXTiledMap::createWithXML(xml, folder))
                                  : static_cast<Node*>(experimental::TMXTiledMap::createWithXML(xml, folder));
            ASSERT_NE(map, nullptr);
            ASSERT_EQ(map->getChildrenCount(), 1);
            showEightTimes(map);
            for (const Probe& p : c.probes) {
                const Color4B seen = pixelAt(p.x, p.y);
                const Color4B expected = p.colour == background ? pixelAt(600, 300) : p.colour;
                EXPECT_TRUE(near(seen, expected)) << "at (" << p.x << ", " << p.y << "): (" << int(seen.r) << ", "
                                                  << int(seen.g) << ", " << int(seen.b) << ")";
            }
        }
    }
}

// The layout the map editor writes when maps and tilesets sit in folders
// side by side: the map names "../tilesets/desert.tsx", which names its
// picture from its own folder.
TEST_F(TileLayerDrawTest, AMapDrawsFromATilesetInASiblingFolder)
{
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    director->setClearColor(Color4F(0.5f, 0.5f, 0.5f, 1.0f));
    writeTilePicture("art/tiles.png");
    writeText("tilesets/desert.tsx", "<tileset name=\"desert\" tilewidth=\"8\" tileheight=\"8\">"
                                     "<image source=\"../art/tiles.png\" width=\"32\" height=\"8\"/></tileset>");
    writeText("maps/level.tmx", tmxMap("orthogonal", 2, 1, 8, 8,
                                       "<tileset firstgid=\"1\" source=\"../tilesets/desert.tsx\"/>" +
                                           tmxLayer("ground", 2, 1, {2, 3}, TmxEncoding::Csv)));
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "classic" : "fast");
        Node* map = kind == 0 ? static_cast<Node*>(TMXTiledMap::create("maps/level.tmx"))
                              : static_cast<Node*>(experimental::TMXTiledMap::create("maps/level.tmx"));
        ASSERT_NE(map, nullptr);
        ASSERT_EQ(map->getChildrenCount(), 1) << "the layer is there";
        showEightTimes(map);
        EXPECT_TRUE(near(pixelAt(32, 32), Color4B(0, 255, 0, 255))) << "green tile";
        EXPECT_TRUE(near(pixelAt(96, 32), Color4B(0, 0, 255, 255))) << "blue tile";
    }
}

} // namespace
} // namespace fw::test
