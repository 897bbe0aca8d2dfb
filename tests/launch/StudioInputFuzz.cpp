// What the studio glue reads from outside: a studio reply's body, and a
// script's order and command arguments. Any bytes give a verdict, a purchase
// request or nothing, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "editor-support/sinew/Json.h"
#include "platform/NV_Adapter.h"
#include "sdk/YKStudioRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const YKStudioReply reply = YKStudioRequest::judge(200, bytes);
    if (reply.outcome == YKStudioReply::Outcome::Succeeded && !reply.reply.isDict()) {
        std::abort();
    }
    reply.data().findString("Token");
    // A server id, when there is one, is a number's text.
    const std::optional<YKPayInfo> info = NV_Adapter::payInfoFromOrder(bytes);
    if (info && info->serverID && info->serverID->empty()) {
        std::abort();
    }
    if (sinew::Json* json = sinew::Json_create(bytes.c_str())) {
        sinew::Json_getString(json, "playerlevel", "1");
        sinew::Json_dispose(json);
    }
    return 0;
}

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    for (const char* text :
         {R"({"Code":0,"Message":"","Data":{"Token":"T","OrderId":"o","SdkUserId":"s"}})", R"({"Code":"0"})",
          R"({"UserID":"u","PlayerID":"p","OrderID":"o","ProductID":"gem6",)"
          R"("ProductName":"Gems","Price":0.99,"NotifyUrl":"x","ServerID":7})",
          R"({"PlayerLevel":"12","PlayerName":"A&B"})"}) {
        const std::string s(text);
        seeds.emplace_back(s.begin(), s.end());
    }
    return seeds;
}

} // namespace fw::test
