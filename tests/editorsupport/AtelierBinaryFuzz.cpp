// Editor binary JSON files from outside: any bytes through the container's
// load, a walk of the whole tree, and the options read of the widget reader
// and the text widget readers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "AtelierWriter.h"
#include "FuzzSeeds.h"
#include "base/AutoreleasePool.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/readers/TextAtlasReader.h"
#include "editor-support/atelier/readers/TextBMFontReader.h"
#include "editor-support/atelier/readers/TextFieldReader.h"
#include "editor-support/atelier/readers/WidgetReader.h"
#include "ui/Widget.h"
#include "ui/widgets/TextBMFont.h"
#include "ui/widgets/TextField.h"

namespace fw::test {

// Gives one widget tree in both plain and deflated form, so that mutation starts from each of the
// two body kinds, and one tree with the members of the text widgets.
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    BinValue widget = BinValue::object(
        "", {BinValue::text("name", "w"), BinValue::number("width", "40"), BinValue::number("touchAble", "1"),
             BinValue{2, "visible", "1", {}}, BinValue::text("nothing", "null"),
             BinValue{4, "list", "", {BinValue::number("", "1"), BinValue::object("", {BinValue::text("k", "v")})}},
             BinValue::object("layoutParameter", {BinValue::number("type", "1"), BinValue::number("gravity", "2")})});
    const BinValue resource{
        3,
        "charMapFileData",
        "digits.png",
        {BinValue::text("path", "digits.png"), BinValue::text("plistFile", ""), BinValue::number("resourceType", "0")}};
    // A copy of the resource under a second key; the original keeps "charMapFileData", so one tree
    // holds a file reference under each name.
    BinValue fileName = resource;
    fileName.key = "fileNameData";
    // Members for several text widgets share one object, because the target passes the same root
    // to each reader in turn.
    const BinValue texts =
        BinValue::object("", {BinValue::text("stringValue", "12"), resource, BinValue::number("itemWidth", "24.9"),
                              fileName, BinValue::text("text", "t"), BinValue::number("touchSizeHeight", "3"),
                              BinValue::number("maxLengthEnable", "1"), BinValue::text("passwordStyleText", "#")});
    return {writeAtelierBinary(widget), writeAtelierBinary(widget, true), writeAtelierBinary(texts)};
}

} // namespace fw::test

namespace {

// The values are thrown away; the reads themselves are the point. A node at depth 80 is still
// read, but its children are not, which bounds the recursion on deeply nested input.
void walk(atelier::AtelierLoader* loader, atelier::stExpAtelierNode* node, int depth)
{
    node->getType(loader);
    node->getName(loader);
    node->getValue(loader);
    // The children lie side by side in one array, so the child count alone limits the index.
    atelier::stExpAtelierNode* children = node->getChildArray(loader);
    for (int i = 0; i < node->getChildNum() && depth < 80; ++i) {
        walk(loader, &children[i], depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A fresh loader for each input, since one that already holds a tree keeps it and would ignore
    // later bytes.
    atelier::AtelierLoader loader;
    // Nodes are touched only after the load has accepted the bytes; a refused input leaves no root
    // to walk.
    if (loader.readAtelierBinBuff(data, size)) {
        walk(&loader, loader.getRootNode(), 0);
        fw::ui::Widget* widget = fw::ui::Widget::create();
        atelier::WidgetReader::getInstance()->readPropertiesFromAtelierBinary(widget, &loader, loader.getRootNode());
        atelier::TextAtlasReader::getInstance()->readPropertiesFromAtelierBinary(fw::ui::TextAtlas::create(), &loader,
                                                                                 loader.getRootNode());
        atelier::TextBMFontReader::getInstance()->readPropertiesFromAtelierBinary(fw::ui::TextBMFont::create(), &loader,
                                                                                  loader.getRootNode());
        atelier::TextFieldReader::getInstance()->readPropertiesFromAtelierBinary(fw::ui::TextField::create(), &loader,
                                                                                 loader.getRootNode());
    }
    // The widgets made above belong to the current pool. Clearing it after each input, accepted or
    // not, keeps them from piling up over a long run.
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
