// Feeds arbitrary text to the Base64 decoder.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "base/base64.h"

namespace fw::test {
// Supplies valid, padded, line-broken and malformed texts as starting inputs, then decodes each
// input it is given and checks that the reported length agrees with the buffer.
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    const std::string texts[] = {"TWFu", "TWE=", "TQ==", "SGVs\nbG8g\r\nd29y bGQh", "/+/+AAEC", "T==="};
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& t : texts) {
        seeds.emplace_back(t.begin(), t.end());
    }
    return seeds;
}
} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    unsigned char* out = nullptr;
    int n = fw::base64Decode(data, static_cast<unsigned int>(size), &out);
    if (out != nullptr) {
        // Copying n bytes reads the whole reported range, so a length past the allocation is
        // caught under a sanitizer.
        const std::vector<unsigned char> copy(out, out + n);
        std::free(out);
    } else if (n != 0) {
        std::abort(); // a length without a buffer
    }
    return 0;
}
