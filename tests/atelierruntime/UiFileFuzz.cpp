// Older UI files from outside: any bytes as a JSON UI document through both
// property readers, and as an editor binary JSON UI file through the newer
// one. Seeds are UI files of both forms with nested widget trees.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "AtbWriter.h"
#include "FuzzSeeds.h"
#include "base/AutoreleasePool.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/readers/GUIReader.h"
#include "editor-support/atelier/readers/WidgetPropertiesReader0250.h"
#include "editor-support/atelier/readers/WidgetPropertiesReader0300.h"
#include "editor-support/atelier/uiactions/ActionManagerEx.h"

namespace fw::test {

// Gives two JSON texts and one binary tree written in two ways, so that mutation starts from input
// each reader accepts.
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    // Mixes widgets with and without "options", a JSON text nested in a string, and a texture
    // list, to reach many branches from one seed.
    const std::string json =
        R"({"version":"1.6.0.0","designWidth":80,"designHeight":60,"textures":["none.plist"],)"
        R"("widgetTree":{"classname":"Panel","options":{"width":10,"anchorPointX":0.5},"children":[)"
        R"({"classname":"Button","options":{"x":3,"positionType":1,"customProperty":"{}"}},)"
        R"({"classname":"PageView","children":[{"classname":"Layout"}]},)"
        R"({"classname":"TextButton","options":{"text":"Go","normal":"a.png","useMergedTexture":true}}]},)"
        R"("animation":{"actionlist":[{"name":"a","actionnodelist":[]}]}})";
    // Holds values at the edge of their use: a colour of 300, beyond a byte, and a fractional
    // direction of 2.7.
    const std::string old = R"({"widgetTree":{"classname":"Panel","options":{"width":10,"colorR":300},"children":[)"
                            R"({"classname":"ScrollView","options":{"direction":2.7,"innerWidth":40}},)"
                            R"({"classname":"Label","options":{"text":"Hi","areaWidth":5,"areaHeight":6}}]}})";
    using V = AtbValue;
    V child = V::object({{"classname", V::str("Button")}, {"options", V::object({{"x", V::num(4)}}, "opt")}}, "widget");
    // The second child is a string where a widget object is expected.
    V tree = V::object({{"classname", V::str("Panel")}, {"children", V::array({child, V::str("x")})}}, "widget");
    V file = V::object({{"version", V::str("1.6.0.0")},
                        {"designWidth", V::num(80)},
                        {"textures", V::array({V::str("none.plist")})},
                        {"widgetTree", tree}},
                       "file");
    return {std::vector<uint8_t>(json.begin(), json.end()), std::vector<uint8_t>(old.begin(), old.end()),
            AtbWriter::write(file), AtbWriter::write(file, true)};
}

} // namespace fw::test

// Each input takes both routes independently. The bytes carry no terminating zero, so the size
// goes along with the pointer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        rapidjson::Document document;
        // Iterative parsing keeps deeply nested input from using up the stack, as recursive
        // parsing could.
        document.Parse<rapidjson::kParseIterativeFlag>(reinterpret_cast<const char*>(data), size);
        if (!document.HasParseError()) {
            atelier::WidgetPropertiesReader0300 newer;
            newer.loadJsonLayout(document, "ui/", "ui/fuzz.json");
            atelier::WidgetPropertiesReader0250 older;
            older.loadJsonLayout(document, "ui/", "ui/fuzz.json");
        }
    }
    atelier::AtelierLoader loader;
    // Bytes the loader refuses never reach the reader.
    if (loader.readAtelierBinBuff(data, size)) {
        atelier::WidgetPropertiesReader0300 reader;
        reader.loadBinaryLayout(&loader, loader.getRootNode(), "ui/fuzz.atb");
    }
    // Drops the shared reader and animation registry so that one input cannot influence the next.
    // Clearing the pool then frees autoreleased objects, which would otherwise pile up over a long
    // run.
    atelier::GUIReader::destroyInstance();
    atelier::ActionManagerEx::destroyInstance();
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
