#include "Core/BQRedaction.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "plat/TextCodec.h"

namespace cv {

namespace {

const char* const kSecretNames[] = {
    "password",  "oldPwd",    "newPwd",        "randPwd", "randomPwd", "token",     "sdkToken",
    "sessionid", "signature", "authorization", "smscode", "mailcode",  "validCode", "LoginInfo",
};

} // namespace

const char* const BQRedaction::kMask = "<redacted>";

bool BQRedaction::isSecretName(const std::string& name)
{
    for (const char* secret : kSecretNames) {
        if (name.size() == std::strlen(secret) && ::strncasecmp(name.data(), secret, name.size()) == 0) {
            return true;
        }
    }
    return false;
}

std::string BQRedaction::redactFormBody(const std::string& body)
{
    std::string out;
    out.reserve(body.size());
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) {
            end = body.size();
        }
        const std::string pair = body.substr(start, end - start);
        const size_t equals = pair.find('=');
        if (equals != std::string::npos &&
            isSecretName(plat::percentDecode(pair.substr(0, equals), plat::PlusSign::Blank))) {
            out += pair.substr(0, equals + 1);
            out += kMask;
        } else {
            out += pair;
        }
        if (end == body.size()) {
            break;
        }
        out += '&';
        start = end + 1;
    }
    return out;
}

Value BQRedaction::redactValue(const Value& value)
{
    if (value.isArray()) {
        Value out = Value::array({});
        for (const Value& item : value.arrayItems()) {
            out.append(redactValue(item));
        }
        return out;
    }
    if (value.isDict()) {
        Value out = Value::dict({});
        for (const auto& entry : value.dictItems()) {
            out.set(entry.first, isSecretName(entry.first) ? Value(kMask) : redactValue(entry.second));
        }
        return out;
    }
    return value;
}

std::string BQRedaction::serverOf(const std::string& url)
{
    // A scheme is a letter, then letters, digits, "+", "-" or ".".
    size_t colon = 0;
    while (colon < url.size() && (std::isalpha(static_cast<unsigned char>(url[colon])) ||
                                  (colon > 0 && (std::isdigit(static_cast<unsigned char>(url[colon])) ||
                                                 url[colon] == '+' || url[colon] == '-' || url[colon] == '.')))) {
        ++colon;
    }
    if (colon == 0 || colon >= url.size() || url[colon] != ':') {
        return "an address without a scheme";
    }
    const std::string scheme = url.substr(0, colon + 1);
    if (url.compare(colon + 1, 2, "//") != 0) {
        return scheme;
    }
    const size_t start = colon + 3;
    const size_t end = std::min(url.find_first_of("/?#\\", start), url.size());
    const std::string authority = url.substr(start, end - start);
    const size_t at = authority.rfind('@');
    std::string host = at == std::string::npos ? authority : authority.substr(at + 1);
    // Only what a host and port can hold reaches the log.
    host.erase(std::remove_if(host.begin(), host.end(),
                              [](char c) {
                                  return !(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ||
                                           c == ':' || c == '[' || c == ']' || c == '_');
                              }),
               host.end());
    return scheme + "//" + host;
}

} // namespace cv
