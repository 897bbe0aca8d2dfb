// Editor XML layouts from outside: any text through the conversion and the
// load of its buffer, and through the simulator's load of tree and timeline. Seeds are small
// layouts of the kinds the tests write.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "base/AutoreleasePool.h"
#include "base/Data.h"
#include "editor-support/atelier/ActionTimeline/ActionTimelineCache.h"
#include "editor-support/atelier/loader/ATLoader.h"
#include "editor-support/atelier/loader/LayoutXmlConverter.h"

namespace fw::test {

// Builds one seed per fragment by wrapping it in the same head and tail, so the text is a complete
// GameFile document. The three fragments cover an animation with its list, a node tree with nested
// children, and a clipping panel that holds a text.
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    const std::string head = R"(<GameFile><PropertyGroup Version="3.10.0.0"/><Content ctype="P"><Content>)";
    const std::string tail = "</Content></Content></GameFile>";
    // Neighbouring raw literals join into one string, so only the commas between fragments
    // separate entries. A comma added inside a fragment would split it into two broken layouts.
    const char* const contents[] = {
        R"(<Animation Duration="20" Speed="1.0"><Timeline ActionTag="1" Property="Position">)"
        R"(<PointFrame FrameIndex="0" X="1"><EasingData Type="2"><Points><PointF X="1"/></Points></EasingData>)"
        R"(</PointFrame></Timeline><Timeline ActionTag="1" Property="FileData"><TextureFrame>)"
        R"(<TextureFile Path="a.png" Type="PlistSubImage" Plist="s.plist"/></TextureFrame></Timeline>)"
        R"(<Timeline ActionTag="1" Property="BlendFunc"><BlendFuncFrame Src="770"/></Timeline></Animation>)"
        R"(<AnimationList><AnimationInfo Name="a" StartIndex="0" EndIndex="20"/></AnimationList>)",
        R"(<ObjectData Name="root" ctype="GameLayerObjectData"><Children>)"
        R"(<AbstractNodeData Name="s" ActionTag="1" ctype="SpriteObjectData"><Position X="3" Y="4"/>)"
        R"(<FileData Type="Normal" Path="none.png"/></AbstractNodeData>)"
        R"(<AbstractNodeData Name="n"><Children><AbstractNodeData ctype="SingleNodeObjectData"/></Children>)"
        R"(</AbstractNodeData><AbstractNodeData ctype="ProjectNodeObjectData"><FileData Path="x.csd"/>)"
        R"(</AbstractNodeData></Children></ObjectData>)",
        (R"(<ObjectData ctype="PanelObjectData" ClipAble="True"><Children>)"
         R"(<AbstractNodeData ctype="TextObjectData" LabelText="hi"/></Children></ObjectData>)"),
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (const char* content : contents) {
        const std::string text = head + content + tail;
        seeds.emplace_back(text.begin(), text.end());
    }
    return seeds;
}

} // namespace fw::test

namespace {

// One file of this process's own folder, rewritten for every input.
const std::string& inputFile()
{
    // The static runs the lambda on the first call only, so the process makes a single folder and
    // later inputs reuse its path.
    static const std::string path = [] {
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array. If it returns null, the file goes to the working directory.
        char pattern[] = "/tmp/fw_xml_layout_fuzz_XXXXXX";
        const char* folder = mkdtemp(pattern);
        return std::string(folder ? folder : ".") + "/input.csd";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = inputFile();
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        // An empty input may come with a null pointer, so the write is skipped. Opening with "wb"
        // has already emptied the file, so nothing of the previous input stays.
        if (size > 0) {
            std::fwrite(data, 1, size, out);
        }
        // Closing flushes the bytes; the loaders below open the file by its path and would
        // otherwise see a partial layout.
        std::fclose(out);
    }
    atelier::LayoutXmlConverter* converter = atelier::LayoutXmlConverter::getInstance();
    // The flag follows from the input itself, so a replayed input takes the same route: 10 bytes
    // set it, 11 clear it. The converter is shared between inputs, so the flag must be set again
    // for each.
    converter->forSimulator = (size % 2) == 0;
    if (flatbuffers::FlatBufferBuilder* b = converter->convertXmlLayoutInMemory(path)) {
        fw::Data bytes;
        // GetBufferPointer points into the builder's own memory, so the bytes have to be taken out
        // before releaseBuilder.
        bytes.copy(b->GetBufferPointer(), static_cast<ssize_t>(b->GetSize()));
        converter->releaseBuilder();
        fw::ATLoader::createNodeFromData(bytes, [](fw::Ref*) {});
    }
    // The simulator loads read the file again by path and run even when the conversion above gave
    // no builder.
    fw::ATLoader::getInstance()->createNodeWithFlatBuffersForSimulator(path);
    atelier::timeline::ActionTimelineCache::getInstance()->createActionWithFlatBuffersForSimulator(path);
    // No frame loop runs here to empty the autorelease pool, so clearing it per input keeps
    // objects from piling up over a long run.
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
