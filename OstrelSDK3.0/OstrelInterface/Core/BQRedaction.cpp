#include "Core/BQRedaction.h"

#include <strings.h>

#include <cstring>

namespace cv {

namespace {

const char* const kSecretNames[] = {
    "password", "oldPwd",        "newPwd",  "randPwd",  "randomPwd", "token",     "sdkToken",
    "sessionid", "signature",    "authorization", "smscode", "mailcode", "validCode", "LoginInfo",
};

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Form decoding of a name: "+" is a blank, "%XX" a byte; a stray "%" stays.
std::string decodeFormText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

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
        if (equals != std::string::npos && isSecretName(decodeFormText(pair.substr(0, equals)))) {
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
