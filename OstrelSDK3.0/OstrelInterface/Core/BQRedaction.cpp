#include "Core/BQRedaction.h"

#include <strings.h>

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

} // namespace cv
