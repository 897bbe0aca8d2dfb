// Colour texts from configuration files and servers: any bytes give a colour
// with channels between 0 and 1 and the alpha asked for, or the clear one.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Categories/BQHexColor.h"
#include "FuzzSeeds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const plat::ui::Color c = cv::BQHexColor::colorWithHexStringAlpha(text, 0.5);
    for (double channel : {c.red, c.green, c.blue}) {
        if (!(channel >= 0.0 && channel <= 1.0)) {
            std::abort();
        }
    }
    if (c.alpha != 0.5 && !(c == plat::ui::Color::clear())) {
        std::abort();
    }
    cv::BQHexColor::cvStringTOColor(text);
    return 0;
}

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string s : {"#FF8800", " 0x#ff8800\n", "GG8800",
                                "\xf0\x9f\x98\x80"
                                "abcd",
                                "FF88"}) {
        seeds.emplace_back(s.begin(), s.end());
    }
    return seeds;
}

} // namespace fw::test
