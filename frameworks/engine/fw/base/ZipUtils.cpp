/*
 * Inflates zlib and gzip data into malloc'd buffers that the caller frees, and unpacks the FWZ
 * container. The plain entry points share inflateGrowing(), which enlarges its output until the
 * stream ends or a limit is met; a FWZ buffer states its inflated length and is unpacked in one
 * call. Containers whose fourth byte is 'p' are first decrypted with a key stream derived from
 * four key parts. Parts and stream are process-wide under one mutex, and the parts must be set
 * before such a container is opened.
 */
#include "base/ZipUtils.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <zlib.h>

#include "base/fwLog.h"

namespace fw {

namespace {

constexpr ssize_t kDefaultInflateHint = 256 * 1024;
// The header as read here: 4 bytes of magic, a 16-bit compression type, a 16-bit version, 4 bytes
// that are skipped, and the 32-bit inflated length at offset 12, all big-endian.
constexpr ssize_t kFWZHeaderSize = 16;
constexpr size_t kKeyStreamWords = 1024;

// The FWZp key and the key stream derived from it.
struct FWZKey {
    std::mutex mutex;
    uint32_t parts[4] = {0, 0, 0, 0};
    uint32_t stream[kKeyStreamWords] = {};
    // Cleared when a key part changes, so the stream is derived once per key and not once per
    // buffer.
    bool streamReady = false;
};

FWZKey& fwzKey()
{
    static FWZKey key;
    return key;
}

// Six cycles of the XXTEA mixing step over a zeroed block of 1024 words.
void computeKeyStream(const uint32_t key[4], uint32_t* stream)
{
    constexpr uint32_t delta = 0x9E3779B9u;
    std::memset(stream, 0, kKeyStreamWords * sizeof(uint32_t));
    uint32_t sum = 0;
    uint32_t z = stream[kKeyStreamWords - 1];
    // XXTEA runs 6 + 52 / n cycles over n words; with n = 1024 the division gives 0, hence 6.
    for (int cycle = 0; cycle < 6; ++cycle) {
        sum += delta;
        // This varies which key part a word takes. In the first cycle sum is 0x9E3779B9, so e is 2
        // and words 0 to 3 use parts 2, 3, 0 and 1.
        const uint32_t e = (sum >> 2) & 3;
        for (size_t p = 0; p < kKeyStreamWords; ++p) {
            // The block is mixed in place: the last word's neighbour wraps round to word 0, which
            // this cycle has already changed. The order of the steps therefore shapes the whole
            // stream.
            const uint32_t y = stream[(p + 1) % kKeyStreamWords];
            const uint32_t mx = (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
            stream[p] += mx;
            z = stream[p];
        }
    }
}

uint32_t readBigEndian32(const unsigned char* p)
{
    // Built byte by byte, so neither the host's byte order nor the pointer's alignment matters: 00
    // 00 01 02 gives 258.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint16_t readBigEndian16(const unsigned char* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// What inflateGrowing answers when the output would pass its limit.
constexpr int kPastLimit = -100;

// Inflates into a growing buffer of at most maxLength bytes; answers a zlib
// code (or kPastLimit) and leaves the buffer (possibly grown) in *out and the
// written length in *outLength. With keepFirst a longer stream is cut to its
// first maxLength bytes instead.
int inflateGrowing(const unsigned char* in, ssize_t inLength, unsigned char** out, ssize_t* outLength,
                   ssize_t bufferSize, ssize_t maxLength = ZipUtils::kMaxInflatedLength, bool keepFirst = false)
{
    // zlib counts its input in an unsigned int, so a longer one would be cut by the cast below.
    if (inLength < 0 || static_cast<unsigned long long>(inLength) > UINT_MAX) {
        return Z_DATA_ERROR;
    }
    // One byte past the limit tells a stream that ends exactly at it from
    // one that goes on.
    const bool limited = maxLength < ZipUtils::kMaxInflatedLength;
    const bool cut = limited && keepFirst;
    ssize_t capacity = ZipUtils::kMaxInflatedLength;
    // A limit of 100 allows 101 bytes, and the 101st proves the stream too long. When cutting, 100
    // will do, as the excess is dropped anyway.
    if (limited) {
        capacity = cut ? maxLength : maxLength + 1;
    }
    if (capacity <= 0) {
        return Z_BUF_ERROR;
    }
    if (bufferSize > capacity) {
        bufferSize = capacity;
    }
    *out = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bufferSize)));
    if (*out == nullptr) {
        return Z_MEM_ERROR;
    }

    z_stream stream;
    std::memset(&stream, 0, sizeof(stream));
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inLength);
    stream.next_out = *out;
    stream.avail_out = static_cast<uInt>(bufferSize);

    // 15 + 32: a zlib or a gzip header, detected from the data.
    int err = inflateInit2(&stream, 15 + 32);
    if (err != Z_OK) {
        return err;
    }

    for (;;) {
        err = inflate(&stream, Z_NO_FLUSH);
        if (err == Z_STREAM_END) {
            break;
        }
        // The stream wants a preset dictionary and there is none to give it, so it counts as
        // damaged.
        if (err == Z_NEED_DICT) {
            err = Z_DATA_ERROR;
        }
        if (err == Z_DATA_ERROR || err == Z_MEM_ERROR || err == Z_STREAM_ERROR) {
            inflateEnd(&stream);
            return err;
        }
        if (stream.avail_out != 0) {
            // Output room left but no stream end: the input ran out (a
            // truncated stream). More room would never help.
            inflateEnd(&stream);
            return Z_BUF_ERROR;
        }
        if (bufferSize >= capacity && cut) {
            break; // the rest is more than the reader takes
        }
        if (bufferSize >= capacity) {
            inflateEnd(&stream);
            return limited ? kPastLimit : Z_MEM_ERROR;
        }
        ssize_t grownSize = bufferSize * 2 > capacity ? capacity : bufferSize * 2;
        unsigned char* grown = static_cast<unsigned char*>(std::realloc(*out, static_cast<size_t>(grownSize)));
        // A failed realloc leaves the old block alive; *out still points to it, so the caller can
        // free it.
        if (grown == nullptr) {
            inflateEnd(&stream);
            return Z_MEM_ERROR;
        }
        *out = grown;
        // The block may have moved, so next_out is set afresh. avail_out was 0, which means
        // exactly bufferSize bytes are written and output continues behind them.
        stream.next_out = grown + bufferSize;
        stream.avail_out = static_cast<uInt>(grownSize - bufferSize);
        bufferSize = grownSize;
    }
    if (limited && static_cast<ssize_t>(stream.total_out) > maxLength) {
        inflateEnd(&stream);
        return kPastLimit;
    }

    *outLength = static_cast<ssize_t>(stream.total_out);
    return inflateEnd(&stream);
}

} // namespace

ssize_t ZipUtils::inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                        ssize_t outLengthHint)
{
    if (out == nullptr) {
        return 0;
    }
    *out = nullptr;
    if (in == nullptr || inLength <= 0) {
        fw::log("ZipUtils: nothing to inflate");
        return 0;
    }
    ssize_t outLength = 0;
    // A hint of zero or less becomes one byte, because doubling from 0 would never grow the
    // buffer.
    int err = inflateGrowing(in, inLength, out, &outLength, outLengthHint > 0 ? outLengthHint : 1);
    if (err != Z_OK) {
        switch (err) {
        case Z_MEM_ERROR:
            fw::log("ZipUtils: out of memory while inflating");
            break;
        case Z_BUF_ERROR:
            fw::log("ZipUtils: compressed data ends early");
            break;
        default:
            fw::log("ZipUtils: invalid compressed data (%d)", err);
            break;
        }
        // An error may leave a partly filled buffer, which is freed here. A return of 0 with *out
        // set is different: the stream inflated to nothing, and the caller still has a buffer to
        // free.
        std::free(*out);
        *out = nullptr;
        return 0;
    }
    return outLength;
}

ssize_t ZipUtils::inflateMemoryWithLimit(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                         ssize_t maxLength, bool keepFirst)
{
    if (out == nullptr) {
        return 0;
    }
    *out = nullptr;
    if (in == nullptr || inLength <= 0 || maxLength < 0) {
        return 0;
    }
    ssize_t outLength = 0;
    // A small limit gets its full size at once, extra byte included (100 gives 101), so the buffer
    // need not grow; larger limits start at 256 KB.
    ssize_t hint = maxLength < kDefaultInflateHint ? maxLength + 1 : kDefaultInflateHint;
    int err = inflateGrowing(in, inLength, out, &outLength, hint, maxLength, keepFirst);
    if (err != Z_OK) {
        std::free(*out);
        *out = nullptr;
        // -1 is kept for output past the limit; the other failures return 0.
        if (err == kPastLimit) {
            fw::log("ZipUtils: the inflated data is larger than the %zd bytes it may have", maxLength);
            return -1;
        }
        fw::log("ZipUtils: the data does not inflate (%d)", err);
        return 0;
    }
    return outLength;
}

ssize_t ZipUtils::inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out)
{
    return inflateMemoryWithHint(in, inLength, out, kDefaultInflateHint);
}

bool ZipUtils::isGZipBuffer(const unsigned char* buffer, ssize_t length)
{
    return buffer != nullptr && length >= 2 && buffer[0] == 0x1F && buffer[1] == 0x8B;
}

bool ZipUtils::isFWZBuffer(const unsigned char* buffer, ssize_t length)
{
    // The minimum of 16 bytes lets inflateFWZBuffer() read the header fields without further
    // length checks. '!' marks a plain body, 'p' an encrypted one.
    return buffer != nullptr && length >= kFWZHeaderSize && buffer[0] == 'C' && buffer[1] == 'C' && buffer[2] == 'Z' &&
           (buffer[3] == '!' || buffer[3] == 'p');
}

void ZipUtils::setFWZEncryptionKeyPart(int index, uint32_t value)
{
    if (index < 0 || index > 3) {
        fw::log("ZipUtils: key part index %d is out of range 0..3", index);
        return;
    }
    FWZKey& key = fwzKey();
    std::lock_guard<std::mutex> lock(key.mutex);
    // Setting the same value again keeps the derived stream and saves computing it anew.
    if (key.parts[index] != value) {
        key.parts[index] = value;
        key.streamReady = false;
    }
}

void ZipUtils::setFWZEncryptionKey(uint32_t part0, uint32_t part1, uint32_t part2, uint32_t part3)
{
    setFWZEncryptionKeyPart(0, part0);
    setFWZEncryptionKeyPart(1, part1);
    setFWZEncryptionKeyPart(2, part2);
    setFWZEncryptionKeyPart(3, part3);
}

bool ZipUtils::decryptCczWords(uint32_t* data, ssize_t wordCount)
{
    FWZKey& key = fwzKey();
    std::lock_guard<std::mutex> lock(key.mutex);
    if (key.parts[0] == 0 && key.parts[1] == 0 && key.parts[2] == 0 && key.parts[3] == 0) {
        fw::log("ZipUtils: encrypted FWZ data but no key was set");
        return false;
    }
    if (!key.streamReady) {
        computeKeyStream(key.parts, key.stream);
        key.streamReady = true;
    }

    constexpr ssize_t kFullyEncryptedWords = 512;
    constexpr ssize_t kStride = 64;
    size_t b = 0;
    ssize_t i = 0;
    for (; i < wordCount && i < kFullyEncryptedWords; ++i) {
        data[i] ^= key.stream[b++];
    }
    // Past word 512 one word in 64 is encrypted: in a block of 640 words, those at 512 and 576. b
    // carries on from 512, so the stream is used up after 512 such words and starts over at word
    // 33280.
    for (; i < wordCount; i += kStride) {
        data[i] ^= key.stream[b++];
        if (b >= kKeyStreamWords) {
            b = 0;
        }
    }
    return true;
}

int ZipUtils::inflateFWZBuffer(const unsigned char* buffer, ssize_t length, unsigned char** out)
{
    if (out == nullptr) {
        return -1;
    }
    *out = nullptr;
    if (!isFWZBuffer(buffer, length)) {
        fw::log("ZipUtils: not a FWZ buffer");
        return -1;
    }

    // Both fields lie before offset 12, outside the encrypted part, so they can be checked before
    // decryption.
    const uint16_t compressionType = readBigEndian16(buffer + 4);
    const uint16_t version = readBigEndian16(buffer + 6);
    // Decrypted copy of the encrypted part; empty for the plain container.
    std::vector<unsigned char> plain;
    const unsigned char* body = buffer; // the bytes from which offsets 12 and 16 are read

    if (buffer[3] == '!') {
        if (version > 2) {
            fw::log("ZipUtils: unsupported FWZ version %u", unsigned(version));
            return -1;
        }
        if (compressionType != 0) {
            fw::log("ZipUtils: unsupported FWZ compression %u", unsigned(compressionType));
            return -1;
        }
    } else {
        if (version != 0) {
            fw::log("ZipUtils: unsupported encrypted FWZ version %u", unsigned(version));
            return -1;
        }
        if (compressionType != 0) {
            fw::log("ZipUtils: unsupported FWZ compression %u", unsigned(compressionType));
            return -1;
        }
        // Decrypt a private copy: the caller's buffer stays as it was.
        plain.assign(buffer, buffer + length);
        // Encryption starts at offset 12 and so covers the declared length. A tail of 1 to 3 bytes
        // is left as it is: 1001 bytes give 247 words and one loose byte.
        const ssize_t words = (length - 12) / 4;
        std::vector<uint32_t> data(static_cast<size_t>(words));
        std::memcpy(data.data(), plain.data() + 12, static_cast<size_t>(words) * 4);
        if (!decryptCczWords(data.data(), words)) {
            return -1;
        }
        std::memcpy(plain.data() + 12, data.data(), static_cast<size_t>(words) * 4);
        body = plain.data();
    }

    // Read from body and not from buffer, because in an encrypted container this field makes sense
    // only after decryption.
    const uint32_t declared = readBigEndian32(body + 12);
    const ssize_t compressedLength = length - kFWZHeaderSize;
    // A header may claim any length: never allocate more than the data could
    // inflate to, nor more than the answer can express.
    if (static_cast<ssize_t>(declared) > compressedLength * kMaxDeflateRatio || declared > INT_MAX) {
        fw::log("ZipUtils: FWZ header claims %u bytes from %lld compressed bytes", unsigned(declared),
                static_cast<long long>(compressedLength));
        return -1;
    }

    *out = static_cast<unsigned char*>(std::malloc(declared > 0 ? declared : 1));
    // At least one byte was asked for, since malloc(0) may return null and an empty payload would
    // then pass for a lack of memory.
    if (*out == nullptr) {
        fw::log("ZipUtils: out of memory for %u bytes", unsigned(declared));
        return -1;
    }
    // uncompress() takes the room available in destLength and puts the written length there. It
    // reads zlib streams but not gzip, and fails if the output would exceed the declared length.
    uLongf destLength = declared;
    int err = uncompress(*out, &destLength, body + kFWZHeaderSize, static_cast<uLong>(compressedLength));
    if (err != Z_OK || destLength != declared) {
        // A stream shorter than its header says would leave unwritten bytes
        // in the answer: that is damage too.
        fw::log("ZipUtils: FWZ data does not inflate to its declared length (%d)", err);
        std::free(*out);
        *out = nullptr;
        return -1;
    }
    // The test against INT_MAX above keeps this cast exact. 0 is a success with an allocated
    // buffer; failures return -1.
    return static_cast<int>(declared);
}

} // namespace fw
