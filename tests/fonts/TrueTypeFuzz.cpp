// TrueType files from outside, as labels take them: the face is opened at a
// size, with an outline or a distance field as the first byte says, and a
// text of Latin and CJK characters is rendered into its atlas and kerned.
// The rest of the input is the font file.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "2d/text/FontAtlas.h"
#include "2d/text/FontFreeType.h"
#include "FontTestSupport.h"
#include "FuzzSeeds.h"
#include "FuzzSetting.h"

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    // A small installed face; the mode byte runs it plain, outlined, as a
    // distance field, and with its char maps relabelled GB2312.
    std::vector<unsigned char> font = readBytes("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    std::vector<std::vector<uint8_t>> seeds;
    if (font.empty()) {
        return seeds;
    }
    for (uint8_t mode : {0x10, 0x21, 0x50}) {
        std::vector<uint8_t> seed(1, mode);
        seed.insert(seed.end(), font.begin(), font.end());
        seeds.push_back(seed);
    }
    std::vector<unsigned char> gb = withCharMapsRelabelled(font, 3, 3);
    std::vector<uint8_t> seed(1, 0x10);
    seed.insert(seed.end(), gb.begin(), gb.end());
    seeds.push_back(seed);
    return seeds;
}

} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using fw::test::FontFuzzSetting;
    if (size < 2 || size > (8u << 20)) {
        return 0;
    }
    FontFuzzSetting& setting = FontFuzzSetting::get();
    if (setting.dir.empty()) {
        return 0;
    }
    // Mode: bits 0-1 an outline of 0-3, bits 2-5 the size, bit 6 a
    // distance field.
    const uint8_t mode = data[0];
    const int outline = mode & 0x03;
    const bool distanceField = (mode & 0x40) != 0;
    const float fontSize = 8.0f + static_cast<float>((mode >> 2) & 0x0F) * 4.0f;
    const std::string path = setting.path("font.ttf");
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data) + 1, static_cast<std::streamsize>(size - 1));

    fw::FontFreeType* font =
        fw::FontFreeType::create(path, fontSize, fw::GlyphSet::DYNAMIC, "", distanceField, outline);
    if (font) {
        fw::FontAtlas* atlas = font->makeFontAtlas(); // with a reference for us
        atlas->prepareLetters(u"Hg|WA\u00C5j, \u4E2D\u6587\u3002");
        atlas->prepareLetters(u"AVATAR");
        int count = 0;
        auto kerning = font->kerningForText(u"AVATAR", count);
        atlas->release();
    }
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    // Each input is its own file: no bytes are kept for the next.
    fw::FontFreeType::shutdownFreeType();
    return 0;
}
