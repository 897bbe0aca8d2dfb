// The tile codec's reader on any bytes: it never writes past its capacity,
// and whatever our writer makes of the same bytes reads back unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSeeds.h"
#include "navmesh/FastLZ.h"

// Two properties are checked on one input: decompress reports no more bytes than it was given room
// for, and compress followed by decompress restores the input. An overrun that leaves the returned
// count small is visible only to a memory checker watching the heap buffers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte picks the capacity, so inputs also reach the output-full paths: 0x02 gives 2
    // * 64 + 1 = 129 and 0xff gives 16321. Zero capacity goes with empty input.
    const size_t capacity = size == 0 ? 0 : (size_t{data[0]} << 6) + 1;
    std::vector<uint8_t> out(capacity);
    const int n = fw::fastlz::decompress(data, size, out.data(), out.size());
    // A negative result is a refused block and passes. The capacity is cast to int because an
    // unsigned comparison would turn -1 into a huge count.
    if (n > static_cast<int>(capacity)) {
        std::abort();
    }

    std::vector<uint8_t> block(fw::fastlz::maxCompressedSize(size));
    const int written = fw::fastlz::compress(data, size, block.data(), block.size());
    std::vector<uint8_t> back(size);
    // The sign is tested first, since a negative count cast to size_t would become an enormous
    // block length.
    if (written < 0 || fw::fastlz::decompress(block.data(), static_cast<size_t>(written), back.data(), back.size()) !=
                           static_cast<int>(size)) {
        std::abort();
    }
    // Empty vectors may hand out null pointers, which memcmp must not be given even for zero
    // bytes.
    if (size > 0 && std::memcmp(back.data(), data, size) != 0) {
        std::abort();
    }
    return 0;
}

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds = {
        {0x02, 'a', 'b', 'c'},         {0x01, 'a', 'b', 0x40, 0x01},
        {0x00, 'a', 0xe0, 0x01, 0x00}, {0x20, 'q', 0xe0, 0xff, 0x02, 0x00},
        {0x3f, 0xff, 0x00, 0x07},
    };
    std::vector<uint8_t> text;
    for (int i = 0; i < 2000; ++i) {
        // The text has 17 characters without its terminator, so the index stays inside it and no
        // zero byte enters the seed.
        text.push_back(static_cast<uint8_t>("navigation tiles "[i % 17]));
    }
    std::vector<uint8_t> block(fastlz::maxCompressedSize(text.size()));
    // The buffer is cut to the bytes compress wrote; the call finishes before resize runs, so it
    // still sees the full size.
    block.resize(static_cast<size_t>(fastlz::compress(text.data(), text.size(), block.data(), block.size())));
    seeds.push_back(block);
    return seeds;
}

} // namespace fw::test
