// Binary layouts from outside: any bytes through the whole load, with the test
// readers registered so options tables of several classes are walked. Seeds
// are whole layouts of the test writer: pages, lists, handlers and nested
// entries.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSeeds.h"
#include "LayoutTestReaders.h"
#include "LayoutWriter.h"
#include "base/AutoreleasePool.h"
#include "editor-support/atelier/loader/ATLoader.h"

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    using Entry = LayoutEntry;
    Entry nested = Entry::named("ProjectNode", "entry");
    nested.nestedFile = "absent.atb";
    Entry custom = Entry::named("Layout", "custom");
    custom.customClassName = "Handler";
    Entry root = Entry::named(
        "Node", "root",
        {Entry::named("PageView", "pages", {Entry::named("Layout", "p1"), Entry::named("Node", "plain")}),
         Entry::named("ListView", "list", {Entry::named("Button", "b").callback("Click", "go")}), nested, custom,
         Entry::named("Mystery", "gone", {Entry::named("Node", "lost")}), Entry::named("SimpleAudio", "audio")});
    root.children.back().withOptions = false;
    Entry bare = Entry::named("Node", "bare");
    bare.withLayoutComponent = false;
    return {writeLayout(root, {"sheet.plist"}), writeLayout(bare), writeLayout(nullptr)};
}

} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fw::Data bytes;
    bytes.copy(data, static_cast<ssize_t>(size));
    fw::ATLoader::createNodeFromData(bytes, [](fw::Ref*) {});
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
