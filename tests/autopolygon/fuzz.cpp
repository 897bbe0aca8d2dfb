// Fuzz target: arbitrary small RGBA pixel buffers traced into meshes, so the
// march, simplification, growth and triangulation all run on garbage. Byte 0
// and 1 give width and height (1 to 64), byte 2 the threshold, byte 3 the
// margin, byte 4 picks a sub-rect; the rest fill the pixels, repeated.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "2d/autopolygon/fwAutoPolygon.h"
#include "2d/core/Director.h"
#include "FuzzSeeds.h"
#include "base/fwLog.h"
#include "platform/Image.h"

namespace {

constexpr int kMaxSide = 64;

volatile float g_sink = 0.0f;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        fw::setLogSink([](const char*, size_t) {});
        return true;
    }();
    (void)quiet;
    if (size < 6) {
        return 0;
    }
    const int width = data[0] % kMaxSide + 1;
    const int height = data[1] % kMaxSide + 1;
    const float threshold = static_cast<float>(data[2]);
    const float epsilon = static_cast<float>(data[3] % 32) / 4.0f;
    const uint8_t rectByte = data[4];
    const uint8_t* pixels = data + 5;
    const size_t pixelBytes = size - 5;

    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); ++i) {
        rgba[i] = pixels[i % pixelBytes];
    }
    fw::Director::getInstance()->setContentScaleFactor((rectByte & 0x80) ? 2.0f : 1.0f);
    auto* image = new fw::Image();
    if (image->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), width, height, 8)) {
        fw::AutoPolygon ap(image, "fuzz");
        fw::Rect rect = fw::Rect::ZERO;
        if (rectByte & 0x40) {
            // A rect that may reach past the image on any side.
            rect = fw::Rect(static_cast<float>(rectByte & 0x7) - 2.0f, static_cast<float>((rectByte >> 3) & 0x7) - 2.0f,
                            static_cast<float>(width) / 2.0f + 3.0f, static_cast<float>(height) / 2.0f + 3.0f);
        }
        const fw::PolygonInfo info = ap.buildPolygon(rect, epsilon, threshold);
        const auto& t = info.triangles;
        float sum = info.getArea();
        for (int i = 0; i < t.indexCount; ++i) {
            if (t.indices[i] >= t.vertCount) {
                __builtin_trap();
            }
            sum += t.verts[t.indices[i]].texCoords.u;
        }
        const fw::PolygonInfo copy(info);
        g_sink = g_sink + sum + copy.getArea();
    }
    image->release();
    return 0;
}

namespace fw::test {

// Shapes a tracer meets: a disc, a ring with a gap, a diagonal checker (the
// ambiguous saddle corners), a full square and a single pixel.
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    auto shape = [&](int side, uint8_t threshold, uint8_t margin, uint8_t rectByte, auto opaque) {
        std::vector<uint8_t> bytes{static_cast<uint8_t>(side - 1), static_cast<uint8_t>(side - 1), threshold, margin,
                                   rectByte};
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const uint8_t a = opaque(x, y) ? 255 : 0;
                bytes.insert(bytes.end(), {90, 160, 220, a});
            }
        }
        seeds.push_back(bytes);
    };
    shape(40, 10, 8, 0, [](int x, int y) { return (x - 20) * (x - 20) + (y - 20) * (y - 20) < 15 * 15; });
    shape(48, 10, 8, 0x80, [](int x, int y) {
        const int d = (x - 24) * (x - 24) + (y - 24) * (y - 24);
        return d < 20 * 20 && d > 10 * 10 && !(x > 24 && y < 28 && y > 20);
    });
    shape(16, 10, 4, 0, [](int x, int y) { return ((x / 2) + (y / 2)) % 2 == 0; });
    shape(32, 10, 8, 0x40 | 0x9, [](int, int) { return true; });
    shape(8, 10, 8, 0, [](int x, int y) { return x == 3 && y == 3; });
    return seeds;
}

} // namespace fw::test
