// Animation sections and language files from outside: any bytes through the
// timeline cache's binary build and the language loader. Seeds are whole
// animated layouts and language files of the test writers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSeeds.h"
#include "LanguageWriter.h"
#include "TimelineWriter.h"
#include "base/AutoreleasePool.h"
#include "editor-support/atelier/ActionTimeline/ActionTimelineCache.h"
#include "editor-support/atelier/localization/BinLocalizationManager.h"

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    ActionSpec spec;
    spec.duration = 60;
    spec.animations = {{"idle", 0, 30}, {"run", 31, 60}};
    spec.timelines = {
        {"Position", 1, {pointFrame(0, 1, 2), pointFrame(10, 3, 4)}},
        {"Scale",
         1,
         {scaleFrame(0, 1, 1,
                     [](flatbuffers::FlatBufferBuilder& b) {
                         std::vector<atelier::PointStruct> points{{0.1f, 0.2f}};
                         return atelier::CreateEasingTableDirect(b, 26, &points);
                     })}},
        {"Alpha", 2, {intFrame(0, 300, true)}},
        {"FileData", 2, {textureFrame(0, "a.png", "", 0), textureFrame(5, "f.png", "s.plist", 1)}},
        {"Mystery", 3, {emptyFrame()}},
    };
    return {writeAnimatedLayout(spec), writeAnimatedLayout(ActionSpec{}),
            writeLanguage({{"hello", "bonjour"}, {"", "x"}, {"hello", "salut"}})};
}

} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    atelier::timeline::ActionTimelineCache::buildActionFromBinary(data, size);
    atelier::BinLocalizationManager::getInstance()->loadLanguageData(data, size);
    atelier::BinLocalizationManager::getInstance()->localizedText("hello");
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
