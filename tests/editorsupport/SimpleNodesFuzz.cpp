// Binary layouts of the simple node kinds from outside: any bytes through the
// whole load. Seeds are layouts holding a plain node, a sprite, a particle
// system, a tile map and an audio entry, built from the editor's XML by the
// readers themselves.
#include <tinyxml2.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "base/AutoreleasePool.h"
#include "base/Data.h"
#include "editor-support/atelier/loader/ATLoader.h"
#include "editor-support/atelier/readers/ComAudioReader.h"
#include "editor-support/atelier/readers/GameMapReader.h"
#include "editor-support/atelier/readers/ParticleReader.h"
#include "editor-support/atelier/readers/SingleNodeReader.h"
#include "editor-support/atelier/readers/SpriteReader.h"

namespace fw::test {

// Each kind's XML goes through its own reader's buildOptionsFromXml, and the resulting nodes
// become the children of one plain root node. The function therefore returns a single seed, and
// that one layout carries options tables of all five readers.
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    struct Kind {
        const char* className;
        atelier::NodeReaderProtocol* reader;
        const char* xml;
    };
    const Kind kinds[] = {
        {"SingleNode", atelier::SingleNodeReader::getInstance(), R"(<O Name="n" Tag="2"><Position X="1" Y="2"/></O>)"},
        {"Sprite", atelier::SpriteReader::getInstance(),
         R"(<O FlipX="True"><CColor A="128" R="1"/><FileData Type="PlistSubImage" Path="f.png"/>)"
         R"(<BlendFunc Src="770"/></O>)"},
        {"Particle", atelier::ParticleReader::getInstance(), R"(<O><FileData Path="p.plist"/></O>)"},
        {"GameMap", atelier::GameMapReader::getInstance(), R"(<O><FileData Path="m.tmx"/></O>)"},
        {"SimpleAudio", atelier::ComAudioReader::getInstance(),
         R"(<O Name="a" Loop="True" Volume="0.5"><FileData Path="a.wav"/></O>)"},
    };
    flatbuffers::FlatBufferBuilder b;
    std::vector<flatbuffers::Offset<atelier::NodeTreeTable>> children;
    // Passing a pointer to this empty list stores an empty children vector in the node; a null
    // pointer would leave the field out of the table.
    std::vector<flatbuffers::Offset<atelier::NodeTreeTable>> none;
    // All nodes share the builder `b`, because an offset has meaning only inside the buffer it was
    // written to. Children are completed before the root, since FlatBuffers cannot start one table
    // while another is open.
    for (const Kind& kind : kinds) {
        tinyxml2::XMLDocument doc;
        doc.Parse(kind.xml);
        auto options = kind.reader->buildOptionsFromXml(doc.RootElement(), &b);
        // Only the offset's static type changes here. The wrapper has one field type for every
        // kind, and the class name stored in the node tells them apart.
        auto wrapper = atelier::CreateOptionsWrapperTable(b, flatbuffers::Offset<atelier::OptionsDataTable>(options.o));
        children.push_back(atelier::CreateNodeTreeTableDirect(b, kind.className, &none, wrapper, ""));
    }
    tinyxml2::XMLDocument rootXml;
    rootXml.Parse(R"(<O Name="root"/>)");
    auto rootOptions = atelier::SingleNodeReader::getInstance()->buildOptionsFromXml(rootXml.RootElement(), &b);
    auto rootWrapper =
        atelier::CreateOptionsWrapperTable(b, flatbuffers::Offset<atelier::OptionsDataTable>(rootOptions.o));
    auto tree = atelier::CreateNodeTreeTableDirect(b, "SingleNode", &children, rootWrapper, "");
    std::vector<flatbuffers::Offset<flatbuffers::String>> sheets;
    std::vector<flatbuffers::Offset<atelier::AnimationInfoTable>> animations;
    b.Finish(atelier::CreateLayoutRootTableDirect(b, "2.3.2.3", &sheets, &sheets, tree, 0, &animations));
    // The bytes are copied out because the builder frees its buffer when it goes out of scope.
    return {std::vector<uint8_t>(b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize())};
}

} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fw::Data bytes;
    bytes.copy(data, static_cast<ssize_t>(size));
    // The returned node is ignored: refused and accepted inputs both count as normal runs. The
    // callback has nothing to do here.
    fw::ATLoader::createNodeFromData(bytes, [](fw::Ref*) {});
    // Releases what this input left in the autorelease pool, so that objects do not pile up from
    // one run to the next.
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
