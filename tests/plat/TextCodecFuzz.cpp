// Escapes and Base64 come from addresses, files and servers: any bytes give
// an answer without harm, and what is decoded encodes and decodes back to
// itself.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSeeds.h"
#include "plat/TextCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Decoding may not lengthen the text, since an escape turns three bytes into one. Encoding
    // with no punctuation kept must decode to the very same bytes.
    const std::string decoded = plat::percentDecode(text, plat::PlusSign::Blank);
    if (decoded.size() > text.size() || plat::percentDecode(plat::percentEncode(text, "")) != text) {
        std::abort();
    }
    for (plat::Base64Reading reading : {plat::Base64Reading::Standard, plat::Base64Reading::DropUnpadded,
                                        plat::Base64Reading::Groups, plat::Base64Reading::Strict}) {
        std::string bytes;
        // A refusal is a proper answer, so there is nothing to compare.
        if (!plat::base64Decode(text, &bytes, reading)) {
            continue;
        }
        std::string again;
        // Four characters give at most three bytes and a short end at most two: 7 characters allow
        // 1 * 3 + 2 = 5. The second text has line breaks, which Strict refuses, so Standard reads
        // it instead.
        if (bytes.size() > text.size() / 4 * 3 + 2 ||
            !plat::base64Decode(plat::base64Encode(bytes, 76), &again,
                                reading == plat::Base64Reading::Strict ? plat::Base64Reading::Standard : reading) ||
            again != bytes) {
            std::abort();
        }
    }
    return 0;
}

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    // Starting points with inner padding, line breaks and broken escapes.
    for (const char* text : {"TWFu", "TWE=TWFu", "T=Fu", "TQ==TQ==", "TW\r\nFu T", "a+b%20c%zz%4", "%E4%B8%AD"}) {
        const std::string s(text);
        seeds.emplace_back(s.begin(), s.end());
    }
    return seeds;
}

} // namespace fw::test
