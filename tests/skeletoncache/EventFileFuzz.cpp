// Any bytes either load into skeleton data or are refused; nothing is read
// past the end and nothing leaks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "EventFileWriter.h"
#include "FuzzSeeds.h"
#include "SinewExtention.h"
#include "SkeletonBuilder.h"
#include "editor-support/sinew/Animation.h"

// Loads each input as an event file into a fresh skeleton with two one-second animations, then
// clears the events again; fuzzSeeds supplies one well-formed file to start from.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    sinew::test::SkeletonBuilder skeleton;
    for (const char* name : {"walk", "run"}) {
        sinew::snAnimation* animation = sinew::snAnimation_create(name, 0);
        animation->duration = 1;
        sinew::test::append(skeleton.data->animations, skeleton.data->animationsCount, animation);
    }
    sinew::snSkeletonData_loadEventsFromBuffer(skeleton.data, data, size, "fuzz");
    sinew::snSkeletonData_clearEvents(skeleton.data);
    return 0;
}

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    sinew::test::EventFileWriter w;
    w.definition("step").definition("hit");
    uint16_t text = w.string("left");
    // The skeleton above has no jump, so reading this seed stops there: walk gets its two keys,
    // and run is not reached although it exists.
    w.animation("walk", {{0, 0.5f, 1, 2, text}, {1, 1.5f}}).animation("jump", {{1, 0}}).animation("run", {{0, 0}});
    return {w.bytes()};
}

} // namespace fw::test
