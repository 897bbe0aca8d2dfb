// Text widget options from outside: any bytes checked as the loader checks
// an options table, then applied to a text widget. Seeds are tables of the
// test writer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSeeds.h"
#include "TextOptionsWriter.h"
#include "base/AutoreleasePool.h"
#include "editor-support/atelier/readers/TextReader.h"
#include "ui/Text.h"

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    TextOptions plain;
    TextOptions effects;
    effects.outline = true;
    effects.customSize = true;
    effects.localized = true;
    effects.areaWidth = 40;
    effects.node.size = atelier::PointStruct(50, 20);
    return {plain.write(), effects.write()};
}

} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    flatbuffers::Verifier verifier(data, size);
    atelier::TextReader* reader = atelier::TextReader::getInstance();
    if (verifier.VerifyBuffer<atelier::TextOptionsTable>(nullptr)) {
        const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(data);
        if (reader->verifyBinaryOptions(verifier, table)) {
            reader->createNodeFromBinaryOptions(table);
        }
    }
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
