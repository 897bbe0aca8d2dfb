// Decode times of the image loaders, for tracking only: a 1024 × 1024 PNG and
// JPEG, and software decoding of a DXT5 and a PVRTC 4-bit level.
#include <benchmark/benchmark.h>

#include "ImageFixtures.h"
#include "platform/Image.h"
#include "platform/pvrtc.h"
#include "platform/s3tc.h"

namespace {
using fw::test::Bytes;

constexpr int kSide = 1024;

// A xorshift generator with a fixed start, so each run decodes the same blocks. The start must not
// be zero, since shifts and xors would then give zero for ever.
Bytes noiseBlocks(size_t n)
{
    Bytes b(n);
    uint32_t x = 2463534242u;
    for (uint8_t& v : b) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        v = uint8_t(x);
    }
    return b;
}

// Each iteration decodes into a new image, so the time includes creating and releasing it.
// Encoding the file is left out, because callers do that before the loop starts.
void decodeFile(benchmark::State& state, const Bytes& file)
{
    for (auto _ : state) {
        fw::Image* image = new fw::Image();
        benchmark::DoNotOptimize(image->initWithImageData(file.data(), ssize_t(file.size())));
        image->release();
    }
}

void BM_DecodePng1024(benchmark::State& state)
{
    decodeFile(state,
               fw::test::encodePng(kSide, kSide, PNG_COLOR_TYPE_RGB_ALPHA, 8, fw::test::rgbaPattern(kSide, kSide)));
}
BENCHMARK(BM_DecodePng1024)->Unit(benchmark::kMillisecond);

void BM_DecodeJpeg1024(benchmark::State& state)
{
    Bytes rgb(size_t(kSide) * kSide * 3);
    for (size_t i = 0; i < rgb.size(); ++i) {
        // A ramp along the row, with each channel 40 above the last, wrapping at 256. Byte 752 is
        // channel 2 of pixel 250: 250 + 80 = 330, stored as 74.
        rgb[i] = uint8_t((i / 3) % kSide + i % 3 * 40);
    }
    decodeFile(state, fw::test::encodeJpeg(kSide, kSide, 3, rgb, 90));
}
BENCHMARK(BM_DecodeJpeg1024)->Unit(benchmark::kMillisecond);

void BM_SoftwareDxt5Level(benchmark::State& state)
{
    // DXT5 packs each 4 x 4 block into 16 bytes, so 256 x 256 blocks take 1,048,576 bytes. The
    // output needs four bytes a pixel, 4,194,304.
    const Bytes blocks = noiseBlocks(size_t(kSide / 4) * (kSide / 4) * 16);
    Bytes out(size_t(kSide) * kSide * 4);
    for (auto _ : state) {
        fw::s3tc_decode(blocks.data(), out.data(), kSide, kSide, fw::S3TCDecodeFlag::DXT5);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_SoftwareDxt5Level)->Unit(benchmark::kMillisecond);

void BM_SoftwarePvrtc4Level(benchmark::State& state)
{
    // The input size comes from the library's own helper. The false here and in the decode call
    // must agree, as both select the 4-bit format.
    const Bytes words = noiseBlocks(size_t(fw::pvrtcLevelSize(kSide, kSide, false)));
    Bytes out(size_t(kSide) * kSide * 4);
    for (auto _ : state) {
        fw::pvrtcDecompress(words.data(), kSide, kSide, out.data(), false);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_SoftwarePvrtc4Level)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
