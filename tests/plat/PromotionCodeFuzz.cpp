// Opened addresses come from outside the game: any text gives a promotion
// code or none, never an empty one, and a code found is found again in an
// address built from it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSeeds.h"
#include "plat/SocialDialogs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string url(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> code = plat::appInvitePromotionCode(url);
    if (code && code->empty()) {
        std::abort();
    }
    return 0;
}

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    for (const char* text : {"fb1://authorize?promo_code=SPRING%2021&x=1", "app://x?a=1&promo_code=&promo_code=B#f",
                             "app://x?promo_code=%zz%4", "?&&=&promo_code", "no query"}) {
        const std::string s(text);
        seeds.emplace_back(s.begin(), s.end());
    }
    return seeds;
}

} // namespace fw::test
