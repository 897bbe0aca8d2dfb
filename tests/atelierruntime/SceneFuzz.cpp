// Scene files from outside: any bytes read as a binary scene and as a JSON
// scene, through the components and the trigger manager. Seeds are scenes of
// the test writer and JSON scenes written here.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AtbWriter.h"
#include "FuzzSeeds.h"
#include "base/AutoreleasePool.h"
#include "editor-support/atelier/scene/SceneReader.h"
#include "platform/FileUtils.h"

namespace fw::test {

// Gives three seeds: one scene written in binary twice, with the writer's last argument left out
// and then true, and a JSON scene. In the binary form the place of a member counts, so the order
// of the pushes below must not change.
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    using V = AtbValue;
    std::vector<std::pair<std::string, V>> object{{"pad", V::num(0)}, {"classname", V::str("FWNode")}};
    // Fills positions 2 to 11, which puts the children at 12 and the components at 13.
    for (int i = 2; i < 12; ++i) {
        object.push_back({"p" + std::to_string(i), V::num(0)});
    }
    object.push_back({"gameobjects", V::array({})});
    object.push_back({"components", V::array({V::object({{"pad", V::num(0)}, {"classname", V::str("FWComController")}},
                                                        "component")})});
    object.push_back({"x", V::scalar(6, "1.5")});
    std::vector<std::pair<std::string, V>> root;
    // Fills positions 0 to 10, so that the root has its children at 11, the triggers at 13 and the
    // components at 15.
    for (int i = 0; i < 11; ++i) {
        root.push_back({"p" + std::to_string(i), V::num(0)});
    }
    root.push_back({"gameobjects", V::array({V::object(object, "object")})});
    root.push_back({"p12", V::num(0)});
    root.push_back(
        {"Triggers",
         V::array({V::object({{"id", V::num(3)}, {"events", V::array({V::object({{"id", V::num(2)}}, "event")})}},
                             "trigger")})});
    root.push_back({"p14", V::num(0)});
    root.push_back({"components", V::array({})});
    root.push_back({"objecttag", V::num(4)});
    const std::string json = R"({"classname": "FWNode", "objecttag": 2, "CanvasSize": {"_width": 9, "_height": 3},
        "components": [{"classname": "FWComController"}, {"classname": "FWSprite", "fileData": {"path": "a.png"}}],
        "gameobjects": [{"classname": "FWNode", "gameobjects": [{"classname": "FWNode"}]}],
        "Triggers": [{"id": 1, "events": [{"id": 5}]}]})";
    return {AtbWriter::write(V::object(root, "root")), AtbWriter::write(V::object(root, "root"), true),
            std::vector<uint8_t>(json.begin(), json.end())};
}

} // namespace fw::test

// Runs each input through both readers. The attach type is taken from the lowest bit of the input
// size, so odd and even lengths cover both ways of placing render nodes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Made once per process and reused for each input; if no folder can be made, the files go
    // straight into /tmp.
    static const std::string folder = [] {
        char pattern[] = "/tmp/fw_scene_fuzz_XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    atelier::SceneReader* reader = atelier::SceneReader::getInstance();
    // The reader picks the form by extension, so the same bytes are written under both names.
    for (const char* name : {"/fuzz.atb", "/fuzz.json"}) {
        const std::string path = folder + name;
        {
            // The inner block closes the stream, which puts the bytes on disk before the reader
            // opens the file.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        }
        // The paths repeat from input to input, so what FileUtils remembers about them must be
        // dropped.
        fw::FileUtils::getInstance()->purgeCachedEntries();
        (void)reader->createNodeWithSceneFile(path, static_cast<int>(size & 1));
        (void)reader->getNodeByTag(2);
        // No main loop runs here to drain the pool, so objects would pile up between inputs.
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // Drops the reader with the scene it keeps, so no state reaches the next input; the pool is
    // cleared after it for anything released late.
    atelier::SceneReader::destroyInstance();
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
