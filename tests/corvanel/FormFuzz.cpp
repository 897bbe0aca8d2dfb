// Request bodies carry whatever the player typed: any names and values encode
// into a body that a server's form parser reads back as exactly those pairs,
// and masking secrets keeps every other pair as it was. Any bytes given to
// the masker or the address check are handled without a fault.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Core/BQRedaction.h"
#include "FormDecoding.h"
#include "Foundation/BQHostSets.h"
#include "FuzzSeeds.h"
#include "Network/BQRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    cv::BQRedaction::redactFormBody(input);
    cv::BQHostSets::isSecureAddress(input);

    // Names and values alternate, separated by NUL bytes.
    cv::BQRequest::Fields fields;
    size_t start = 0;
    bool name = true;
    std::string pending;
    while (start <= input.size()) {
        size_t end = input.find('\0', start);
        if (end == std::string::npos) {
            end = input.size();
        }
        const std::string part = input.substr(start, end - start);
        if (name) {
            pending = part;
        } else {
            fields.emplace_back(pending, part);
        }
        name = !name;
        start = end + 1;
    }
    if (fields.empty()) {
        return 0;
    }

    const std::string body = cv::BQRequest::formEncode(fields);
    const cvtest::FormPairs decoded = cvtest::decodeForm(body);
    if (decoded.size() != fields.size()) {
        std::abort();
    }
    const cvtest::FormPairs masked = cvtest::decodeForm(cv::BQRedaction::redactFormBody(body));
    for (size_t i = 0; i < fields.size(); ++i) {
        if (decoded[i].first != fields[i].first || decoded[i].second != *fields[i].second) {
            std::abort();
        }
        const bool secret = cv::BQRedaction::isSecretName(fields[i].first);
        if (masked[i].first != fields[i].first ||
            masked[i].second != (secret ? std::string(cv::BQRedaction::kMask) : *fields[i].second)) {
            std::abort();
        }
    }
    return 0;
}

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    using namespace std::string_literals;
    const std::string seeds[] = {
        "username\0a&b=c+d\0password\0p%w\0Token\0t"s,
        "file1\0/9j/4AAQ+==\0content\0\xe4\xb8\xad\n"s,
        "https://203.0.113.46:10266//"s,
    };
    std::vector<std::vector<uint8_t>> out;
    for (const std::string& seed : seeds) {
        out.emplace_back(seed.begin(), seed.end());
    }
    return out;
}

} // namespace fw::test
