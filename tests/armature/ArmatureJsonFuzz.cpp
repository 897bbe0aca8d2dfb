// Armature JSON text from outside: any bytes decode without crashing, on the
// worker's path (records kept by the context, freed with it).
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSeeds.h"
#include "editor-support/atelier/armature/DataReaderHelper.h"

namespace fw::test {
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    // The seed reaches each top-level section once: armatures with a sprite display and a plist
    // display, a movement with frames, a texture with a contour, and a list of picture files.
    // Version 0.25 takes the old path, where frames are placed by summed durations and the skews 3
    // and -3 are folded.
    const std::string file =
        "{\"content_scale\":2,\"armature_data\":[{\"name\":\"a\",\"version\":0.25,\"bone_data\":[{\"name\":\"r\","
        "\"x\":1,\"display_data\":[{\"name\":\"r.png\",\"skin_data\":[{\"x\":1}]},{\"displayType\":2,\"plist\":"
        "\"p.plist\"}]}]}],\"animation_data\":[{\"name\":\"a\",\"mov_data\":[{\"name\":\"m\",\"dr\":4,\"sc\":2,"
        "\"mov_bone_data\":[{\"name\":\"r\",\"frame_data\":[{\"dr\":2,\"kX\":3,\"twEP\":[1,2]},{\"kX\":-3,"
        "\"color\":{\"a\":9}}]}]}]}],\"texture_data\":[{\"name\":\"r\",\"contour_data\":[{\"vertex\":[{\"x\":1}]}]}],"
        "\"config_file_path\":[\"s.png\"]}";
    return {std::vector<uint8_t>(file.begin(), file.end())};
}
} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    atelier::ArmatureLoadContext context;
    context.onWorker = true;
    context.autoLoadSpriteFiles = true;
    context.fileName = "fuzz.json";
    // The string is built from pointer and length, so zero bytes inside the input reach the
    // decoder instead of ending the text.
    atelier::DataReaderHelper::readJsonData(std::string(reinterpret_cast<const char*>(data), size), context);
    return 0;
}
