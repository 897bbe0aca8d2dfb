// Character-map property lists from outside (the hot-update folder), as the
// character-map label reads them: whatever item sizes and first character a
// list gives, the label is made, takes texts, is tinted and faded, and is
// drawn. The first byte picks the text's length; the rest is the list.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "2d/LabelAtlas.h"
#include "2d/core/Director.h"
#include "FuzzSeeds.h"
#include "HeadlessGL.h"
#include "HeadlessGLView.h"
#include "base/AutoreleasePool.h"
#include "platform/Image.h"
#include "renderer/Renderer.h"

namespace {

// A headless GL context with a view on the director, made once (without one
// the labels are still made and visited, not drawn), and a folder holding
// the map's image.
struct Setting {
    fw::test::HeadlessGL gl;
    std::string dir;

    Setting()
    {
        if (gl.open(64, 64)) {
            auto* view = new fw::test::HeadlessGLView();
            view->setFrameSize(64, 64);
            fw::Director::getInstance()->setOpenGLView(view);
            view->release();
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "fwlabelatlasfuzz.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        dir = pattern;
        std::vector<unsigned char> rgba(40 * 16 * 4, 255);
        auto* image = new fw::Image();
        if (image->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), 40, 16, 8, true)) {
            image->saveToFile(dir + "/digits.png", false);
        }
        image->release();
    }
    ~Setting()
    {
        if (!dir.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        }
    }
};

std::string plist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>";
}

std::string entry(const char* key, const std::string& value, const char* type)
{
    return std::string("<key>") + key + "</key><" + type + ">" + value + "</" + type + ">";
}

} // namespace

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    auto map = [](const std::string& w, const std::string& h, const std::string& first) {
        return plist(entry("textureFilename", "digits.png", "string") + entry("itemWidth", w, "integer") +
                     entry("itemHeight", h, "integer") + entry("firstChar", first, "integer"));
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& list : {map("4", "16", "48"), map("0", "16", "48"), map("-8", "-1", "300"),
                                    map("2147483647", "1", "-5"), plist(entry("textureFilename", "", "string"))}) {
        std::string seed = "\x06" + list;
        seeds.emplace_back(seed.begin(), seed.end());
    }
    return seeds;
}

} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16)) {
        return 0;
    }
    static Setting setting;
    if (setting.dir.empty()) {
        return 0;
    }
    const std::string file = setting.dir + "/digits.plist";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data) + 1, static_cast<std::streamsize>(size - 1));

    // Every byte value once, then the digits, cut to the chosen length.
    std::string text;
    for (int c = 0; c < 256; ++c) {
        text.push_back(static_cast<char>(c));
    }
    text = text.substr(0, data[0]) + "0123456789";

    fw::LabelAtlas* label = fw::LabelAtlas::create("12", file);
    if (label) {
        label->setString(text);
        label->setOpacity(100);
        label->setColor(fw::Color3B(10, 200, 30));
        label->setString("7");
        fw::Renderer* renderer = fw::Director::getInstance()->getRenderer();
        label->visit(renderer, fw::Mat4::IDENTITY, 0);
        renderer->render();
    }
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
