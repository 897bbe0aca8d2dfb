// Feeds arbitrary bytes to the SceneBuilder reader as a document.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzSeeds.h"
#include "SbiWriter.h"
#include "base/AutoreleasePool.h"
#include "base/Data.h"
#include "editor-support/scenebuilder/NodeLoader.h"
#include "editor-support/scenebuilder/NodeLoaderLibrary.h"
#include "editor-support/scenebuilder/SBReader.h"

namespace fw::test {

// Gives the fuzzer two valid documents to mutate, so that its inputs get past the header and reach
// the code for sequences, keyframes, properties, extras and children. Auto-play is 0, the id of
// the one sequence, so a successful read also starts the animation.
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    SbiDocument doc;
    doc.sequences = {{2.0f, "intro", 0, -1, {{0.5f, "onTap", 1}}, {{1.0f, "boom.wav", 1.0f, 0.0f, 0.8f}}}};
    doc.autoPlay = 0;
    doc.root.properties = {{1, "contentSize", sbiFloats({100.0f, 50.0f}, {0})}};
    doc.root.extras = {{7, "speed", sbiFloats({2.5f})}};
    SbiNode child;
    child.assignKind = 2;
    child.assignName = "button";
    child.animated = {
        {0,
         {{"position", 0, {{0.0f, 2, 0.3f, sbiFloats({1.0f, 2.0f})}}}, {"color", 13, {{0.5f, 1, 0.0f, [](SbiBody& b) {
                                                                                           b.byte(1);
                                                                                           b.byte(2);
                                                                                           b.byte(3);
                                                                                       }}}}}}};
    child.properties = {{0, "position", sbiFloats({10.0f, 20.0f}, {2})},
                        {4, "scale", sbiFloats({1.5f, 0.25f}, {1})},
                        {6, "tag", sbiSint(-3)},
                        {24, "label", sbiStrings({"hello"})},
                        {21, "block", sbiStringUint("onTap", 2)}};
    doc.root.children = {child, child};
    std::vector<std::vector<uint8_t>> seeds{writeSbi(doc)};
    // The second seed differs from the first in this flag alone, which leads the reader into its
    // script-controlled handling.
    doc.scriptControlled = true;
    seeds.push_back(writeSbi(doc));
    return seeds;
}

} // namespace fw::test

// Builds a library and a reader for each input and frees them before returning, so one input
// cannot influence the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    auto* library = scenebuilder::NodeLoaderLibrary::create();
    library->registerLoader("Node", new scenebuilder::NodeLoader());
    // Drops the reference that new gave the loader, leaving the library as its owner.
    library->findLoader("Node")->release();
    auto* reader = new scenebuilder::SBReader(library);
    auto data = std::make_shared<fw::Data>();
    // The input buffer belongs to the fuzzer, so the reader works on a copy.
    data->copy(bytes, static_cast<ssize_t>(size));
    reader->loadData(data, nullptr, fw::Size(100.0f, 50.0f));
    reader->release();
    // Comes after the reader's release, so that autoreleased objects of this run go now instead of
    // piling up across inputs.
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
