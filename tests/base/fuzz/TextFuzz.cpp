// Feeds arbitrary bytes to the UTF-8 readers and the braced geometry parsers,
// and checks that what converts also converts back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "base/fwConvertUTF.h"
#include "base/fwUTF8.h"
#include "math/GeometryFromString.h"

namespace fw::test {
// Seeds the run with mixed-width UTF-8 and braced numbers, then puts one input through the readers
// in turn. The converters are checked against each other and by a round trip, and a mismatch
// aborts so that the fuzzer records it. The parsers and the bounded conversion only have to
// return.
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    const std::string texts[] = {
        "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80",
        "plain ascii",
        "{{1,2},{3,4}}",
        "{1.25,-2}",
        "\xE3\x80\x80\xEA\xB0\x80",
        "\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF",
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& t : texts) {
        seeds.emplace_back(t.begin(), t.end());
    }
    return seeds;
}
} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace fw::StringUtils;
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::u16string u16;
    std::u32string u32;
    const bool to16 = UTF8ToUTF16(text, u16);
    const bool to32 = UTF8ToUTF32(text, u32);
    // Both converters must agree on which input is malformed.
    if (to16 != to32) {
        std::abort();
    }
    if (to32) {
        std::string back;
        if (!UTF32ToUTF8(u32, back) || back != text) {
            std::abort();
        }
    }

    StringUTF8 s(text);
    // The length counts code points, not bytes: the first seed is 10 bytes long but has length 4.
    if (to32 && s.length() != u32.size()) {
        std::abort();
    }
    if (s.length() > 0) {
        s.insert(s.length() / 2, text);
        s.deleteChar(0);
        (void)s.getAsCharSequence();
    }
    (void)getCharacterCountInUTF8String(text);

    // The core on a tight target, so the bounds are tested.
    const uint8_t* src = data;
    // Room for three units, so four ASCII letters already run out of space.
    char16_t small[3];
    char16_t* dst = small;
    (void)fw::convertUtf8ToUtf16(src, data + size, dst, small + 3, fw::ConversionFlags::LENIENT);

    (void)fw::RectFromString(text);
    (void)fw::PointFromString(text);
    (void)fw::SizeFromString(text);
    return 0;
}
