// The publisher's area lists as the phone line reads them: any reply body
// gives a list of rows whose texts are made of the areas' names and codes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "Network/BQURLSession.h"
#include "Views/BQPhoneAreaInputView.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using cv::BQPhoneAreaInputView;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto reply = cv::BQURLSession::decodeReply(bytes, "409");
    if (!reply) {
        return 0;
    }
    for (const cv::Value& area : BQPhoneAreaInputView::areasIn(reply->find("data"))) {
        const std::string text = BQPhoneAreaInputView::areaText(area);
        const cv::Text code = BQPhoneAreaInputView::areaValue(area);
        // The row ends with the code it picks.
        if (code && text.compare(text.size() - std::min(text.size(), code->size()), std::string::npos, *code) != 0) {
            std::abort();
        }
    }
    return 0;
}

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string reply :
         {R"({"code":"1000","data":[{"name":"Taiwan","value":"+886"},{"name":"Japan","value":81}]})",
          R"({"code":"1000","data":[7,null,{"name":["x"]},{"value":{"a":1}}]})", R"({"code":"1000","data":"x"})",
          R"({"code":"1000"})", R"({"data":[{"name":"a","value":"b"}]})"}) {
        seeds.emplace_back(reply.begin(), reply.end());
    }
    return seeds;
}

} // namespace fw::test
