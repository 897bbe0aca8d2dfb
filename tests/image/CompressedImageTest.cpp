// Loading the texture containers: PVR versions 2 and 3, PKM, DDS and KTX,
// with and without GPU support for their compression.
#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "ImageTestSupport.h"
#include "platform/atitc.h"
#include "platform/etc1.h"
#include "platform/pvrtc.h"
#include "platform/s3tc.h"

namespace fw::test {
namespace {

// Gives repeatable bytes in which position matters: the term in i >> 3 shifts the pattern with
// every 8-byte block, so data read from a wrong offset rarely matches. With seed 1 it starts 1,
// 32, and byte 8 is 1 + 248 + 7 = 256, stored as 0.
Bytes sequence(size_t n, uint8_t seed = 1)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) {
        b[i] = uint8_t(seed + i * 31 + (i >> 3) * 7);
    }
    return b;
}

// No file name is passed, so the loader has only the bytes themselves from which to tell the
// container.
bool load(ImageHandle& image, const Bytes& file)
{
    return image->initWithImageData(file.data(), ssize_t(file.size()));
}

// Holds a static setting of Image for one scope and puts false back at the end, whatever was set
// before.
class PvrPremultipliedFlag {
public:
    explicit PvrPremultipliedFlag(bool value) { Image::setPVRImagesHavePremultipliedAlpha(value); }
    ~PvrPremultipliedFlag() { Image::setPVRImagesHavePremultipliedAlpha(false); }
};

// ------------------------------------------------------------- PVR v2

TEST(ImagePvr2, NonPowerOfTwoNeedsNpotSupport)
{
    // 100 is not a power of two while 64 is, so one such side is enough for the refusal. The same
    // bytes load once the support is present.
    const Bytes file = pvr2(100, 64, 0x12, 100 * 64 * 4, sequence(100 * 64 * 4));
    {
        // The inner block ends this guard before the next one begins, so the two GPU settings do
        // not overlap.
        ScopedGpu gpu{GpuSupport()};
        ImageHandle image;
        EXPECT_FALSE(load(image, file));
    }
    ScopedGpu gpu{GpuSupport().withNpot()};
    ImageHandle image;
    ASSERT_TRUE(load(image, file));
    EXPECT_EQ(image->getWidth(), 100);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
}

TEST(ImagePvr, Version2FollowsThePvrFlagVersion3ItsOwnFlags)
{
    const Bytes v2 = pvr2(2, 2, 0x12, 16, sequence(16));
    const Bytes v3Premultiplied = pvr3(2, kPvr3RGBA8888, 2, 2, 1, {}, sequence(16));
    const Bytes v3Straight = pvr3(0, kPvr3RGBA8888, 2, 2, 1, {}, sequence(16));
    // Both settings of the flag are tried on all three files. Version 2 follows it, while version
    // 3 keeps to its own header, where a flags value of 2 means premultiplied.
    for (bool flag : {false, true}) {
        PvrPremultipliedFlag pvrFlag(flag);
        ImageHandle a, b, c;
        ASSERT_TRUE(load(a, v2));
        ASSERT_TRUE(load(b, v3Premultiplied));
        ASSERT_TRUE(load(c, v3Straight));
        EXPECT_EQ(a->hasPremultipliedAlpha(), flag);
        EXPECT_TRUE(b->hasPremultipliedAlpha());
        EXPECT_FALSE(c->hasPremultipliedAlpha());
    }
}

TEST(ImagePvr2, WalksMipmapLevelsIntoTheCopiedData)
{
    // 4×4, 2×2 and 1×1 RGBA8888: 64 + 16 + 4 bytes.
    const Bytes payload = sequence(84);
    const Bytes file = pvr2(4, 4, 0x12, 84, payload);
    ImageHandle image;
    ASSERT_TRUE(load(image, file));
    // The builder is given a data length but no level count: the walk halves the sides until the
    // 84 bytes are used up, which gives three levels.
    ASSERT_EQ(image->getNumberOfMipmaps(), 3);
    EXPECT_EQ(imageBytes(image), payload);
    const MipmapInfo* m = image->getMipmaps();
    // Levels point into the image's single buffer, each one directly behind the level before it.
    EXPECT_EQ(m[0].address, image->getData());
    EXPECT_EQ(m[0].len, 64);
    EXPECT_EQ(m[1].address, image->getData() + 64);
    EXPECT_EQ(m[1].len, 16);
    EXPECT_EQ(m[2].address, image->getData() + 80);
    EXPECT_EQ(m[2].len, 4);
}

TEST(ImagePvr2, MalformedHeadersFailOrAreClamped)
{
    // A data length beyond the file is clamped to what is there.
    ImageHandle clamped;
    // Of the 10000 bytes claimed only 64 exist. They fill the 4x4 level exactly, and nothing
    // remains for a second one.
    ASSERT_TRUE(load(clamped, pvr2(4, 4, 0x12, 10000, sequence(64))));
    EXPECT_EQ(clamped->getNumberOfMipmaps(), 1);

    // With support for any side length switched on, none of these files can be refused merely
    // because a side is not a power of two.
    ScopedGpu gpu{GpuSupport().withNpot()};
    // Several cases miss by little: 63 bytes where 4x4 RGBA needs 64, and 20 where an 8x8 PVRTC
    // level needs 32. The data for 17 levels is complete, so only their number is wrong.
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        // 1×1 levels take 16 bytes each in the walk: 17 of them overflow the table.
        {"more than 16 levels", pvr2(1, 1, 0x12, 17 * 16, sequence(17 * 16))},
        {"first level incomplete", pvr2(4, 4, 0x12, 64, sequence(63))},
        {"no pixel data", pvr2(4, 4, 0x12, 64, {})},
        {"unknown pixel type", pvr2(4, 4, 0x14, 64, sequence(64))},
        {"BGRA8888 without support", pvr2(4, 4, 0x1A, 64, sequence(64))},
        {"zero width", pvr2(0, 4, 0x12, 64, sequence(64))},
        {"PVRTC level shorter than its blocks", pvr2(8, 8, 0x19, 32, sequence(20))},
        {"bad tag",
         [] {
             Bytes b = pvr2(4, 4, 0x12, 64, sequence(64));
             // The tag is the last field of the 52-byte version 2 header, at bytes 44 to 47, so
             // this damages its final character.
             b[47] = '?';
             return b;
         }()},
    };
    for (const Case& c : cases) {
        ImageHandle image;
        EXPECT_FALSE(load(image, c.file)) << c.name;
        // A failed load must leave neither pixels nor level entries, or a caller could follow
        // addresses into a buffer that is gone.
        EXPECT_EQ(image->getData(), nullptr) << c.name;
        EXPECT_EQ(image->getNumberOfMipmaps(), 0) << c.name;
    }
}

TEST(ImagePvr2, Bgra8888LoadsWithSupport)
{
    ScopedGpu gpu{GpuSupport().withBgra8888()};
    ImageHandle image;
    // The same file is among the refused ones in the test before, so only the GPU setting makes
    // the difference.
    ASSERT_TRUE(load(image, pvr2(4, 4, 0x1A, 64, sequence(64))));
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::BGRA8888);
}

TEST(ImagePvr2, PvrtcIsDecodedWithoutSupportAndKeptWithIt)
{
    const Bytes blocks = sequence(32 + 8); // 8×8 4bpp level (2×2 words) and a 4×4 one (still 2×2 words)
    // The 4x4 level needs the full 32 bytes of 2x2 words, so the 40 patterned bytes are padded
    // with zeros to 64.
    const Bytes file = pvr2(8, 8, 0x19, 32 + 32, [&] {
        Bytes b = blocks;
        b.resize(64, 0);
        return b;
    }());
    {
        ScopedGpu gpu{GpuSupport()};
        ImageHandle image;
        ASSERT_TRUE(load(image, file));
        EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
        EXPECT_EQ(image->getNumberOfMipmaps(), 2);
        // After software decoding the reported length is that of the first level alone, 256 bytes.
        // The second level is reached through its mipmap entry, whose length is the decoded 64
        // bytes.
        ASSERT_EQ(image->getDataLen(), 8 * 8 * 4);
        Bytes expected(8 * 8 * 4);
        // The blocks start after the 52-byte header. Decoding them directly gives the reference,
        // so this checks the offset and size that the loader uses rather than the decoder itself.
        pvrtcDecompress(file.data() + 52, 8, 8, expected.data(), false);
        EXPECT_EQ(imageBytes(image), expected);
        EXPECT_EQ(image->getMipmaps()[1].len, 4 * 4 * 4);
    }
    ScopedGpu gpu{GpuSupport().withPvrtc()};
    ImageHandle image;
    ASSERT_TRUE(load(image, file));
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::PVRTC4A);
    EXPECT_TRUE(image->isCompressed());
    EXPECT_EQ(image->getBitPerPixel(), 4);
    // Kept levels have their compressed sizes, so the second begins 32 bytes on, not 256.
    EXPECT_EQ(image->getMipmaps()[0].len, 32);
    EXPECT_EQ(image->getMipmaps()[1].address, image->getData() + 32);
}

// ------------------------------------------------------------- PVR v3

TEST(ImagePvr3, SkipsMetadataAndReadsThePackedFormats)
{
    const Bytes pixels = sequence(2 * 2 * 4);
    ImageHandle image;
    // The 12 bytes of 0xEE stand between header and pixels. A loader that ignored the metadata
    // size would return them as the first three pixels.
    ASSERT_TRUE(load(image, pvr3(0, kPvr3RGBA8888, 2, 2, 1, Bytes(12, 0xEE), pixels)));
    EXPECT_EQ(imageBytes(image), pixels);

    struct Case {
        uint64_t code;
        PixelFormat format;
        // Sizes the payload to exactly one 2x2 level, so a format taken for a wider one would run
        // out of data.
        size_t bytesPerPixel;
    } cases[] = {
        {0x0404040461626772ULL, PixelFormat::RGBA4444, 2}, {0x0105050561626772ULL, PixelFormat::RGB5A1, 2},
        {0x0005060500626772ULL, PixelFormat::RGB565, 2},   {0x0008080800626772ULL, PixelFormat::RGB888, 3},
        {0x0000000800000061ULL, PixelFormat::A8, 1},       {0x000000080000006CULL, PixelFormat::I8, 1},
        {0x000008080000616CULL, PixelFormat::AI88, 2},
    };
    for (const Case& c : cases) {
        ImageHandle img;
        ASSERT_TRUE(load(img, pvr3(0, c.code, 2, 2, 1, {}, sequence(4 * c.bytesPerPixel)))) << std::hex << c.code;
        EXPECT_EQ(img->getRenderFormat(), c.format) << std::hex << c.code;
    }
}

TEST(ImagePvr3, EtcIsDecodedToRgb888)
{
    const Bytes blocks = sequence(2 * 8); // 8×4: two blocks
    ImageHandle image;
    ASSERT_TRUE(load(image, pvr3(0, 6, 8, 4, 1, {}, blocks)));
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGB888);
    Bytes expected(8 * 4 * 3);
    // The reference comes from the same decoder, with packed rows of 8 * 3 = 24 bytes. What is
    // checked is therefore how the container is read.
    ASSERT_EQ(decodeEtc1Image(blocks.data(), expected.data(), 8, 4, 3, 8 * 3), 0);
    EXPECT_EQ(imageBytes(image), expected);
}

// ETC1 levels take one 8-byte block per 4×4 pixels or part of them, down to
// the 1×1 level: every level the header counts is there.
TEST(ImagePvr3, EtcLevelsAreSizedByTheirOwnBlocks)
{
    // 16×16, 8×8, 4×4, 2×2, 1×1: 16 + 4 + 1 + 1 + 1 blocks.
    const int sides[] = {16, 8, 4, 2, 1};
    // The counts add up to the 23 blocks made below. The levels begin at bytes 0, 128, 160, 168
    // and 176, since 2x2 and 1x1 still occupy a whole block each.
    const int blockCounts[] = {16, 4, 1, 1, 1};
    const Bytes blocks = sequence(23 * 8, 5);
    ImageHandle image;
    ASSERT_TRUE(load(image, pvr3(0, 6, 16, 16, 5, {}, blocks)));
    ASSERT_EQ(image->getNumberOfMipmaps(), 5);
    size_t offset = 0;
    for (int level = 0; level < 5; ++level) {
        const int side = sides[level];
        Bytes expected(size_t(side) * side * 3);
        ASSERT_EQ(decodeEtc1Image(blocks.data() + offset, expected.data(), side, side, 3, side * 3), 0);
        const MipmapInfo& m = image->getMipmaps()[level];
        // The length is settled first, because the next check copies that many bytes from the
        // level's address.
        ASSERT_EQ(m.len, int(expected.size())) << level;
        EXPECT_EQ(Bytes(m.address, m.address + m.len), expected) << level;
        // The source advances by compressed bytes, the block count times 8, not by the decoded
        // size in m.len.
        offset += size_t(blockCounts[level]) * 8;
    }
}

TEST(ImagePvr3, LevelCountsAreCheckedAgainstTheTableAndTheData)
{
    // Three levels claimed, bytes for two: the complete ones load.
    ImageHandle partial;
    // The 4x4 and 2x2 levels take 64 + 16 bytes, which leaves nothing for the 4 bytes of the 1x1
    // level.
    ASSERT_TRUE(load(partial, pvr3(0, kPvr3RGBA8888, 4, 4, 3, {}, sequence(64 + 16))));
    EXPECT_EQ(partial->getNumberOfMipmaps(), 2);

    ImageHandle zeroCount;
    // A level count of 0 is read as a single level, not as an empty picture.
    ASSERT_TRUE(load(zeroCount, pvr3(0, kPvr3RGBA8888, 2, 2, 0, {}, sequence(16))));
    EXPECT_EQ(zeroCount->getNumberOfMipmaps(), 1);

    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"17 levels", pvr3(0, kPvr3RGBA8888, 1, 1, 17, {}, sequence(17 * 16))},
        {"metadata past the end",
         [] {
             Bytes b = pvr3(0, kPvr3RGBA8888, 2, 2, 1, {}, sequence(16));
             // Offset 48 holds the metadata size, the last field of the 52-byte header. The
             // claimed 1000 bytes go far beyond the 16 that follow.
             putLE32(b, 48, 1000);
             return b;
         }()},
        {"S3TC code", pvr3(0, 7, 4, 4, 1, {}, sequence(16))},
        {"BGRA without support", pvr3(0, 0x0808080861726762ULL, 2, 2, 1, {}, sequence(16))},
        {"unknown code", pvr3(0, 4, 4, 4, 1, {}, sequence(16))},
        {"first level incomplete", pvr3(0, kPvr3RGBA8888, 4, 4, 1, {}, sequence(40))},
    };
    for (const Case& c : cases) {
        ImageHandle image;
        EXPECT_FALSE(load(image, c.file)) << c.name;
    }
}

// ------------------------------------------------------------- PKM

TEST(ImagePkm, DecodesEtc1BlocksToRgb888)
{
    const Bytes blocks = sequence(4 * 8, 9); // 6×6: 2 × 2 blocks
    // The header gives a padded size of 8x8 and a real one of 6x6. The picture takes the real
    // size, while the data still has four whole blocks.
    Bytes file = pkmHeader(8, 8, 6, 6);
    append(file, blocks);
    ImageHandle image;
    ASSERT_TRUE(load(image, file));
    EXPECT_EQ(image->getFileType(), Image::Format::ETC);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGB888);
    Bytes expected(6 * 6 * 3);
    decodeEtc1Image(blocks.data(), expected.data(), 6, 6, 3, 6 * 3);
    EXPECT_EQ(imageBytes(image), expected);

    // A single missing byte makes the last block incomplete. With only one level in the file there
    // is nothing smaller to fall back on, so the load fails.
    file.pop_back();
    ImageHandle truncated;
    EXPECT_FALSE(load(truncated, file));
}

// ------------------------------------------------------------- DDS

TEST(ImageDds, Dxt1EightByEightLoadsAsRgba8888)
{
    const Bytes blocks = sequence(4 * 8);
    ImageHandle image;
    // A mipmap count of 0 still means that the main level is there, as the check for one level
    // shows.
    ASSERT_TRUE(load(image, dds(8, 8, 0, "DXT1", blocks)));
    EXPECT_EQ(image->getFileType(), Image::Format::S3TC);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(image->getDataLen(), 256);
    EXPECT_EQ(image->getNumberOfMipmaps(), 1);
    Bytes expected(256);
    s3tc_decode(blocks.data(), expected.data(), 8, 8, S3TCDecodeFlag::DXT1);
    EXPECT_EQ(imageBytes(image), expected);
}

TEST(ImageDds, MipmapChainIsDecodedLevelByLevel)
{
    // 8×8, 4×4, 2×2, 1×1 DXT5: 4 + 1 + 1 + 1 blocks of 16 bytes.
    const Bytes blocks = sequence(7 * 16);
    ImageHandle image;
    ASSERT_TRUE(load(image, dds(8, 8, 4, "DXT5", blocks)));
    ASSERT_EQ(image->getNumberOfMipmaps(), 4);
    // The length covers the whole decoded chain, 340 bytes, and level 1 starts right after the 8 *
    // 8 * 4 bytes of level 0.
    EXPECT_EQ(image->getDataLen(), 256 + 64 + 16 + 4);
    const MipmapInfo* m = image->getMipmaps();
    EXPECT_EQ(m[1].address, image->getData() + 256);
    EXPECT_EQ(m[1].len, 64);
    Bytes level1(64);
    s3tc_decode(blocks.data() + 64, level1.data(), 4, 4, S3TCDecodeFlag::DXT5);
    EXPECT_EQ(Bytes(m[1].address, m[1].address + 64), level1);
    // Levels smaller than a block take the part of it they cover.
    Bytes level2(16), level3(4);
    s3tc_decode(blocks.data() + 80, level2.data(), 2, 2, S3TCDecodeFlag::DXT5);
    s3tc_decode(blocks.data() + 96, level3.data(), 1, 1, S3TCDecodeFlag::DXT5);
    EXPECT_EQ(Bytes(m[2].address, m[2].address + 16), level2);
    EXPECT_EQ(Bytes(m[3].address, m[3].address + 4), level3);
}

// 129 × 66 pixels end in a column and two rows that only part of a block
// covers: they are drawn like the rest, not left transparent.
TEST(ImageDds, SidesNotMultiplesOfFourHaveNoTransparentEdge)
{
    Bytes blocks;
    // 129 / 4 rounds up to 33 blocks across and 66 / 4 to 17 down. Rounding down would lose the
    // last column and the last two rows.
    for (int i = 0; i < 33 * 17; ++i) {
        Bytes block(8, 0);
        putLE16(block, 0, 0xF800); // opaque red, every index 0
        append(blocks, block);
    }
    ImageHandle image;
    ASSERT_TRUE(load(image, dds(129, 66, 1, "DXT1", blocks)));
    ASSERT_EQ(image->getDataLen(), 129 * 66 * 4);
    const Bytes pixels = imageBytes(image);
    int transparent = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        // Counting first and checking once gives a single message with the number of bad pixels,
        // instead of one for each of them.
        transparent += pixels[i + 3] == 0 ? 1 : 0;
    }
    EXPECT_EQ(transparent, 0);
    // The bottom right pixel lies in the block cut on both sides, where a wrong limit in either
    // direction would show.
    const size_t lastPixel = pixels.size() - 4;
    EXPECT_EQ(Bytes(pixels.begin() + lastPixel, pixels.end()), (Bytes{248, 0, 0, 255}));
}

TEST(ImageDds, LevelsPastTheEndAreDroppedAndBadHeadersFail)
{
    ImageHandle partial;
    // The 8x8 level uses 32 bytes. The 4x4 level needs 8 more and finds only 4, so it and the
    // level after it are left out.
    ASSERT_TRUE(load(partial, dds(8, 8, 3, "DXT1", sequence(4 * 8 + 4))));
    EXPECT_EQ(partial->getNumberOfMipmaps(), 1);

    // The 4096 bytes are more than 17 levels would need, 32 + 16 * 8 = 160, so that file can fail
    // only on its count. The short one has the right mark but ends long before a full header.
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"first level incomplete", dds(8, 8, 1, "DXT1", sequence(31))},
        {"17 levels", dds(8, 8, 17, "DXT1", sequence(4096))},
        {"unknown code", dds(8, 8, 1, "DXT2", sequence(64))},
        {"zero size", dds(0, 0, 1, "DXT1", sequence(64))},
        {"short header", Bytes{'D', 'D', 'S', ' ', 0, 0}},
    };
    for (const Case& c : cases) {
        ImageHandle image;
        EXPECT_FALSE(load(image, c.file)) << c.name;
    }
}

// ------------------------------------------------------------- KTX

TEST(ImageKtx, AtcIsDecodedWithoutSupportAndKeptWithIt)
{
    const Bytes level0 = sequence(4 * 8, 3);
    const Bytes level1 = sequence(8, 77);
    // The last argument adds 8 bytes of key/value data, which the loader has to skip to find the
    // first level.
    const Bytes file = ktx(0x8C92, 8, 8, {level0, level1}, Bytes(8, 0x55));
    {
        ScopedGpu gpu{GpuSupport()};
        ImageHandle image;
        ASSERT_TRUE(load(image, file));
        EXPECT_EQ(image->getFileType(), Image::Format::ATITC);
        EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
        EXPECT_EQ(image->getNumberOfMipmaps(), 2);
        EXPECT_EQ(image->getDataLen(), 256 + 64);
        Bytes expected(256 + 64);
        atitc_decode(level0.data(), expected.data(), 8, 8, ATITCDecodeFlag::ATC_RGB);
        // Level 1 is a single 4x4 block, and its pixels follow the 256 decoded bytes of level 0
        // without a gap.
        atitc_decode(level1.data(), expected.data() + 256, 4, 4, ATITCDecodeFlag::ATC_RGB);
        EXPECT_EQ(imageBytes(image), expected);
    }
    ScopedGpu gpu{GpuSupport().withAtitc()};
    ImageHandle image;
    ASSERT_TRUE(load(image, file));
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::ATC_RGB);
    const MipmapInfo* m = image->getMipmaps();
    // KTX puts a 32-bit size in front of each level. Comparing whole levels shows that these sizes
    // are not taken over as block data.
    EXPECT_EQ(Bytes(m[0].address, m[0].address + m[0].len), level0);
    EXPECT_EQ(Bytes(m[1].address, m[1].address + m[1].len), level1);
}

TEST(ImageKtx, MalformedHeadersFail)
{
    // In the last case the format uses 16 bytes per block, so 8x8 needs 64 bytes and the 40 given
    // are too few.
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"unknown internal format", ktx(0x1234, 8, 8, {sequence(32)})},
        {"key/value data past the end",
         [] {
             Bytes b = ktx(0x8C92, 8, 8, {sequence(32)});
             // Offset 60 is the key/value size. The number is chosen near the signed 32-bit limit:
             // adding the 64-byte header to it would overflow an int, so a bounds check done that
             // way could be passed by mistake.
             putLE32(b, 60, 0x7FFFFFF0);
             return b;
         }()},
        {"17 levels",
         [] {
             Bytes b = ktx(0x8C93, 4, 4, {sequence(16)});
             // Offset 56 is the level count. It is raised above the 16 entries that the mipmap
             // table can hold, while the file still has its one level.
             putLE32(b, 56, 17);
             return b;
         }()},
        {"first level incomplete", ktx(0x87EE, 8, 8, {sequence(40)})},
    };
    for (const Case& c : cases) {
        ImageHandle image;
        EXPECT_FALSE(load(image, c.file)) << c.name;
    }
}

} // namespace
} // namespace fw::test
