// JSON layouts from outside: any bytes as the text of a layout through the
// loader's node and component builders. Seeds are layouts with nodes, nested
// widgets, sprites, tile maps and components.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "base/AutoreleasePool.h"
#include "editor-support/atelier/loader/ATLoader.h"
#include "editor-support/atelier/readers/GUIReader.h"

namespace fw::test {

// Feeds arbitrary bytes to the layout loader as if they were JSON text and drops whatever it
// builds. The seeds give the fuzzer valid layouts to mutate. Each run ends by destroying both
// singletons and emptying the autorelease pool, so that no state or node carries over and a
// failure can be repeated from its one input.
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    // The adjacent literals join into one layout whose brackets close only in the last piece; the
    // comma after it starts the second seed.
    const std::string layouts[] = {
        R"({"fwVersion":"3.10","textures":["a.plist"],"texturesPng":["a.png"],"nodeTree":)"
        R"({"classname":"Node","options":{"visible":true,"opacity":300,"components":[{"componentType":"ComAudio"}]},)"
        R"("children":[{"classname":"Button","options":{"classname":"Button","width":100,"anchorPointX":0.5},)"
        R"("children":[{"classname":"Text","options":{"classname":"Text","x":10,"positionType":1}}]},)"
        R"({"classname":"Sprite","options":{"fileName":"none.png","flipY":true}},)"
        R"({"classname":"TMXTiledMap","options":{"tmxString":"<map/>","resourcePath":"x"}},)"
        R"({"classname":"PageView","options":{"classname":"PageView"},"children":[{"classname":"Panel",)"
        R"("options":{"classname":"Panel"}}]}]}})",
        R"({"fwVersion":"3.x","nodeTree":{"classname":"SubGraph","options":{"fileName":"none.json"}}})",
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& text : layouts) {
        seeds.emplace_back(text.begin(), text.end());
    }
    return seeds;
}

} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The explicit size matters: the data has no terminator and may contain zero bytes, which stay
    // part of the text.
    fw::ATLoader::getInstance()->loadNodeWithContent(std::string(reinterpret_cast<const char*>(data), size));
    fw::ATLoader::destroyInstance();
    atelier::GUIReader::destroyInstance();
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
