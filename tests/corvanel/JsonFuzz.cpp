// Server replies: any bytes parse to a value or are refused, and what parses
// writes back to JSON that parses to the same value.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Core/CVJson.h"
#include "FuzzSeeds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto value = cv::parseJson(std::string(reinterpret_cast<const char*>(data), size));
    if (!value) {
        return 0;
    }
    auto text = cv::writeJson(*value);
    if (!text || !(cv::parseJson(*text) == value)) {
        std::abort();
    }
    return 0;
}

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    const std::string reply = R"({"code":"1000","message":"ok","data":{"sessionid":"s","token":"t","userid":1,)"
                              R"("list":[1.5,-2,true,null,"\u4e2d\n"]}})";
    return {std::vector<uint8_t>(reply.begin(), reply.end())};
}

} // namespace fw::test
