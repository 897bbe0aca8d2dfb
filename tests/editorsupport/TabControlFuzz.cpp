// Tab control options tables from outside: any bytes checked as the loader
// checks an options table (tab containers' trees included), then built into
// a tab control with its tabs. Seeds are tables of the reader's own XML
// writing.
#include <tinyxml2.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSeeds.h"
#include "base/AutoreleasePool.h"
#include "editor-support/atelier/loader/ATLoader.h"
#include "editor-support/atelier/readers/TabControlReader.h"

namespace fw::test {

namespace {

std::vector<uint8_t> fromXml(const char* xml)
{
    ATLoader::getInstance();
    tinyxml2::XMLDocument doc;
    doc.Parse(xml);
    flatbuffers::FlatBufferBuilder b;
    b.Finish(atelier::TabControlReader::getInstance()->buildOptionsFromXml(doc.RootElement(), &b));
    return std::vector<uint8_t>(b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize());
}

} // namespace

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    return {
        fromXml("<O/>"),
        fromXml(R"(<O HeaderPlace="LEFT" SelectedTabIndex="1"><Children>
                     <N ctype="TabItemObjectData"><Header TitleText="a" FontSize="9"><TextColor R="1"/></Header>
                       <Container Name="p"><Children><N ctype="ButtonObjectData" ButtonText="b"/></Children>
                       </Container></N>
                     <N ctype="TabItemObjectData"><Header/><Container/>
                       <Children><N ctype="TabControlObjectData"/></Children></N>
                   </Children></O>)"),
    };
}

} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fw::ATLoader::getInstance();
    atelier::TabControlReader* reader = atelier::TabControlReader::getInstance();
    flatbuffers::Verifier::Options limits;
    limits.max_tables = static_cast<flatbuffers::uoffset_t>(size / 2 + 64);
    flatbuffers::Verifier verifier(data, size, limits);
    if (size >= sizeof(flatbuffers::uoffset_t) && verifier.VerifyOffset(0)) {
        const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(data);
        if (reader->verifyBinaryOptions(verifier, table)) {
            reader->createNodeFromBinaryOptions(table);
        }
    }
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
