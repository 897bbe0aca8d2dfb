// Fuzz target: the nine-patch scans over an arbitrary RGBA image with an
// arbitrary frame (inside, across or far outside the image, NaN included) and
// rotation. Layout: width, height, flags, four frame bytes, then pixels.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "FuzzSeeds.h"
#include "NinePatchPicture.h"
#include "renderer/NinePatchImageParser.h"

namespace {

constexpr size_t kHeader = 7;

// A frame value: mostly small (-16 … 47, fractions included), sometimes one
// of the values that break careless arithmetic.
float frameValue(uint8_t byte, bool special)
{
    if (special) {
        switch (byte % 4) {
        case 0:
            return std::numeric_limits<float>::quiet_NaN();
        case 1:
            return 3.0e9f;
        case 2:
            return -3.0e9f;
        default:
            return std::numeric_limits<float>::infinity();
        }
    }
    return static_cast<float>(byte) / 4.0f - 16.0f;
}

} // namespace

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    auto seed = [](int w, int h, uint8_t flags, const uint8_t frame[4], NinePatchPicture& p) {
        std::vector<uint8_t> bytes = {
            static_cast<uint8_t>(w - 1), static_cast<uint8_t>(h - 1), flags, frame[0], frame[1], frame[2], frame[3]};
        bytes.insert(bytes.end(), p.rgba().begin(), p.rgba().end());
        return bytes;
    };
    // Frame bytes encode value * 4 + 64.
    const uint8_t whole[4] = {64, 64, 104, 104};
    NinePatchPicture plain(10, 10);
    plain.markTop(3, 7);
    plain.markLeft(2, 9);
    NinePatchPicture edges(10, 10);
    edges.markTop(4, 10);
    edges.markLeft(3, 10);
    const uint8_t rotatedFrame[4] = {72, 72, 88, 104};
    NinePatchPicture rotated(12, 12);
    for (int k = 2; k < 6; ++k) {
        rotated.setAlpha(2 + k, 2, 255);
        rotated.setAlpha(7, 2 + k, 255);
    }
    return {seed(10, 10, 0, whole, plain), seed(10, 10, 0, whole, edges), seed(12, 12, 1, rotatedFrame, rotated)};
}

} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeader) {
        return 0;
    }
    const int width = data[0] % 32 + 1;
    const int height = data[1] % 32 + 1;
    const uint8_t flags = data[2];
    const bool rotated = (flags & 1) != 0;
    fw::Rect frame(frameValue(data[3], (flags & 2) != 0), frameValue(data[4], (flags & 4) != 0),
                   frameValue(data[5], (flags & 8) != 0), frameValue(data[6], (flags & 16) != 0));

    fw::test::NinePatchPicture picture(width, height);
    std::vector<uint8_t>& rgba = picture.rgba();
    std::memcpy(rgba.data(), data + kHeader, std::min(rgba.size(), size - kHeader));
    fw::Image* image = picture.image();
    if (!image) {
        return 0;
    }
    fw::NinePatchImageParser parser(image, frame, rotated);
    const fw::Rect insets = parser.parseCapInset();
    (void)insets;
    image->release();
    return 0;
}
