// Armature XML text from outside: any bytes decode without crashing, on the
// worker's path (records kept by the context, freed with it).
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSeeds.h"
#include "editor-support/atelier/armature/DataReaderHelper.h"

namespace fw::test {
// The single seed holds armatures, an animation and a texture atlas, so mutated inputs begin from
// text that reaches each of those parts.
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    // Bone r swings from 200 to -200 degrees, and its child c splits the time as 1 and 3 against 2
    // and 2, so frames of child and parent do not line up.
    const std::string file =
        "<skeleton version=\"2.0\"><armatures><armature name=\"a\"><b name=\"r\"><d name=\"r.png\"/></b>"
        "<b name=\"c\" parent=\"r\" z=\"1\"><d name=\"x\" isArmature=\"1\"/></b></armature></armatures>"
        "<animations><animation name=\"a\"><mov name=\"m\" dr=\"4\" lp=\"1\" twE=\"2\">"
        "<b name=\"r\" dl=\"1.5\"><f dr=\"2\" fw_x=\"1\" kX=\"200\"/><f dr=\"2\" kX=\"-200\"/></b>"
        "<b name=\"c\"><f dr=\"1\" fw_y=\"3\" bd=\"3\"><colorTransform aM=\"50\"/></f><f dr=\"3\"/></b>"
        "</mov></animation></animations><TextureAtlas><SubTexture name=\"r\" fw_pX=\"1\" fw_pY=\"2\" "
        "width=\"4\" height=\"4\"><con><con_vt x=\"1\" y=\"1\"/></con></SubTexture></TextureAtlas></skeleton>";
    return {std::vector<uint8_t>(file.begin(), file.end())};
}
} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    atelier::ArmatureLoadContext context;
    context.onWorker = true;
    context.fileName = "fuzz.xml";
    // Passing the length keeps zero bytes inside the input instead of ending the text there.
    atelier::DataReaderHelper::readXmlData(std::string(reinterpret_cast<const char*>(data), size), context);
    return 0;
}
