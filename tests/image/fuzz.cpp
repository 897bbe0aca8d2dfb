// Fuzz target: any bytes through Image::initWithImageData, once as a device
// without compressed-texture support (software decoding) and once as one
// with it, plus the TGA reader on its own. Seeds are valid files of every
// format, made by the fixtures.
#include <cstddef>
#include <cstdint>

#include <tiffio.h>

#include "FuzzSeeds.h"
#include "ImageFixtures.h"
#include "ImageTestSupport.h"
#include "platform/TGAlib.h"

namespace {
// Reads land here so the compiler cannot drop them.
volatile unsigned g_sink = 0;

void decodeOnce(const uint8_t* data, size_t size, const fw::test::GpuSupport& gpu)
{
    fw::test::ScopedGpu scope(gpu);
    fw::test::ImageHandle image;
    if (image->initWithImageData(data, static_cast<ssize_t>(size))) {
        // Everything the image claims to hold must be readable.
        unsigned sum = 0;
        for (ssize_t i = 0; i < image->getDataLen(); i += 61) {
            sum += image->getData()[i];
        }
        for (int level = 0; level < image->getNumberOfMipmaps(); ++level) {
            const fw::MipmapInfo& m = image->getMipmaps()[level];
            if (m.len > 0) {
                sum += m.address[0] + m.address[m.len - 1];
            }
        }
        g_sink = g_sink + sum;
        image->getPixelColor(fw::Vec2(0, 0));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        // Library warnings about damaged input would drown the run.
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        fw::setLogSink([](const char*, size_t) {});
        return true;
    }();
    (void)quiet;
    decodeOnce(data, size, fw::test::GpuSupport());
    decodeOnce(data, size, fw::test::GpuSupport().withNpot().withPvrtc().withAtitc().withBgra8888());
    if (data != nullptr) {
        fw::tgaDestroy(fw::tgaLoadBuffer(data, static_cast<long>(size)));
    }
    return 0;
}

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    const Bytes rgba = rgbaPattern(8, 8);
    Bytes rgb(8 * 8 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) {
        rgb[i] = uint8_t(i * 5);
    }
    Bytes blocks(256);
    for (size_t i = 0; i < blocks.size(); ++i) {
        blocks[i] = uint8_t(i * 37 + 11);
    }
    auto first = [&](size_t n) { return Bytes(blocks.begin(), blocks.begin() + n); };
    PngOptions palette;
    palette.palette = {{1, 2, 3}, {200, 100, 50}};
    palette.trns = {128};

    Bytes pkm = pkmHeader(8, 8, 8, 8);
    append(pkm, first(32));
    const Bytes png = encodePng(8, 8, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba);

    return {
        png,
        encodePng(4, 1, PNG_COLOR_TYPE_PALETTE, 1, Bytes{0x50}, palette),
        encodePng(2, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 16, Bytes(16, 0x80)),
        gzipWrap(png),
        fwzWrap(png),
        encodeJpeg(8, 8, 3, rgb),
        encodeJpeg(8, 8, 1, Bytes(64, 90)),
        encodeTiffRgba(4, 4, rgbaPattern(4, 4)),
        encodeWebpLossless(8, 8, true, rgba),
        pvr2(8, 8, 0x12, 8 * 8 * 4 + 64 + 16 + 4, Bytes(8 * 8 * 4 + 84, 7)),
        pvr2(8, 8, 0x19, 64, first(64)),
        pvr2(16, 8, 0x18, 32, first(32)),
        pvr3(2, kPvr3RGBA8888, 4, 4, 2, Bytes(8, 1), first(80)),
        pvr3(0, 3, 8, 8, 1, {}, first(32)),
        pvr3(0, 6, 8, 8, 2, {}, first(64)),
        pkm,
        dds(8, 8, 4, "DXT1", first(32 + 8 + 8 + 8)),
        dds(8, 8, 2, "DXT3", first(64 + 16)),
        dds(8, 8, 1, "DXT5", first(64)),
        ktx(0x8C92, 8, 8, {first(32), first(8)}),
        ktx(0x8C93, 8, 8, {first(64)}, Bytes(4, 9)),
        ktx(0x87EE, 4, 4, {first(16)}),
        tga(2, 2, 2, 32, 0x20, first(16)),
        tga(10, 4, 2, 24, 0, Bytes{0x83, 1, 2, 3, 0x03, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}),
        tga(3, 2, 2, 8, 0, first(4)),
        // Top-right origin after a 3-byte image ID and a colour map of two
        // 24-bit entries; 16-bit with an alpha bit; run-length grey.
        [&] {
            Bytes b = tga(2, 2, 2, 24, 0x30, first(12));
            b[0] = 3;
            b[1] = 1;
            b[5] = 2;
            b[7] = 24;
            b.insert(b.begin() + 18, 9, 0x41);
            return b;
        }(),
        tga(2, 2, 2, 16, 0x01, first(8)),
        tga(11, 4, 2, 8, 0, Bytes{0x83, 7, 0x03, 1, 2, 3, 4}),
        // 16-bit with a version 2.0 extension area and footer.
        tgaWithExtension(tga(2, 2, 2, 16, 0x21, first(8)), 3),
        tgaWithExtension(tga(10, 2, 2, 16, 0x01, Bytes{0x83, 0x12, 0x80}), 2),
    };
}

} // namespace fw::test
