// Reads arbitrary bytes as a terrain's height-map file (the first byte picks
// the chunk size and crack fix), then asks it for heights and builds it
// again from the same file. Seeded with maps of every size class and pixel
// layout the terrain meets, written as PNG by the image writer.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "3d/Terrain.h"
#include "FuzzSeeds.h"
#include "base/AutoreleasePool.h"
#include "platform/Image.h"
#include "platform/linux-host/GLContext.h"

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    struct Map {
        int width, height;
        bool rgb;
        uint8_t selector;
    };
    const Map maps[] = {{33, 33, false, 31}, {65, 65, true, 31 | 0x80}, {64, 64, false, 15},
                        {17, 17, false, 3},  {33, 65, false, 15},       {300, 300, false, 31}};
    const std::string path = "/tmp/fw_terrain_fuzz_seed_" + std::to_string(getpid()) + ".png";
    for (const Map& map : maps) {
        std::vector<unsigned char> rgba;
        for (int y = 0; y < map.height; ++y) {
            for (int x = 0; x < map.width; ++x) {
                const auto v = static_cast<unsigned char>((x * 13 + y * 7) % 256);
                rgba.insert(rgba.end(), {v, v, v, 255});
            }
        }
        Image image;
        image.initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), map.width, map.height, 8);
        if (!image.saveToFile(path, map.rgb)) {
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> seed{map.selector};
        seed.insert(seed.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        seeds.push_back(std::move(seed));
    }
    std::remove(path.c_str());
    return seeds;
}

} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The chunks' buffers need a context; without one there is nothing to run.
    static std::unique_ptr<fw::host::GLContext> context = [] {
        std::string why;
        auto made = fw::host::GLContext::createHeadless(&why);
        if (made && !made->makeCurrent()) {
            made.reset();
        }
        return made;
    }();
    if (!context || size < 1) {
        return 0;
    }
    static const std::string path = "/tmp/fw_terrain_fuzz_" + std::to_string(getpid()) + ".png";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    const float chunk = static_cast<float>(data[0] & 0x3f) + 1.0f;
    const auto mode = (data[0] & 0x80) ? fw::Terrain::CrackFixMode::SKIRT : fw::Terrain::CrackFixMode::STITCH_LOWER;
    fw::Terrain::TerrainData terrainData(path, "", fw::Size(chunk, chunk), 2.0f, 1.0f);
    if (fw::Terrain* terrain = fw::Terrain::create(terrainData, mode)) {
        const fw::Size size2 = terrain->getTerrainSize();
        for (float x : {-1.0f, 0.0f, size2.width * 0.25f, size2.width * 0.5f}) {
            fw::Vec3 normal;
            terrain->getHeight(x, x, &normal);
            terrain->getNormal(static_cast<int>(x), static_cast<int>(x));
        }
        terrain->getHeightData();
        terrain->resetHeightMap(path);
        terrain->getHeight(0.0f, 0.0f);
    }
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
