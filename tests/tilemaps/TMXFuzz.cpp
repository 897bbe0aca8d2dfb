// TMX maps from outside (the hot-update folder, editors): the reader on any
// text, every tile id of every layer read back, then both map nodes built
// from it (their layers drawing from a real picture on a headless context),
// their cells poked from out of range and drawn once.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "2d/core/Director.h"
#include "2d/tilemaps/FastTMXLayer.h"
#include "2d/tilemaps/FastTMXTiledMap.h"
#include "2d/tilemaps/TMXLayer.h"
#include "2d/tilemaps/TMXTiledMap.h"
#include "FuzzSeeds.h"
#include "TMXWriter.h"
#include "TileMapFuzzSupport.h"
#include "base/AutoreleasePool.h"
#include "platform/FileUtils.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"

namespace {

// A folder holding "tiles.png" (32 x 8) and "set.tsx", the resource path of
// every input.
const std::string& resourceFolder()
{
    // A function-local static, so the folder and its two files are made on the first call and
    // reused for the inputs that follow.
    static const std::string folder = [] {
        const std::string dir = fw::test::folderWithPicture("fw_tmx_fuzz", "tiles.png", 32, 8, 200);
        // The tileset one of the seeds refers to by file name. Its picture is 32 pixels wide,
        // which gives four tiles of 8.
        fw::FileUtils::getInstance()->writeStringToFile(
            "<tileset name=\"ext\" tilewidth=\"8\" tileheight=\"8\"><image source=\"tiles.png\"/></tileset>",
            dir + "/set.tsx");
        return dir;
    }();
    return folder;
}

// A template because it serves both layer classes, which offer these methods under the same names.
template <class Layer>
void poke(Layer* layer)
{
    const fw::Size size = layer->getLayerSize();
    // The first and last cells, one left of the layer, one just past its right edge, and an inner
    // one. For a 3 x 2 layer these are (0, 0), (2, 1), (-1, 2), (3, 0) and (1, 1). In a layer one
    // column wide the inner one is out of range too.
    const fw::Vec2 cells[] = {fw::Vec2(0, 0), fw::Vec2(size.width - 1, size.height - 1), fw::Vec2(-1, 2),
                              fw::Vec2(size.width, 0), fw::Vec2(1, 1)};
    for (const fw::Vec2& cell : cells) {
        layer->getTileGIDAt(cell);
        // Asked before the id is set, so a filled cell has already become a sprite and
        // setTileGID() has to change that sprite, not just a quad.
        layer->getTileAt(cell);
        layer->setTileGID(2 | fw::TMXTileDiagonalFlag, cell);
        layer->getPositionAt(cell);
    }
    // Emptying the first cell and filling it again takes the layer through a removal and an
    // insertion in front of the other tiles.
    layer->removeTileAt(fw::Vec2(0, 0));
    layer->setTileGID(3, fw::Vec2(0, 0));
}

} // namespace

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    // Six cells for a 3 x 2 layer, with an empty one and two flipped ones among them.
    const std::vector<uint32_t> cells = {1, 2, 0, 3 | TMXTileHorizontalFlag, 4 | TMXTileDiagonalFlag, 2};
    const std::string tileset =
        tmxTileset(1, 8, 8, "tiles.png", 32, 8, "spacing=\"0\" margin=\"0\"",
                   "<tile id=\"1\"><properties>" + tmxProperty("k", "v") + "</properties></tile>");
    const std::string objects = "<objectgroup name=\"g\" x=\"1\"><properties>" + tmxProperty("p", "1") +
                                "</properties><object name=\"o\" x=\"3\" y=\"4\" width=\"5\"><polygon "
                                "points=\"0,0 3,4 -2,7\"/></object></objectgroup>";
    std::vector<std::string> maps;
    // Five pairs go through four orientations and five encodings once, without a seed for every
    // combination.
    const std::pair<const char*, TmxEncoding> encodings[] = {{"orthogonal", TmxEncoding::Xml},
                                                             {"isometric", TmxEncoding::Csv},
                                                             {"staggered", TmxEncoding::Base64},
                                                             {"hexagonal", TmxEncoding::Zlib},
                                                             {"orthogonal", TmxEncoding::Gzip}};
    for (const auto& [orientation, encoding] : encodings) {
        maps.push_back(
            tmxMap(orientation, 3, 2, 8, 8,
                   tileset + tmxLayer("a", 3, 2, cells, encoding, "opacity=\"0.5\" x=\"1\" y=\"1\"") + objects,
                   "staggeraxis=\"x\" staggerindex=\"odd\" hexsidelength=\"4\""));
    }
    // The tileset comes from set.tsx, so this seed needs the folder resourceFolder() fills. Its
    // two layers share that tileset, and the first has automatic vertex Z.
    maps.push_back(tmxMap("orthogonal", 3, 2, 8, 8,
                          std::string("<tileset firstgid=\"1\" source=\"set.tsx\"/>") +
                              "<layer name=\"b\" width=\"3\" height=\"2\"><properties>" +
                              tmxProperty("fw_vertexz", "automatic") + "</properties>" +
                              tmxData(cells, 3, TmxEncoding::Csv) + "</layer>" +
                              tmxLayer("c", 3, 2, cells, TmxEncoding::Xml)));
    // What the reader refuses or skips beside what it reads: an offset
    // tileset, turned ids, an image layer, an image collection, chunks and
    // zstd data.
    maps.push_back(
        tmxMap("orthogonal", 3, 2, 8, 8,
               tmxTileset(1, 8, 8, "tiles.png", 32, 8, "", "<tileoffset x=\"4\" y=\"-2\"/>") +
                   "<imagelayer name=\"sky\"><image source=\"tiles.png\"/></imagelayer>" +
                   "<tileset firstgid=\"9\" name=\"c\" tilewidth=\"8\" tileheight=\"8\" columns=\"0\"><tile id=\"0\" "
                   "x=\"0\" y=\"0\" width=\"8\" height=\"8\"><image source=\"tiles.png\"/></tile></tileset>" +
                   tmxLayer("a", 3, 2, {1 | TMXTileHexagonalTurnFlag, 2, 9, 0, 3, 4}) +
                   "<layer name=\"b\" width=\"3\" height=\"2\"><data encoding=\"csv\"><chunk x=\"0\" y=\"0\" "
                   "width=\"1\" height=\"1\">1</chunk></data></layer><layer name=\"z\" width=\"3\" height=\"2\">"
                   "<data encoding=\"base64\" compression=\"zstd\">AQAAAA==</data></layer>",
               "infinite=\"1\""));
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& map : maps) {
        // The bytes of the text without a closing zero, the same form in which the fuzzer hands
        // over its inputs.
        seeds.emplace_back(map.begin(), map.end());
    }
    return seeds;
}

} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Inputs over 65,536 bytes are passed over, which keeps a single run short.
    if (size > (1u << 16)) {
        return 0;
    }
    // May be null where no context can be made. The reader is still tested then, and the drawing
    // part is skipped.
    fw::test::HeadlessGL* gl = fw::test::fuzzGL();
    // The input has no closing zero and may hold zero bytes, so the text is built from its length.
    const std::string text(reinterpret_cast<const char*>(data), size);
    fw::TMXMapInfo* info = fw::TMXMapInfo::createWithXML(text, resourceFolder());
    if (!info) {
        return 0;
    }
    // Every tile id the reader kept is there to be read.
    volatile uint32_t sum = 0;
    bool small = true;
    for (fw::TMXLayerInfo* layer : info->getLayers()) {
        for (int64_t i = 0; i < layer->_tileCount; ++i) {
            // The sum is volatile, so the compiler cannot drop these reads. If the count were
            // larger than the array, a memory checker would see the read past its end.
            sum = sum + layer->_tiles[i];
        }
        // One layer of more than 4,096 cells, such as 65 x 64, rules out drawing for the whole
        // map.
        small = small && fw::tmx::cellCount(layer->_layerSize) <= 4096;
    }
    // Large maps only test the allocator; without GL nothing can be drawn.
    if (gl && small) {
        fw::Director* director = fw::Director::getInstance();
        auto* classic = fw::TMXTiledMap::createWithXML(text, resourceFolder());
        for (fw::Node* child : classic->getChildren()) {
            // The cast is unchecked and rests on the map node having layers as its children.
            poke(static_cast<fw::TMXLayer*>(child));
            child->draw(director->getRenderer(), fw::Mat4::IDENTITY, 1);
        }
        auto* fast = fw::experimental::TMXTiledMap::createWithXML(text, resourceFolder());
        for (fw::Node* child : fast->getChildren()) {
            auto* layer = static_cast<fw::experimental::TMXLayer*>(child);
            // Drawn once before the poking so that quads and indices exist. The second draw then
            // has to bring changed cells into buffers already built, which a single draw would not
            // try.
            layer->draw(director->getRenderer(), fw::Mat4::IDENTITY, 1);
            poke(layer);
            layer->draw(director->getRenderer(), fw::Mat4::IDENTITY, 1);
        }
        // The queued commands go before the pool is cleared below, as that may free the layers
        // they came from.
        director->getRenderer()->clean();
    }
    // The maps and nodes made here are left to the pool. Clearing it after the input keeps them
    // from piling up over a long run and runs their destructors while this input is still the one
    // being tested.
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
