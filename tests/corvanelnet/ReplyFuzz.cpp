// Server bodies as the session decodes them: any bytes either give a reply
// whose code and message are texts, or nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "Network/BQURLSession.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto reply = cv::BQURLSession::decodeReply(bytes, "103");
    if (reply) {
        // A number code has been turned into its text.
        const cv::Value* code = reply->find("code");
        if (!reply->isDict() || !reply->findString("message") || (code && code->isNumber())) {
            std::abort();
        }
    }
    return 0;
}

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string reply : {R"({"code":"1000","data":{"sessionid":"s","list":[1,"x"]}})",
                                    R"({"code":3001,"errorMsg":"x","message":null})", R"([{"code":"1000"}])",
                                    R"({"code":{"a":1},"message":7})", "<html>502</html>"}) {
        seeds.emplace_back(reply.begin(), reply.end());
    }
    return seeds;
}

} // namespace fw::test
