// Bone options tables from outside: any bytes checked as the loader checks an
// options table, then turned into a bone and a skeleton. Seeds are tables of
// the reader's own XML writing.
#include <tinyxml2.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSeeds.h"
#include "base/AutoreleasePool.h"
#include "editor-support/atelier/readers/BoneNodeReader.h"
#include "editor-support/atelier/readers/SkeletonNodeReader.h"

namespace fw::test {

namespace {

std::vector<uint8_t> fromXml(const char* xml)
{
    tinyxml2::XMLDocument doc;
    doc.Parse(xml);
    flatbuffers::FlatBufferBuilder b;
    b.Finish(atelier::BoneNodeReader::getInstance()->buildOptionsFromXml(doc.RootElement(), &b));
    return std::vector<uint8_t>(b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize());
}

} // namespace

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    return {fromXml("<O/>"), fromXml(R"(<O Name="arm" Length="1e30"><BlendFunc Src="770" Dst="-1"/></O>)"),
            fromXml(R"(<O Length="-7.5" VisibleForFrame="False"><Position X="3" Y="4"/></O>)")};
}

} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    atelier::NodeReaderProtocol* readers[] = {atelier::BoneNodeReader::getInstance(),
                                              atelier::SkeletonNodeReader::getInstance()};
    for (atelier::NodeReaderProtocol* reader : readers) {
        flatbuffers::Verifier verifier(data, size);
        if (size < sizeof(flatbuffers::uoffset_t) || !verifier.VerifyOffset(0)) {
            break;
        }
        const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(data);
        if (reader->verifyBinaryOptions(verifier, table)) {
            reader->createNodeFromBinaryOptions(table);
        }
    }
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
