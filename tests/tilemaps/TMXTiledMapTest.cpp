// The two map nodes: which layers become children under which tag, the
// tileset each layer draws from, the look-ups by name and GID, and maps that
// cannot be read.
#include <gtest/gtest.h>

#include "2d/tilemaps/FastTMXLayer.h"
#include "2d/tilemaps/FastTMXTiledMap.h"
#include "2d/tilemaps/TMXLayer.h"
#include "2d/tilemaps/TMXTiledMap.h"
#include "TileMapTestSupport.h"

namespace fw::test {
namespace {

using TMXTiledMapTest = TileMapTest;

// Cells for a layer of 2 x 2. The four GIDs are the four 8 x 8 tiles of a 32 x 8 picture; a 0 is a
// cell without a tile.
const std::vector<uint32_t> kFilled = {1, 2, 3, 4};
const std::vector<uint32_t> kEmpty = {0, 0, 0, 0};

// Tag and local Z of each layer child, by layer name.
template <class Map, class Layer>
std::vector<std::pair<std::string, int>> layerTags(Map* map)
{
    std::vector<std::pair<std::string, int>> tags;
    for (Node* child : map->getChildren()) {
        // Callers name both template arguments, since `Layer` cannot be deduced from the map. A
        // child of another type fails the test but is then skipped, so the remaining layers are
        // still listed.
        auto* layer = dynamic_cast<Layer*>(child);
        EXPECT_NE(layer, nullptr);
        if (layer) {
            EXPECT_EQ(layer->getLocalZOrder(), layer->getTag());
            tags.emplace_back(layer->getLayerName(), layer->getTag());
        }
    }
    return tags;
}

TEST_F(TMXTiledMapTest, VisibleLayersAreNumberedInFileOrderEvenWhenEmpty)
{
    // The picture has to exist before the maps are made: the classic map creates no node for a
    // layer whose picture cannot be loaded, and the expected lists would come out empty.
    writeTilePicture();
    using Tags = std::vector<std::pair<std::string, int>>;
    struct Case {
        const char* name;
        std::string layers;
        Tags expected;
        int layerNum;
    };
    // An invisible layer is passed over before numbering, so "c" gets 1. A visible layer without
    // tiles gets no node either, but it uses up its number, so "c" gets 2 and the number 1 is
    // missing among the children. `layerNum` counts the numbers given out, which makes it 3 there
    // although only two nodes exist.
    const Case cases[] = {
        {"an invisible layer takes no index",
         tmxLayer("a", 2, 2, kFilled) + tmxLayer("b", 2, 2, kFilled, TmxEncoding::Csv, "visible=\"0\"") +
             tmxLayer("c", 2, 2, kFilled),
         {{"a", 0}, {"c", 1}},
         2},
        {"an empty visible layer takes one",
         tmxLayer("a", 2, 2, kFilled) + tmxLayer("empty", 2, 2, kEmpty) + tmxLayer("c", 2, 2, kFilled),
         {{"a", 0}, {"c", 2}},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string xml = mapOf("orthogonal", 2, 2, c.layers);
        TMXTiledMap* classic = TMXTiledMap::createWithXML(xml, folder);
        ASSERT_NE(classic, nullptr);
        // The extra parentheses keep the preprocessor from taking the comma between the template
        // arguments as one between macro arguments.
        EXPECT_EQ((layerTags<TMXTiledMap, TMXLayer>(classic)), c.expected);
        EXPECT_EQ(classic->getLayerNum(), c.layerNum);
        experimental::TMXTiledMap* fast = experimental::TMXTiledMap::createWithXML(xml, folder);
        ASSERT_NE(fast, nullptr);
        EXPECT_EQ((layerTags<experimental::TMXTiledMap, experimental::TMXLayer>(fast)), c.expected);
    }
}

TEST_F(TMXTiledMapTest, LayersAndGroupsAreFoundByName)
{
    writeTilePicture();
    // The layer and the object group have different names, so the checks below can show that each
    // look-up searches only its own kind.
    writeText("town.tmx",
              mapOf("orthogonal", 2, 2,
                    "<properties>" + tmxProperty("music", "calm") + "</properties>" +
                        tmxLayer("ground", 2, 2, kFilled) +
                        "<objectgroup name=\"spawns\"><object name=\"hero\" x=\"8\" y=\"8\"/></objectgroup>"));
    TMXTiledMap* map = TMXTiledMap::create("town.tmx");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getResourceFile(), "town.tmx");
    ASSERT_NE(map->getLayer("ground"), nullptr);
    EXPECT_EQ(map->getLayer("ground")->getLayerName(), "ground");
    EXPECT_EQ(map->getLayer("spawns"), nullptr) << "an object group is not a layer";
    EXPECT_EQ(map->getLayer("sky"), nullptr);
    ASSERT_NE(map->getObjectGroup("spawns"), nullptr);
    EXPECT_EQ(map->getObjectGroup("spawns")->getObjects().size(), 1u);
    EXPECT_EQ(map->getObjectGroup("ground"), nullptr);
    EXPECT_EQ(map->getProperty("music").asString(), "calm");
    EXPECT_TRUE(map->getProperty("weather").isNull());
    EXPECT_EQ(map->getMapSize(), Size(2, 2));
    EXPECT_EQ(map->getTileSize(), Size(8, 8));

    // The fast map reads the same file and must give the same answers for layers and groups.
    experimental::TMXTiledMap* fast = experimental::TMXTiledMap::create("town.tmx");
    ASSERT_NE(fast, nullptr);
    EXPECT_NE(fast->getLayer("ground"), nullptr);
    EXPECT_EQ(fast->getLayer("spawns"), nullptr);
    EXPECT_NE(fast->getObjectGroup("spawns"), nullptr);
}

TEST_F(TMXTiledMapTest, ALayerDrawsFromTheLastTilesetItsTilesReach)
{
    writeTilePicture();
    writeTilePicture("more.png");
    // The first GIDs are 1 and 101, though each picture holds only four tiles. This leaves a wide
    // gap between the sets in which the cases can place their GIDs.
    const std::string tilesets = tmxTileset(1, 8, 8, "tiles.png", 32, 8) + tmxTileset(101, 8, 8, "more.png", 32, 8);
    struct Case {
        std::vector<uint32_t> cells;
        int firstGid; // 0: no layer node
    };
    // A tileset is chosen by its first GID alone: the last one whose first GID is not above the
    // tile's. So 50 goes to the set starting at 1 even though that picture ends at tile 4, and 150
    // to the one at 101. The third case sits exactly on the border and carries a flip flag, which
    // must not change the choice.
    const Case cases[] = {
        {{0, 150, 0, 0}, 101},
        {{0, 50, 0, 0}, 1},
        {{101 | TMXTileHorizontalFlag, 0, 0, 0}, 101},
        {{0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cells[1]);
        TMXTiledMap* map = TMXTiledMap::createWithXML(
            tmxMap("orthogonal", 2, 2, 8, 8, tilesets + tmxLayer("l", 2, 2, c.cells)), folder);
        ASSERT_NE(map, nullptr);
        TMXLayer* layer = map->getLayer("l");
        // A layer of zeros reaches no tileset, so no node is made and there is nothing further to
        // check.
        if (c.firstGid == 0) {
            EXPECT_EQ(layer, nullptr);
            continue;
        }
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getTileSet()->_firstGid, c.firstGid);
    }
    // Every tile below every tileset: nothing to draw with.
    TMXTiledMap* below = TMXTiledMap::createWithXML(
        tmxMap("orthogonal", 2, 2, 8, 8, tmxTileset(5, 8, 8, "tiles.png", 32, 8) + tmxLayer("l", 2, 2, kFilled)),
        folder);
    // The GIDs 1 to 4 all lie under the first GID of 5. The layer gets no node, but as a visible
    // layer it still counts in the next line.
    EXPECT_EQ(below->getLayer("l"), nullptr);
    EXPECT_EQ(below->getLayerNum(), 1);
}

TEST_F(TMXTiledMapTest, TilePropertiesAreLookedUpWithTheirFlags)
{
    writeTilePicture();
    const std::string tileset = "<tileset firstgid=\"1\" tilewidth=\"8\" tileheight=\"8\"><image source=\"tiles.png\"/>"
                                "<tile id=\"2\"><properties>" +
                                tmxProperty("kind", "water") + "</properties></tile></tileset>";
    TMXTiledMap* map = TMXTiledMap::createWithXML(tmxMap("orthogonal", 2, 2, 8, 8, tileset), folder);
    ASSERT_NE(map, nullptr);
    // The tile with id 2 in a set that starts at 1 has the GID 3.
    const Value water = map->getPropertiesForGID(3);
    ASSERT_EQ(water.getType(), Value::Type::MAP);
    EXPECT_EQ(water.asValueMap().at("kind").asString(), "water");
    // Properties are filed under the bare GID, so one that still has its flip bit finds nothing.
    // Callers holding a raw cell value must clear the flags first. GID 4 is a tile of the picture
    // without properties and gives null as well.
    EXPECT_TRUE(map->getPropertiesForGID(static_cast<int>(3 | TMXTileHorizontalFlag)).isNull());
    EXPECT_TRUE(map->getPropertiesForGID(4).isNull());
}

TEST_F(TMXTiledMapTest, MapsAreAsLargeAsTheirLargestLayer)
{
    writeTilePicture();
    // Width and height are taken separately, each from the layer that is largest in that
    // direction: 5 * 8 = 40 from "wide" and 2 * 8 = 16 from "tall". Neither layer has both.
    const std::string xml =
        mapOf("orthogonal", 5, 2, tmxLayer("wide", 5, 1, {1, 1, 1, 1, 1}) + tmxLayer("tall", 3, 2, {1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(TMXTiledMap::createWithXML(xml, folder)->getContentSize(), Size(40, 16));
    EXPECT_EQ(experimental::TMXTiledMap::createWithXML(xml, folder)->getContentSize(), Size(40, 16));
}

TEST_F(TMXTiledMapTest, ALayerWhosePictureIsMissingHasNoNode)
{
    // This writes tiles.png, while the tileset below names missing.png, so only the name keeps the
    // layer from being drawn.
    writeTilePicture();
    const std::string xml =
        tmxMap("orthogonal", 2, 2, 8, 8, tmxTileset(1, 8, 8, "missing.png", 32, 8) + tmxLayer("gone", 2, 2, kFilled));
    TMXTiledMap* map = TMXTiledMap::createWithXML(xml, folder);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->getChildren().empty());
    EXPECT_EQ(map->getLayerNum(), 1);
    // The fast layer is made all the same and draws nothing.
    experimental::TMXTiledMap* fast = experimental::TMXTiledMap::createWithXML(xml, folder);
    ASSERT_NE(fast->getLayer("gone"), nullptr);
    // Nothing is compared here; the call passes if drawing a layer without a texture returns
    // normally.
    fast->getLayer("gone")->draw(director->getRenderer(), Mat4::IDENTITY, 1);
}

TEST_F(TMXTiledMapTest, MapsThatCannotBeReadAreRefusedOrEmpty)
{
    EXPECT_EQ(TMXTiledMap::create("missing.tmx"), nullptr);
    EXPECT_EQ(experimental::TMXTiledMap::create("missing.tmx"), nullptr);
    // A missing file gives no map, but text that cannot be parsed gives a map without children and
    // with a size of zero. Callers of createWithXML therefore cannot tell a failure by a null
    // pointer. The resource file of such a map is the text itself.
    TMXTiledMap* broken = TMXTiledMap::createWithXML("<map><layer></map>", "");
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(broken->getChildren().empty());
    EXPECT_EQ(broken->getContentSize(), Size::ZERO);
    EXPECT_EQ(broken->getResourceFile(), "<map><layer></map>");
    EXPECT_NE(experimental::TMXTiledMap::createWithXML("<map", ""), nullptr);
}

TEST_F(TMXTiledMapTest, Descriptions)
{
    writeTilePicture();
    // The last two arguments are the tile size. They differ from the layer's 2 x 2 cells, so the
    // "size" in a layer's description can be seen to mean the tiles.
    const std::string xml =
        mapOf("orthogonal", 2, 2, tmxLayer("a", 2, 2, kFilled) + tmxLayer("b", 2, 2, kFilled), 16, 12);
    TMXTiledMap* classic = TMXTiledMap::createWithXML(xml, folder);
    classic->setTag(7);
    // The text is compared in full, and the maps' descriptions end without a closing bracket while
    // those of the layers have one. The layer "b" is second in the file and so has tag 1.
    EXPECT_EQ(classic->getDescription(), "<TMXTiledMap | Tag = 7, Layers = 2");
    EXPECT_EQ(classic->getLayer("b")->getDescription(), "<TMXLayer | tag = 1, size = 16,12>");
    experimental::TMXTiledMap* fast = experimental::TMXTiledMap::createWithXML(xml, folder);
    fast->setTag(7);
    EXPECT_EQ(fast->getDescription(), "<FastTMXTiledMap | Tag = 7, Layers = 2");
    EXPECT_EQ(fast->getLayer("b")->getDescription(), "<FastTMXLayer | tag = 1, size = 16,12>");
}

} // namespace
} // namespace fw::test
