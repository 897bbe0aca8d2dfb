// Arbitrary server bytes, in reads of varying size, through the receive
// ring with and without inflating.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "SocketFrameBuffer.h"

namespace fw::test {
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    // A read size and inflate byte, then frames: data and a heartbeat, a
    // zlib payload, a broken length.
    static const unsigned char data[] = {0x00, 0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c', 0x00, 0x00, 0x00, 0x00};
    static const unsigned char zlib[] = {0x01, 0x0d, 0x00, 0x00, 0x00, 0x78, 0x9c, 0xcb, 0x48,
                                         0xcd, 0xc9, 0xc9, 0x07, 0x00, 0x06, 0x2c, 0x02, 0x15};
    static const unsigned char broken[] = {0x00, 0xff, 0xff, 0xff, 0xff};
    const std::string seeds[] = {
        std::string(reinterpret_cast<const char*>(data), sizeof data),
        std::string(reinterpret_cast<const char*>(zlib), sizeof zlib),
        std::string(reinterpret_cast<const char*>(broken), sizeof broken),
    };
    std::vector<std::vector<uint8_t>> out;
    for (const std::string& s : seeds) {
        out.emplace_back(s.begin(), s.end());
    }
    return out;
}
} // namespace fw::test

// The first byte: bit 0 turns inflating on, the rest picks the read size.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    SocketFrameBuffer ring;
    ring.setUnzip((data[0] & 1) != 0);
    const size_t piece = 1 + (data[0] >> 1);
    std::string payload;
    for (size_t at = 1; at < size;) {
        const size_t n = piece < size - at ? piece : size - at;
        const size_t taken = ring.append(reinterpret_cast<const char*>(data) + at, n);
        at += taken;
        for (;;) {
            const auto r = ring.extract(payload);
            if (r == SocketFrameBuffer::Result::None) {
                break;
            }
            if (r == SocketFrameBuffer::Result::BadLength || r == SocketFrameBuffer::Result::TooLarge) {
                return 0;
            }
        }
        if (taken == 0) {
            return 0;
        }
    }
    return 0;
}
