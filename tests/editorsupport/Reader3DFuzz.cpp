// 3D options tables from outside: any bytes checked as the loader checks an
// options table, then turned into a node by every 3D reader that accepts
// them. Seeds are the readers' own tables written from the editor's XML.
#include <tinyxml2.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSeeds.h"
#include "base/AutoreleasePool.h"
#include "editor-support/atelier/readers/GameNode3DReader.h"
#include "editor-support/atelier/readers/Light3DReader.h"
#include "editor-support/atelier/readers/Node3DReader.h"
#include "editor-support/atelier/readers/Particle3DReader.h"
#include "editor-support/atelier/readers/Sprite3DReader.h"
#include "editor-support/atelier/readers/UserCameraReader.h"

namespace fw::test {

namespace {

// Runs arbitrary bytes through the six 3D readers and supplies valid tables to start from. This
// helper turns one XML object into a finished buffer whose root is the bare options table, and
// fuzzSeeds calls it once for each reader. The entry point below reads its input in that same
// form, tries the readers one after another, and lets a reader create a node only from a table it
// has verified itself.
std::vector<uint8_t> fromXml(atelier::NodeReaderProtocol* reader, const char* xml)
{
    tinyxml2::XMLDocument doc;
    doc.Parse(xml);
    flatbuffers::FlatBufferBuilder b;
    b.Finish(reader->buildOptionsFromXml(doc.RootElement(), &b));
    return std::vector<uint8_t>(b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize());
}

} // namespace

// A seed keeps to the form the entry point expects: no layout or wrapper around the options table.
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    return {fromXml(atelier::Node3DReader::getInstance(),
                    R"(<O Name="n" CameraFlagMode="2" Alpha="9"><Position3D X="1" Y="2" Z="3"/>
                       <Rotation3D Y="90"/><Scale3D X="1" Y="1" Z="1"/><CColor R="3"/></O>)"),
            fromXml(atelier::Sprite3DReader::getInstance(),
                    R"(<O RunAction3D="True" IsFlipped="True" LightFlag="LIGHT4">
                       <FileData Path="m.obj" Type="Normal"/></O>)"),
            fromXml(atelier::Particle3DReader::getInstance(), R"(<O><FileData Path="fx.pu" Type="Default"/></O>)"),
            fromXml(atelier::Light3DReader::getInstance(),
                    R"(<O Type="SPOT" Flag="LIGHT1" Intensity="2" Range="9" OuterAngle="60" Enable="True"/>)"),
            fromXml(atelier::UserCameraReader::getInstance(),
                    R"(<O Fov="50" UserCameraFlagMode="USER2" SkyBoxEnabled="True"><ClipPlane X="1" Y="50"/>
                       <LeftImage Path="l.png"/><BackImage Path="b.png" Type="Sheet" Plist="s.plist"/></O>)"),
            fromXml(atelier::GameNode3DReader::getInstance(),
                    R"(<O Name="w" SkyBoxEnabled="True" UserData="u"><UpImage Path="u.png"/></O>)")};
}

} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    atelier::NodeReaderProtocol* readers[] = {
        atelier::Node3DReader::getInstance(),     atelier::Sprite3DReader::getInstance(),
        atelier::Particle3DReader::getInstance(), atelier::Light3DReader::getInstance(),
        atelier::UserCameraReader::getInstance(), atelier::GameNode3DReader::getInstance()};
    for (atelier::NodeReaderProtocol* reader : readers) {
        // A verifier counts the tables and depth it has visited, so each reader gets a new one and
        // starts with the full limits.
        flatbuffers::Verifier verifier(data, size);
        // The size is tested first, so that the root offset itself can be read. The result depends
        // only on the input, so a failure ends the loop for the remaining readers too.
        if (size < sizeof(flatbuffers::uoffset_t) || !verifier.VerifyOffset(0)) {
            break;
        }
        const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(data);
        if (reader->verifyBinaryOptions(verifier, table)) {
            reader->createNodeFromBinaryOptions(table);
        }
    }
    // Releases what this input left in the autorelease pool, so that objects do not pile up from
    // one input to the next.
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
