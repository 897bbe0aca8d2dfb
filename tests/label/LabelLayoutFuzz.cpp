// Text and layout settings from scripts, as a label takes them: the first
// bytes pick the font (bitmap or TrueType), the box, overflow, wrapping,
// alignment, spacing, kerning and size; the rest is the text, UTF-8 or not.
// The label is laid out, its letters asked for, and laid out again after
// the box changes.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../fonts/FuzzSetting.h"
#include "2d/Sprite.h"
#include "2d/text/Label.h"
#include "FuzzSeeds.h"
#include "LabelTestSupport.h"

namespace {

using fw::test::FontFuzzSetting;

constexpr size_t kSettings = 8;

float signedUnit(uint8_t byte)
{
    return static_cast<float>(static_cast<int8_t>(byte));
}

} // namespace

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    auto add = [&](std::vector<uint8_t> settings, const std::string& text) {
        settings.insert(settings.end(), text.begin(), text.end());
        seeds.push_back(settings);
    };
    add({0, 60, 0, 2, 1, 0, 0, 20}, "abc def\nghij klmnop qrs");
    add({1, 40, 20, 2, 0, 5, 2, 16}, "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89 AV a\bb\rc");
    add({0, 30, 10, 1, 2, 0, 1, 10}, "abcdefghijklmnopqrstuvwxyz");
    add({1, 0, 0, 3, 1, 0, 0, 30}, "Hello, World!\n\n");
    return seeds;
}

} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kSettings || size > 4096) {
        return 0;
    }
    FontFuzzSetting& setting = FontFuzzSetting::get();
    if (setting.dir.empty()) {
        return 0;
    }
    static const bool fontWritten = [&] {
        fw::test::writeGridFont(setting.dir);
        return true;
    }();
    (void)fontWritten;

    const std::string text(reinterpret_cast<const char*>(data) + kSettings, size - kSettings);
    fw::Label* label = nullptr;
    if (data[0] % 2 == 0) {
        label = fw::Label::createWithBMFont(setting.path("grid.fnt"), text);
    } else {
        label = fw::Label::createWithTTF(text, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                         4.0f + static_cast<float>(data[7] % 40));
    }
    if (!label) {
        return 0;
    }
    label->setOverflow(static_cast<fw::LabelOverflow>(data[3] % 4));
    label->enableWrap(data[4] % 2 == 0);
    label->setAlignment(static_cast<fw::TextHAlignment>(data[4] % 3), static_cast<fw::TextVAlignment>(data[5] % 3));
    label->setDimensions(static_cast<float>(data[1]), static_cast<float>(data[2]));
    label->setLineSpacing(signedUnit(data[5]) / 8.0f);
    label->setAdditionalKerning(signedUnit(data[6]) / 16.0f);
    if (data[0] % 2 == 0) {
        label->setBMFontSize(static_cast<float>(data[7] % 48) + static_cast<float>(data[6] % 2) * 0.5f);
    }
    label->getContentSize();
    for (int i = 0; i < 6; ++i) {
        if (fw::Sprite* letter = label->getLetter(i * 3)) {
            letter->setPosition(1, 2);
        }
    }
    label->setDimensions(static_cast<float>(data[2]), static_cast<float>(data[1]));
    label->setString(text + "x");
    label->getStringNumLines();
    label->getContentSize();
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
