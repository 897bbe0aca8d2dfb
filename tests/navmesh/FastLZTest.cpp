// The tile codec: round trips through our level-1 writer, hand-assembled
// level-1 and level-2 blocks, and damaged blocks refused without reading or
// writing out of bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "navmesh/FastLZ.h"
#include "navmesh/NavMeshUtils.h"

namespace fw::test {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// A refused block comes back as the two bytes 0xde 0xad, so a comparison with the expected output
// fails instead of matching an empty result. Otherwise the output is trimmed from the capacity to
// the decoded length.
Bytes decode(const Bytes& block, size_t capacity)
{
    Bytes out(capacity);
    const int n = fastlz::decompress(block.data(), block.size(), out.data(), out.size());
    if (n < 0) {
        return {0xde, 0xad};
    }
    out.resize(static_cast<size_t>(n));
    return out;
}

// The buffer has the size maxCompressedSize promises to be enough, so a failure here is a test
// failure. EXPECT_GE does not return, hence the fallback to an empty block instead of a resize to
// a converted -1.
Bytes encode(const Bytes& input)
{
    Bytes out(fastlz::maxCompressedSize(input.size()));
    const int n = fastlz::compress(input.data(), input.size(), out.data(), out.size());
    EXPECT_GE(n, 0);
    out.resize(static_cast<size_t>(n < 0 ? 0 : n));
    return out;
}

// A linear congruential generator, so the same seed gives the same bytes on each run. The low bits
// of such a generator repeat quickly, so the value is taken from bit 16 up: seed 1 gives
// 1103527590, which shifts to 16838 and, modulo 256, yields 198. The alphabet must lie between 1
// and 256 to fit a byte.
Bytes pattern(size_t size, uint32_t seed, int alphabet)
{
    Bytes out(size);
    uint32_t x = seed;
    for (auto& b : out) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>((x >> 16) % static_cast<uint32_t>(alphabet));
    }
    return out;
}

TEST(FastLZ, RoundTripsKeepEveryByte)
{
    struct Case {
        const char* name;
        Bytes input;
    };
    Bytes longRun(70000, 'a');
    Bytes farRepeat = pattern(9000, 7, 256);
    // The first 500 bytes recur 9000 bytes later, farther than the 8192 a level-1 reference can
    // reach, so the writer must not refer back to them.
    farRepeat.insert(farRepeat.end(), farRepeat.begin(), farRepeat.begin() + 500);
    const Case cases[] = {
        {"empty", {}},
        {"one byte", {42}},
        {"short text", bytesOf("abc")},
        {"literals past one run", pattern(100, 1, 256)},
        {"run of one byte", longRun},
        {"few symbols", pattern(50000, 3, 4)},
        {"noise", pattern(30000, 5, 256)},
        {"repeat beyond reach", farRepeat},
    };
    for (const Case& c : cases) {
        const Bytes block = encode(c.input);
        // The bound is checked apart from the round trip, because callers size their buffers by
        // it.
        EXPECT_LE(block.size(), fastlz::maxCompressedSize(c.input.size())) << c.name;
        EXPECT_EQ(decode(block, c.input.size()), c.input) << c.name;
    }
}

TEST(FastLZ, RepeatsAreWrittenAsReferences)
{
    const Bytes input(10000, 'x');
    // A level-1 reference takes three bytes and covers at most 255 + 9 = 264, so about 38 of them,
    // some 114 bytes, cover the input. Literals alone would need more than 10000.
    EXPECT_LT(encode(input).size(), 200u);
}

TEST(FastLZ, HandAssembledBlocksDecode)
{
    struct Case {
        const char* name;
        Bytes block;
        std::string expected;
    };
    // The first byte carries the level in its top bits and a literal count minus one in the low
    // five: 0x02 is level 1 with three literals, 0x22 level 2 with three.
    const Case cases[] = {
        {"level 1 literal run", {0x02, 'a', 'b', 'c'}, "abc"},
        // Literal "ab", then 4 bytes from 2 back: (4 - 2) << 5, offset 1.
        {"level 1 short match", {0x01, 'a', 'b', 0x40, 0x01}, "ababab"},
        // Literal "a", then 7 << 5 with an extra length byte 1: 10 bytes from 1 back.
        {"level 1 long match", {0x00, 'a', 0xe0, 0x01, 0x00}, std::string(11, 'a')},
        {"level 2 literal run", {0x22, 'x', 'y', 'z'}, "xyz"},
        // Level 2 long match: lengths 6 + 255 + 2, plus 3, from 1 back.
        {"level 2 long match", {0x20, 'q', 0xe0, 0xff, 0x02, 0x00}, std::string(267, 'q')},
    };
    for (const Case& c : cases) {
        // The capacity exceeds the longest expected text, 267 bytes, so the block alone decides
        // the length.
        EXPECT_EQ(decode(c.block, 4096), bytesOf(c.expected)) << c.name;
    }
}

TEST(FastLZ, LevelTwoReachesPastEightKilobytes)
{
    // 8200 literal bytes, then a far reference: 31 << 8 with code 255 and a
    // 16-bit offset 7 means 8192 + 7 bytes back, length 3.
    Bytes literals = pattern(8200, 11, 256);
    Bytes block;
    // A literal run holds at most 32 bytes behind one control byte that stores the length minus
    // one. The 8200 bytes become 256 full runs and a last one of 8.
    for (size_t at = 0; at < literals.size(); at += 32) {
        const size_t run = std::min<size_t>(32, literals.size() - at);
        block.push_back(static_cast<uint8_t>(run - 1));
        block.insert(block.end(), literals.begin() + static_cast<long>(at),
                     literals.begin() + static_cast<long>(at + run));
    }
    // This marks the block as level 2 in its first control byte only; the run length in the low
    // five bits is kept, so 0x1f becomes 0x3f.
    block[0] |= 0x20;
    for (uint8_t b : {0x3f, 0xff, 0x00, 0x07}) {
        block.push_back(b);
    }
    Bytes expected = literals;
    // The start is 8200 - 8199 = 1, so the reference repeats bytes 1 to 3 of the literals.
    const size_t from = literals.size() - (8192 + 7);
    expected.insert(expected.end(), literals.begin() + static_cast<long>(from),
                    literals.begin() + static_cast<long>(from + 3));
    EXPECT_EQ(decode(block, 9000), expected);
}

TEST(FastLZ, DamagedBlocksAreRefused)
{
    struct Case {
        const char* name;
        Bytes block;
        size_t capacity;
    };
    // The bad blocks fail at different points. In the first, offset 5 means 6 bytes back with one
    // byte written; in "match past the output", 1 literal and 264 copied bytes do not fit in 100.
    const Case cases[] = {
        {"reference before the start", {0x00, 'a', 0x40, 0x05}, 64},
        {"first instruction a reference", {0x40, 0x00}, 64},
        {"literal run cut short", {0x05, 'a', 'b'}, 64},
        {"reference cut short", {0x00, 'a', 0xe0}, 64},
        {"unknown level", {0x42, 'a', 'b', 'c'}, 64},
        {"output too small", {0x02, 'a', 'b', 'c'}, 2},
        {"match past the output", {0x00, 'a', 0xe0, 0xff, 0x00}, 100},
        {"level 2 far offset cut", {0x20, 'a', 0x3f, 0xff, 0x00}, 64},
    };
    for (const Case& c : cases) {
        Bytes out(c.capacity);
        // The output vector is exactly as large as the stated capacity, so a write beyond it
        // leaves the allocation and a memory checker can catch it.
        EXPECT_EQ(fastlz::decompress(c.block.data(), c.block.size(), out.data(), out.size()), -1) << c.name;
    }
}

TEST(FastLZ, CompressReportsFailureInsteadOfOverrunning)
{
    // Guard bytes after the capacity stay untouched.
    for (size_t size : {1u, 10u, 19u, 33u, 39u}) {
        const Bytes input = pattern(size, 9, 256);
        // The product is truncated, leaving room for one byte less than noise needs. Literals cost
        // one control byte per 32: 19 bytes need 20 and get 19, 33 need 35 and get 34, 39 need 41
        // and get 40.
        const size_t capacity = static_cast<size_t>(static_cast<float>(size) * 1.05f);
        Bytes out(capacity + 8, 0x5a);
        const int n = fastlz::compress(input.data(), input.size(), out.data(), capacity);
        EXPECT_EQ(n, -1) << size;
        for (size_t i = capacity; i < out.size(); ++i) {
            EXPECT_EQ(out[i], 0x5a) << size;
        }
    }
}

TEST(FastLZ, TileCompressorSizesAndStatuses)
{
    FastLZCompressor compressor;
    EXPECT_EQ(compressor.maxCompressedSize(1000), 1050);
    // The compressor's own bound is the size times 1.05 rounded down, so 10 bytes get no extra
    // room.
    EXPECT_EQ(compressor.maxCompressedSize(10), 10);
    const Bytes input(600, 7);
    Bytes block(compressor.maxCompressedSize(600));
    int written = 0;
    ASSERT_TRUE(dtStatusSucceed(
        compressor.compress(input.data(), 600, block.data(), static_cast<int>(block.size()), &written)));
    Bytes back(600);
    int read = 0;
    ASSERT_TRUE(dtStatusSucceed(compressor.decompress(block.data(), written, back.data(), 600, &read)));
    EXPECT_EQ(read, 600);
    EXPECT_EQ(back, input);
    // Nineteen bytes of noise need 20 with their control byte, but the bound is 19, so compress
    // must report a failed status.
    const Bytes noise = pattern(19, 2, 256);
    EXPECT_TRUE(dtStatusFailed(
        compressor.compress(noise.data(), 19, block.data(), compressor.maxCompressedSize(19), &written)));
    EXPECT_TRUE(dtStatusFailed(compressor.decompress(block.data(), written, back.data(), 10, &read)));
}

// Blocks are handed out back to back without padding, and reset starts again at the same address.
TEST(FastLZ, LinearAllocatorHandsOutUntilFullAndRecordsItsHighWater)
{
    LinearAllocator allocator(100);
    void* a = allocator.alloc(60);
    ASSERT_NE(a, nullptr);
    // Only 40 bytes are left after the first 60. The refused request must take nothing, or the
    // next one for 40 would fail too.
    EXPECT_EQ(allocator.alloc(41), nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(allocator.alloc(40)), static_cast<unsigned char*>(a) + 60);
    allocator.reset();
    // The mark is read after reset, so it has to survive it: 60 + 40 bytes were in use at the
    // peak.
    EXPECT_EQ(allocator.getHighWaterMark(), 100);
    EXPECT_EQ(allocator.alloc(100), a);
}

} // namespace
} // namespace fw::test
