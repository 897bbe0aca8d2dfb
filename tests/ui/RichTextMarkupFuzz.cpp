// Rich text markup from scripts and game data, as a rich text reads it: the
// first bytes pick the wrap mode, the row width and the alignment; the rest
// is the markup. What reads is laid out, then laid out again at another
// width.
#include <cstdint>
#include <string>
#include <vector>

#include "../fonts/FuzzSetting.h"
#include "FuzzSeeds.h"
#include "base/AutoreleasePool.h"
#include "ui/richtext/RichText.h"

namespace {

constexpr size_t kSettings = 3;
// Every cut of a run measures it again, so the text is kept to what one
// screen of rich text holds.
constexpr size_t kMaxMarkup = 1024;

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

} // namespace

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    auto add = [&](std::vector<uint8_t> settings, const std::string& markup) {
        settings.insert(settings.end(), markup.begin(), markup.end());
        seeds.push_back(settings);
    };
    add({0, 120, 1}, "plain words that wrap at the row's end");
    add({1, 40, 2}, "<b>bold <i>and italic</i></b><br/><br/><u>under</u> <del>struck</del>");
    add({0, 200, 0}, "<font size=\"20\" color=\"#0f8\"><small>small</small><big>big</big></font>"
                     "<a href=\"https://e.x/\">a link <img src=\"none.png\" width=\"10\"/></a>");
    add({1, 8, 1}, "<outline color=\"#ff0000\" size=\"2\"><shadow offsetWidth=\"1\" offsetHeight=\"-1\">"
                   "<glow color=\"#00ff00\">&lt;e&gt;&#65;&amp;</glow></shadow></outline>"
                   "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89");
    add({0, 60, 4},
        "<font face=\"Liberation Sans\" size=\"30\">a system <b>font</b></font><font size=\"1e9\">x</font>");
    return seeds;
}

} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kSettings || size > kSettings + kMaxMarkup) {
        return 0;
    }
    fw::test::FontFuzzSetting& setting = fw::test::FontFuzzSetting::get();
    (void)setting;
    using fw::ui::RichText;
    const std::string markup(reinterpret_cast<const char*>(data) + kSettings, size - kSettings);
    fw::ValueMap defaults{{RichText::KEY_FONT_FACE, fw::Value(kFont)},
                          {RichText::KEY_WRAP_MODE, fw::Value(static_cast<int>(data[0] % 2))}};
    if (RichText* richText = RichText::createWithXML(markup, defaults, [](const std::string&) {})) {
        richText->setAlignment(static_cast<RichText::HorizontalAlignment>(data[2] % 3),
                               static_cast<RichText::VerticalAlignment>(data[2] / 3 % 3));
        richText->formatText();
        richText->setMaxLineWidth(static_cast<float>(data[1]));
        richText->formatText();
        richText->setMaxLineWidth(static_cast<float>(data[1]) / 4.0f + 1.0f);
        richText->formatText();
    }
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
