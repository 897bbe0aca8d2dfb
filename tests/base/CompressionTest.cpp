/*
 * Checks ZipUtils: inflating zlib and gzip streams, with a size hint or a hard limit, and
 * unpacking plain and encrypted FWZ containers. Input is built in memory by patternBytes and then
 * deflateBytes, makeFWZ or encryptFWZ, so the expected bytes are known exactly. inflateWith and
 * unpackFWZ run the call, copy the output into an Inflated and free the C buffer. The encryption
 * key is state shared by the whole process: encryptFWZ and the unpacking both read it, so it must
 * be the same at both steps unless a test wants a failure.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../support/LogCapture.h"
#include "CompressionFixtures.h"
#include "base/ZipUtils.h"

using fw::ZipUtils;
using fw::test::deflateBytes;
using fw::test::encryptFWZ;
using fw::test::makeFWZ;
using fw::test::patternBytes;

namespace {

// Sets the key before each test and resets it afterwards, because it lives in ZipUtils rather than
// in the fixture and would otherwise carry over into the next test. The log capture lasts as long
// as the test, so failure tests can ask whether something was logged.
class CompressionTest : public ::testing::Test {
protected:
    void SetUp() override { ZipUtils::setFWZEncryptionKey(0x12345678u, 0x9ABCDEF0u, 0x0F1E2D3Cu, 0x4B5A6978u); }
    void TearDown() override { ZipUtils::setFWZEncryptionKey(0, 0, 0, 0); }
    fw::test::LogCapture _log;
};

// Inflates and hands back the result as a vector; -1 size marks failure.
struct Inflated {
    ssize_t length;
    std::vector<uint8_t> bytes;
    // Needed beside length, since plain inflation answers 0 both for a valid empty stream and for
    // a failure. The buffer is non-null in the first case and null in the second.
    bool outWasNull;
};

Inflated inflateWith(const std::vector<uint8_t>& in, ssize_t hint)
{
    unsigned char* out = reinterpret_cast<unsigned char*>(&out); // poisoned: must be overwritten
    // A hint of 0 selects the call without a hint, so one helper serves both entry points.
    ssize_t n = hint > 0 ? ZipUtils::inflateMemoryWithHint(in.data(), static_cast<ssize_t>(in.size()), &out, hint)
                         : ZipUtils::inflateMemory(in.data(), static_cast<ssize_t>(in.size()), &out);
    Inflated r{n, {}, out == nullptr};
    if (out != nullptr) {
        r.bytes.assign(out, out + n);
        std::free(out);
    }
    return r;
}

Inflated unpackFWZ(const std::vector<uint8_t>& in)
{
    unsigned char* out = reinterpret_cast<unsigned char*>(&out);
    int n = ZipUtils::inflateFWZBuffer(in.data(), static_cast<ssize_t>(in.size()), &out);
    Inflated r{n, {}, out == nullptr};
    // After a failure out might still hold the poison value, the address of a local, which must
    // not reach free. The check on n also keeps a negative length from forming a backwards range.
    if (out != nullptr && n >= 0) {
        r.bytes.assign(out, out + n);
        std::free(out);
    }
    return r;
}

} // namespace

TEST_F(CompressionTest, InflatesGzipPastTheFirstBuffer)
{
    const std::vector<uint8_t> data = patternBytes(600 * 1024);
    Inflated r = inflateWith(deflateBytes(data, 31), 0);
    EXPECT_EQ(r.length, 614400);
    EXPECT_EQ(r.bytes, data);
}

TEST_F(CompressionTest, InflatesZlibWithAnyHint)
{
    const std::vector<uint8_t> data = patternBytes(10000);
    // The hint is a starting size and not a bound: too small, one short, exact, one over and far
    // too large must all give the same 10000 bytes, neither cut nor padded.
    for (ssize_t hint : {1, 100, 9999, 10000, 10001, 1 << 20}) {
        Inflated r = inflateWith(deflateBytes(data, 15), hint);
        EXPECT_EQ(r.length, 10000) << hint;
        EXPECT_EQ(r.bytes, data) << hint;
    }
}

TEST_F(CompressionTest, ABoundedInflationStopsPastItsLimit)
{
    struct Case {
        size_t size;
        ssize_t limit;
        ssize_t expected; // the length, -1 past the limit
    };
    // The limit is inclusive: 10000 bytes within 10000 pass, while 9999 gives -1. The 600 KB rows
    // repeat this for larger output, and the last row checks that a limit of 0 really means no
    // bytes.
    const Case cases[] = {
        {10000, 10000, 10000},
        {10000, 9999, -1},
        {10000, 1, -1},
        {0, 0, 0},
        {600 * 1024, 600 * 1024, 600 * 1024},
        {600 * 1024, 300 * 1024, -1},
        {1, 0, -1},
    };
    for (const Case& c : cases) {
        for (int windowBits : {15, 31}) {
            const std::vector<uint8_t> data = patternBytes(c.size);
            const std::vector<uint8_t> in = deflateBytes(data, windowBits);
            unsigned char* out = reinterpret_cast<unsigned char*>(&out);
            ssize_t n = ZipUtils::inflateMemoryWithLimit(in.data(), static_cast<ssize_t>(in.size()), &out, c.limit);
            EXPECT_EQ(n, c.expected) << c.size << " within " << c.limit;
            // Holds in both directions: past the limit out must be null, and on success it must be
            // non-null, even for the row with 0 bytes within 0.
            EXPECT_EQ(out == nullptr, c.expected < 0) << c.size << " within " << c.limit;
            if (out != nullptr && n >= 0) {
                EXPECT_EQ(std::vector<uint8_t>(out, out + n), data);
                std::free(out);
            }
        }
    }
    // Not a stream at all: an error of another kind.
    const std::vector<uint8_t> junk(64, 0x55);
    unsigned char* out = nullptr;
    // Damaged input answers 0 and not -1, so a caller can tell it from output that was too long.
    // The null buffer in turn tells it from a valid empty stream.
    EXPECT_EQ(ZipUtils::inflateMemoryWithLimit(junk.data(), 64, &out, 1000), 0);
    EXPECT_EQ(out, nullptr);
}

TEST_F(CompressionTest, EmptyStreamInflatesToNothing)
{
    Inflated r = inflateWith(deflateBytes({}, 31), 0);
    EXPECT_EQ(r.length, 0);
    EXPECT_FALSE(r.outWasNull);
}

// A cut stream must end with an error, not grow the buffer until memory runs out.
TEST_F(CompressionTest, TruncatedStreamFailsWithNull)
{
    const std::vector<uint8_t> data = patternBytes(50000);
    std::vector<uint8_t> gz = deflateBytes(data, 31);
    // The cuts fall at different parts of a gzip stream: inside the header, right after its 10
    // fixed bytes, in the middle of the data, one byte before the 8-byte trailer, and inside the
    // trailer. In the last case the data is complete, yet the stream has not ended and must still
    // fail.
    for (size_t keep : {size_t(1), size_t(10), gz.size() / 2, gz.size() - 9, gz.size() - 1}) {
        std::vector<uint8_t> cut(gz.begin(), gz.begin() + static_cast<std::ptrdiff_t>(keep));
        // With a hint of 50000 the whole output could fit the first buffer, so a missing end has
        // to be noticed without the buffer needing to grow.
        for (ssize_t hint : {ssize_t(0), ssize_t(1), ssize_t(50000)}) {
            Inflated r = inflateWith(cut, hint);
            EXPECT_EQ(r.length, 0) << keep << " " << hint;
            EXPECT_TRUE(r.outWasNull);
        }
    }
    EXPECT_FALSE(fw::test::LogCapture::lines().empty());
}

TEST_F(CompressionTest, CorruptOrMissingInputFails)
{
    Inflated garbage = inflateWith({'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'}, 0);
    EXPECT_EQ(garbage.length, 0);
    EXPECT_TRUE(garbage.outWasNull);

    unsigned char* out = nullptr;
    EXPECT_EQ(ZipUtils::inflateMemory(nullptr, 10, &out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(ZipUtils::inflateMemory(reinterpret_cast<const unsigned char*>("x"), 0, &out), 0);
    EXPECT_EQ(out, nullptr);
}

TEST_F(CompressionTest, RecognisesGzipAndFWZHeaders)
{
    const unsigned char gz[] = {0x1F, 0x8B, 0x08};
    EXPECT_TRUE(ZipUtils::isGZipBuffer(gz, 2));
    // The two magic bytes decide. One byte is too short to tell, and gz + 1 starts with 0x8B.
    EXPECT_FALSE(ZipUtils::isGZipBuffer(gz, 1));
    EXPECT_FALSE(ZipUtils::isGZipBuffer(gz + 1, 2));
    EXPECT_FALSE(ZipUtils::isGZipBuffer(nullptr, 2));

    std::vector<uint8_t> fwz = makeFWZ(patternBytes(100));
    EXPECT_TRUE(ZipUtils::isFWZBuffer(fwz.data(), 16));
    // The header is 16 bytes, so 15 are refused even though the signature is there. The fourth
    // byte then separates plain '!' from encrypted 'p'.
    EXPECT_FALSE(ZipUtils::isFWZBuffer(fwz.data(), 15));
    fwz[3] = 'p';
    EXPECT_TRUE(ZipUtils::isFWZBuffer(fwz.data(), 16));
    fwz[3] = '?';
    EXPECT_FALSE(ZipUtils::isFWZBuffer(fwz.data(), 16));
}

TEST_F(CompressionTest, UnpacksPlainFWZOfVersionsUpToTwo)
{
    const std::vector<uint8_t> data = patternBytes(3000);
    for (uint16_t version : {0, 1, 2}) {
        Inflated r = unpackFWZ(makeFWZ(data, version));
        EXPECT_EQ(r.length, 3000) << version;
        EXPECT_EQ(r.bytes, data);
    }
}

// The bound on the declared length must not refuse real data that deflate
// shrinks as far as it can.
TEST_F(CompressionTest, UnpacksMaximallyCompressedFWZ)
{
    // Deflate shrinks by a little over 1000 to 1 at best, so these 4194304 zeros become a body of
    // about 4 KB. A tighter bound on the declared length would refuse this container.
    const std::vector<uint8_t> zeros(4 << 20, 0);
    Inflated r = unpackFWZ(makeFWZ(zeros));
    EXPECT_EQ(r.length, 4 << 20);
    EXPECT_EQ(r.bytes, zeros);
}

TEST_F(CompressionTest, RefusesUnknownFWZVersionsAndTypes)
{
    const std::vector<uint8_t> data = patternBytes(300);
    // Plain containers are accepted up to version 2, so 3 is the first one refused, while an
    // encrypted one is refused from version 1 on. encryptFWZ rewrites the version but keeps the
    // type, so the last entry fails by its type of 1.
    const std::vector<uint8_t> refused[] = {
        makeFWZ(data, 3),
        makeFWZ(data, 0, 1),
        encryptFWZ(makeFWZ(data), 1),
        encryptFWZ(makeFWZ(data, 0, 1)),
    };
    for (const auto& fwz : refused) {
        Inflated r = unpackFWZ(fwz);
        EXPECT_EQ(r.length, -1);
        EXPECT_TRUE(r.outWasNull);
    }
    std::vector<uint8_t> notFwz(40, 'x');
    EXPECT_EQ(unpackFWZ(notFwz).length, -1);
}

// The header's length is outside data: it may not steer a huge allocation,
// and a stream that disagrees with it is damaged.
TEST_F(CompressionTest, RefusesFWZWhoseHeaderLies)
{
    const std::vector<uint8_t> data = patternBytes(3000);
    // Two huge lengths, one byte too few, one too many, and 0. makeFWZ takes a negative value as
    // "use the real length", so 0 does reach the header as a false length.
    const int64_t lies[] = {0xFFFFFFFFll, 0x7FFFFFFFll, 2999, 3001, 0};
    for (int64_t declared : lies) {
        Inflated r = unpackFWZ(makeFWZ(data, 2, 0, declared));
        EXPECT_EQ(r.length, -1) << declared;
        EXPECT_TRUE(r.outWasNull);
    }
    Inflated corrupt = unpackFWZ([&] {
        auto v = makeFWZ(data);
        // Byte 20 lies behind the 16-byte header and the 2-byte zlib header, so the compressed
        // data is damaged while the declared length stays true.
        v[20] ^= 0xFF;
        return v;
    }());
    EXPECT_EQ(corrupt.length, -1);
}

TEST_F(CompressionTest, UnpacksEncryptedFWZAndLeavesInputAlone)
{
    // Big enough to cross the fully encrypted first 512 words.
    const std::vector<uint8_t> data = patternBytes(40000);
    const std::vector<uint8_t> fwz = encryptFWZ(makeFWZ(data));
    const std::vector<uint8_t> before = fwz;
    Inflated r = unpackFWZ(fwz);
    EXPECT_EQ(r.length, 40000);
    EXPECT_EQ(r.bytes, data);
    // The input may be shared or read-only, so decryption has to work on a copy of its own.
    EXPECT_EQ(fwz, before);
}

TEST_F(CompressionTest, EncryptedFWZNeedsTheRightKey)
{
    const std::vector<uint8_t> fwz = encryptFWZ(makeFWZ(patternBytes(3000)));
    // Parts count from 0, so this swaps the third word of the key from SetUp. Putting it back must
    // make the same container readable again, which fails if a key stream made from the wrong key
    // is kept.
    ZipUtils::setFWZEncryptionKeyPart(2, 0xDEADBEEFu);
    EXPECT_EQ(unpackFWZ(fwz).length, -1);
    ZipUtils::setFWZEncryptionKeyPart(2, 0x0F1E2D3Cu);
    EXPECT_EQ(unpackFWZ(fwz).length, 3000);

    ZipUtils::setFWZEncryptionKey(0, 0, 0, 0);
    // Drops what the wrong-key attempt logged, so the check below sees just the lines of the next
    // unpack.
    fw::test::LogCapture::clear();
    EXPECT_EQ(unpackFWZ(fwz).length, -1);
    EXPECT_FALSE(fw::test::LogCapture::lines().empty());
}

TEST_F(CompressionTest, KeyStreamCoversFirst512WordsThenEvery64th)
{
    // The words start as zeros, so each one the key stream touches shows up as a changed value. Of
    // 1200 words, the first 512 are covered, then 512, 576 and on to 1152.
    std::vector<uint32_t> words(1200, 0);
    ASSERT_TRUE(ZipUtils::decryptCczWords(words.data(), static_cast<ssize_t>(words.size())));
    size_t changed = 0;
    for (size_t i = 0; i < 512; ++i) {
        changed += words[i] != 0;
    }
    EXPECT_GT(changed, 500u); // key-stream words are practically never 0
    for (size_t i = 512; i < words.size(); ++i) {
        if ((i - 512) % 64 != 0) {
            EXPECT_EQ(words[i], 0u) << i;
        }
    }
    EXPECT_NE(words[512], 0u);
    EXPECT_NE(words[576], 0u);
    // Words 512 and on take the stream words after the first 512, not again from 0.
    EXPECT_NE(words[512], words[0]);

    ZipUtils::setFWZEncryptionKey(0, 0, 0, 0);
    std::vector<uint32_t> untouched(4, 0);
    // When no decryption takes place the answer is false and the words must stay as they were.
    EXPECT_FALSE(ZipUtils::decryptCczWords(untouched.data(), 4));
    EXPECT_EQ(untouched, std::vector<uint32_t>(4, 0));
}
