// A page's HTML comes from a server: any bytes give a text within the bound
// that is whole UTF-8, without harm.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSeeds.h"
#include "plat/ui/HtmlText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string html(reinterpret_cast<const char*>(data), size);
    // The bound of 0 leaves no room for even one byte, and 7 makes a cut fall early, where a
    // character of several bytes can straddle it.
    for (size_t bound : {size_t{0}, size_t{7}, size_t{64}, size_t{4096}}) {
        const std::string text = plat::ui::htmlToText(html, bound);
        if (text.size() > bound) {
            std::abort();
        }
        for (size_t i = 0; i < text.size();) {
            const auto lead = static_cast<unsigned char>(text[i]);
            // Bytes 0x80 to 0xC1 cannot start a character in UTF-8, so they give 0 and abort
            // below; a length of 0 let through would keep i in place for ever.
            const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
            // A lead of 0xE4 as the last byte asks for three bytes where one is left; the test
            // comes before the loop that reads them.
            if (length == 0 || i + length > text.size()) {
                std::abort();
            }
            for (size_t k = 1; k < length; ++k) {
                if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                    std::abort();
                }
            }
            i += length;
        }
    }
    return 0;
}

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    for (const char* text : {"<p>a &amp; b</p>", "<script>x</script>y", "<!-- c -->&#x1F600;<br/>", "<a href='>'>l</a>",
                             "<ul><li>one<li>two</ul>", "\xe4\xb8\xad\xff&#0;&copy;"}) {
        const std::string s(text);
        seeds.emplace_back(s.begin(), s.end());
    }
    return seeds;
}

} // namespace fw::test
