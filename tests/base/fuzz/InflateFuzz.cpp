// Feeds arbitrary bytes to the zlib/gzip inflater (unbounded and bounded)
// and the FWZ container reader (plain and encrypted).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../CompressionFixtures.h"
#include "FuzzSeeds.h"
#include "base/ZipUtils.h"

namespace fw::test {
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    ZipUtils::setFWZEncryptionKey(0x01020304u, 0x05060708u, 0x090A0B0Cu, 0x0D0E0F10u);
    const std::vector<uint8_t> data = patternBytes(5000);
    return {
        deflateBytes(data, 31), deflateBytes(data, 15),    deflateBytes({}, 31),
        makeFWZ(data),          makeFWZ(patternBytes(40)), encryptFWZ(makeFWZ(data)),
    };
}
} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool keySet = [] {
        fw::ZipUtils::setFWZEncryptionKey(0x01020304u, 0x05060708u, 0x090A0B0Cu, 0x0D0E0F10u);
        return true;
    }();
    (void)keySet;

    unsigned char* out = nullptr;
    ssize_t n = fw::ZipUtils::inflateMemoryWithHint(data, static_cast<ssize_t>(size), &out, 64);
    if (out != nullptr) {
        // Read every byte reported so the sanitizer checks the length.
        const std::vector<unsigned char> copy(out, out + n);
        std::free(out);
    }
    // The bounded inflater, with a limit taken from the input so both sides
    // of it are reached.
    const ssize_t limit = size > 0 ? data[0] * 64 : 0;
    out = nullptr;
    ssize_t bounded = fw::ZipUtils::inflateMemoryWithLimit(data, static_cast<ssize_t>(size), &out, limit);
    if (out != nullptr) {
        if (bounded > limit) {
            std::abort();
        }
        const std::vector<unsigned char> copy(out, out + bounded);
        std::free(out);
    }

    if (fw::ZipUtils::isFWZBuffer(data, static_cast<ssize_t>(size))) {
        out = nullptr;
        int m = fw::ZipUtils::inflateFWZBuffer(data, static_cast<ssize_t>(size), &out);
        if (out != nullptr) {
            const std::vector<unsigned char> copy(out, out + m);
            std::free(out);
        }
    }
    fw::ZipUtils::isGZipBuffer(data, static_cast<ssize_t>(size));
    return 0;
}
