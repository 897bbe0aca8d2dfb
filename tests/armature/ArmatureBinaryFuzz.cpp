// Armature binaries from outside: any bytes decode without crashing, on the
// worker's path (records kept by the context, freed with it).
#include <cstddef>
#include <cstdint>
#include <string>

#include "../atelierruntime/AtbWriter.h"
#include "FuzzSeeds.h"
#include "editor-support/atelier/armature/DataReaderHelper.h"
#include "editor-support/atelier/armature/DataReaderHelperBinary.h"

namespace fw::test {
// Builds one object tree and returns it in two encodings, written by AtbWriter::write with and
// without the second argument, so both seeds carry the same content. The tree nests an armature, a
// movement and a texture, and its member order matters because the decoder reads some of these
// objects by position.
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    auto num = [](const char* text) { return AtbValue::scalar(6, text); };
    auto str = [](const char* text) { return AtbValue::str(text); };
    // The skews 3 and -3 lie 6 apart, more than half a turn (about 3.14), the same gap that the
    // version 0.2 test in ArmatureBinaryTest.cpp folds. The second frame puts its colour object
    // first, where old versions look for it.
    const AtbValue frames = AtbValue::array(
        {AtbValue::object({{"dr", num("2")}, {"kX", num("3")}, {"twEP", AtbValue::array({num("1"), num("2")})}}),
         AtbValue::object(
             {{"c", AtbValue::object({{"a", num("9")}, {"r", num("1")}, {"g", num("2")}, {"b", num("3")}})},
              {"kX", num("-3")}})});
    const AtbValue display = AtbValue::object({{"name", str("r.png")},
                                               {"displayType", num("0")},
                                               {"skin_data", AtbValue::array({AtbValue::object({{"x", num("1")}})})}});
    const AtbValue root = AtbValue::object(
        {{"content_scale", num("2")},
         {"armature_data",
          AtbValue::array({AtbValue::object(
              {{"t", str("a")},
               {"version", num("0.25")},
               {"name", str("a")},
               {"bone_data", AtbValue::array({AtbValue::object(
                                 {{"name", str("r")}, {"display_data", AtbValue::array({display})}})})}})})},
         {"animation_data",
          AtbValue::array({AtbValue::object(
              {{"name", str("a")},
               {"mov_data", AtbValue::array({AtbValue::object(
                                {{"name", str("m")},
                                 {"lp", AtbValue::scalar(2, "1")},
                                 {"mov_bone_data", AtbValue::array({AtbValue::object(
                                                       {{"name", str("r")}, {"frame_data", frames}})})}})})}})})},
         {"texture_data",
          AtbValue::array({AtbValue::object(
              {{"name", str("r")},
               {"contour_data",
                AtbValue::array({AtbValue::object(
                    {{"vertex", AtbValue::array({AtbValue::object({{"x", num("1")}, {"y", num("2")}})})}})})}})})},
         {"config_file_path", AtbValue::array({str("s.png")})}});
    return {AtbWriter::write(root), AtbWriter::write(root, true)};
}
} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A local context gives each input an empty start. Its flags are set before the call because
    // the decoder gets them through this argument.
    atelier::ArmatureLoadContext context;
    context.onWorker = true;
    context.autoLoadSpriteFiles = true;
    context.fileName = "fuzz.atb";
    // Passing the size keeps zero bytes inside the input, where a conversion from a C string would
    // stop at the first one.
    atelier::readBinaryData(std::string(reinterpret_cast<const char*>(data), size), context);
    return 0;
}
