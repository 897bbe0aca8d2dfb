/*
 * Masks secret values and cuts addresses and codes down to what a log line may show. Form bodies
 * and value trees both ask isSecretName, so one list of names governs the two. Addresses and codes
 * are instead held to the characters they may contain. The input is never changed; each result is
 * a new value.
 */
#include "Core/BQRedaction.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "plat/TextCodec.h"

namespace cv {

namespace {

// A name added here counts for form bodies and replies alike. Names are matched whole, so a longer
// variant needs its own entry.
const char* const kSecretNames[] = {
    "password",  "oldPwd",    "newPwd",        "randPwd", "randomPwd", "token",     "sdkToken",
    "sessionid", "signature", "authorization", "smscode", "mailcode",  "validCode", "LoginInfo",
};

// ASCII only, whatever the locale says of other bytes.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Letters, digits, "-", ".", "_" and "~": the characters of a host name.
bool isUnreserved(char c)
{
    return isLetter(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

} // namespace

const char* const BQRedaction::kMask = "<redacted>";

bool BQRedaction::isSecretName(const std::string& name)
{
    for (const char* secret : kSecretNames) {
        // The lengths must agree first: comparing only name.size() characters would let "tok" pass
        // for "token", and an empty name match every entry.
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
        // The name is decoded only for the test and written back as it came: "a=1&%74oken=xy"
        // gives "a=1&%74oken=<redacted>". A piece without "=" has no value to mask and is copied.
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
            // A secret entry is replaced whole, even when it holds a dictionary or an array; other
            // entries are searched further down.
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
    const auto inScheme = [](char c, bool first) {
        return isLetter(c) || (!first && (isDigit(c) || c == '+' || c == '-' || c == '.'));
    };
    while (colon < url.size() && inScheme(url[colon], colon == 0)) {
        ++colon;
    }
    // A colon index of 0 covers both an empty address and one that does not start with a letter.
    if (colon == 0 || colon >= url.size() || url[colon] != ':') {
        return "an address without a scheme";
    }
    const std::string scheme = url.substr(0, colon + 1);
    if (url.compare(colon + 1, 2, "//") != 0) {
        return scheme;
    }
    const size_t start = colon + 3;
    // Without a delimiter the search gives npos, which min turns into the end of the text. A
    // backslash counts because browsers read it as a slash in web addresses.
    const size_t end = std::min(url.find_first_of("/?#\\", start), url.size());
    std::string authority = url.substr(start, end - start);
    // Everything up to the last "@" is the user and password, whatever they
    // hold.
    const size_t at = authority.rfind('@');
    // "u:p@host:80" becomes "host:80". Taking the last "@" keeps a password that itself contains
    // one from leaving its tail behind.
    if (at != std::string::npos) {
        authority.erase(0, at + 1);
    }
    // The host ends at the first character no host can hold: what follows
    // it is no part of the server's name and may be a session id or a token.
    size_t length = 0;
    bool whole = true;
    if (!authority.empty() && authority[0] == '[') {
        // An IPv6 literal, with its zone ("%25eth0") when it has one.
        length = 1;
        while (length < authority.size() &&
               (isUnreserved(authority[length]) || authority[length] == ':' || authority[length] == '%')) {
            ++length;
        }
        whole = length < authority.size() && authority[length] == ']';
        length += whole ? 1 : 0;
    } else {
        while (length < authority.size() && isUnreserved(authority[length])) {
            ++length;
        }
    }
    // A port is read only after a complete host, so a bracket left open ends the result there.
    if (whole && length < authority.size() && authority[length] == ':') {
        size_t port = length + 1;
        while (port < authority.size() && isDigit(authority[port])) {
            ++port;
        }
        // A colon without digits is dropped: "host:" gives "host", while "host:80x" gives
        // "host:80".
        length = port > length + 1 ? port : length;
    }
    return scheme + "//" + authority.substr(0, length);
}

std::string BQRedaction::loggableCode(const Text& code)
{
    if (!code) {
        return "(none)";
    }
    const bool plain = !code->empty() && code->size() <= 16 && std::all_of(code->begin(), code->end(), [](char c) {
        return isLetter(c) || isDigit(c) || c == '-';
    });
    return plain ? *code : "(not a plain code)";
}

} // namespace cv
