// Inflating zlib and gzip buffers and the engine's FWZ container (plain or
// with its encrypted variant). Output buffers are malloc'ed for the caller,
// who frees them with free().
#pragma once

#include <cstdint>
#include <sys/types.h>

namespace fw {

class ZipUtils {
public:
    // Inflates a zlib or gzip stream (the header is detected) into a buffer
    // that starts at outLengthHint bytes and doubles while it is full. Answers
    // the inflated length; on any error *out is null and the answer is 0.
    static ssize_t inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                         ssize_t outLengthHint);
    // The same with a first buffer of 256 KiB.
    static ssize_t inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out);
    // The same, for data from outside whose inflated size has a bound: never
    // holds more than maxLength + 1 bytes. Answers -1 (with *out null) when
    // the stream would inflate past maxLength bytes; 0 on any other error.
    // With keepFirst a longer stream is cut to its first maxLength bytes (the
    // rest never inflated), for formats whose size bounds what they read.
    static ssize_t inflateMemoryWithLimit(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                          ssize_t maxLength, bool keepFirst = false);

    static bool isGZipBuffer(const unsigned char* buffer, ssize_t length);
    static bool isFWZBuffer(const unsigned char* buffer, ssize_t length);
    // Unpacks a FWZ container (plain "FWZ!" or encrypted "FWZp"). Answers the
    // uncompressed length, or -1 (with *out null) when the container is
    // refused or damaged. The input is left untouched.
    static int inflateFWZBuffer(const unsigned char* buffer, ssize_t length, unsigned char** out);

    // The four 32-bit parts of the FWZp key are run-time configuration: the
    // game sets them before the first encrypted file is read. Changing a part
    // drops the key stream computed from the old key.
    static void setFWZEncryptionKeyPart(int index, uint32_t value);
    static void setFWZEncryptionKey(uint32_t part0, uint32_t part1, uint32_t part2, uint32_t part3);
    // XORs words with the key stream (so it both encrypts and decrypts).
    // Answers false, leaving the words alone, when no key part was set.
    static bool decryptCczWords(uint32_t* data, ssize_t wordCount);

    // Largest buffer inflateMemoryWithHint will grow to; past it the stream
    // counts as a memory error.
    static constexpr ssize_t kMaxInflatedLength = ssize_t(1) << 31;
    // Deflate cannot shrink data more than about 1032:1, so a FWZ header that
    // claims more than this many output bytes per input byte is lying.
    static constexpr ssize_t kMaxDeflateRatio = 1032;
};

} // namespace fw
