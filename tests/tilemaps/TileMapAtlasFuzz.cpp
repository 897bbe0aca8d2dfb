// TGA maps of the tile-map atlas from outside: whatever the header claims
// (depth, size, orientation, compression), the atlas reads its cells with
// the image's own stride or refuses the map, then every cell is read and
// rewritten, inside the map and around it.
#include <cstdint>
#include <string>
#include <vector>

#include "2d/core/Director.h"
#include "2d/tilemaps/TileMapAtlas.h"
#include "FuzzSeeds.h"
#include "TMXWriter.h"
#include "TileMapFuzzSupport.h"
#include "base/AutoreleasePool.h"
#include "platform/FileUtils.h"
#include "renderer/TextureCache.h"

namespace {

const std::string& folder()
{
    static const std::string dir = fw::test::folderWithPicture("fw_tilemapatlas_fuzz", "items.png", 32, 16, 90);
    return dir;
}

} // namespace

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    const std::vector<std::vector<uint8_t>> pixels = {{0, 1, 2}, {5, 3, 4}, {0, 5, 6}, {7, 7, 8}};
    std::vector<std::vector<uint8_t>> seeds;
    for (int depth : {24, 32}) {
        const std::string tga = tgaImage(2, 2, depth, pixels);
        seeds.emplace_back(tga.begin(), tga.end());
    }
    return seeds;
}

} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16)) {
        return 0;
    }
    fw::test::HeadlessGL* gl = fw::test::fuzzGL();
    if (!gl) {
        return 0;
    }
    const std::string map = folder() + "/map.tga";
    fw::Data bytes;
    bytes.copy(data, static_cast<ssize_t>(size));
    fw::FileUtils::getInstance()->writeDataToFile(bytes, map);
    // The same name each time: the map is read afresh, the picture cached.
    fw::TileMapAtlas* atlas = fw::TileMapAtlas::create(folder() + "/items.png", map, 8, 8);
    if (atlas) {
        volatile int sum = 0;
        for (int y = -1; y < 5; ++y) {
            for (int x = -1; x < 5; ++x) {
                const fw::Vec2 cell(static_cast<float>(x), static_cast<float>(y));
                sum = sum + atlas->getTileAt(cell).r;
                atlas->setTile(fw::Color3B(static_cast<uint8_t>(x * 7), 1, 2), cell);
            }
        }
        atlas->releaseMap();
        atlas->setTile(fw::Color3B(1, 1, 1), fw::Vec2(0, 0));
    }
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
