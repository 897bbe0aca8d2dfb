// Server bodies as the session decodes them: any bytes either give a reply
// whose code and message are texts, or nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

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
