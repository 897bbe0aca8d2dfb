// Fuzz target: any bytes as the text of a label drawn by the device's text
// renderer, with the leading bytes choosing the style. What comes back is
// either nothing (outputs untouched) or a whole premultiplied bitmap.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "platform/Device.h"
#include "platform/FontDefinition.h"

namespace {
// Turns six leading bytes into a font style and one further renderer argument, and the bytes after
// them into label text, then asks the device for a bitmap once. The seeds use the same layout, so
// this size, the seed headers and the reads of data[0] to data[5] have to change together. A
// result that breaks the contract ends in abort(), which the fuzzer reports as a crash.
constexpr size_t kHeader = 6;
}

namespace fw::test {
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    const std::vector<std::string> texts = {
        "Hello world",
        "two\nlines\r\nthree",
        "\xE4\xB8\xAD\xE6\x96\x87 mixed \xE2\x98\x83",
        "a very long word: Pneumonoultramicroscopicsilicovolcanoconiosis",
        "\t tabs\tand  spaces ",
    };
    const std::vector<std::vector<uint8_t>> headers = {
        {11, 0, 0, 0x11, 0x02, 0},
        {23, 40, 20, 0x33, 0x05, 32},
        {40, 30, 30, 0x22, 0x06, 64},
        {5, 200, 1, 0x12, 0x01, 8},
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (size_t i = 0; i < texts.size(); ++i) {
        // Headers are reused in turn: the fifth text has index 4, and 4 % 4 = 0 gives it the first
        // header again.
        std::vector<uint8_t> seed = headers[i % headers.size()];
        seed.insert(seed.end(), texts[i].begin(), texts[i].end());
        seeds.push_back(seed);
    }
    return seeds;
}
} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Guards the header reads, and keeps the unsigned size - kHeader below from wrapping round to
    // a huge length.
    if (size < kHeader) {
        return 0;
    }
    static const char* const names[] = {"DejaVu Sans", "", "No Such Font", "DejaVuSerif"};
    fw::FontDefinition def;
    // Byte 5 sets three things at once. A value of 32 picks names[0], a stroke size of 2.0 and an
    // alpha of 160.
    def._fontName = names[data[5] % 4];
    def._fontSize = data[0] % 64 + 1;
    def._dimensions = fw::Size(data[1] * 2.0f, data[2] * 1.0f);
    // The overflow mode and the flags share this byte: 0x05 gives mode 5 % 3 = 2 with wrapping on
    // and no stroke.
    def._overflow = data[4] % 3;
    def._enableWrap = (data[4] & 0x04) != 0;
    def._stroke._strokeEnabled = (data[4] & 0x08) != 0;
    def._stroke._strokeSize = data[5] / 16.0f;
    def._fontAlpha = static_cast<uint8_t>(data[5] | 0x80);
    const std::string text(reinterpret_cast<const char*>(data + kHeader), size - kHeader);

    // Two different impossible values, so a refusal that wrote to either output, or swapped them,
    // is noticed.
    int width = -1;
    int height = -2;
    bool premultiplied = false;
    fw::Data bitmap = fw::Device::getTextureDataForText(text.c_str(), def, data[3], width, height, premultiplied);
    if (bitmap.isNull()) {
        if (width != -1 || height != -2 || premultiplied) {
            std::abort();
        }
        return 0;
    }
    if (width <= 0 || height <= 0 || !premultiplied || bitmap.getSize() != static_cast<ssize_t>(width) * height * 4) {
        std::abort();
    }
    const unsigned char* p = bitmap.getBytes();
    for (ssize_t i = 0; i < bitmap.getSize(); i += 4) {
        // With premultiplied alpha no colour channel can exceed its pixel's alpha, the fourth
        // byte.
        if (p[i] > p[i + 3] || p[i + 1] > p[i + 3] || p[i + 2] > p[i + 3]) {
            std::abort();
        }
    }
    return 0;
}
