// What a server's form parser makes of a request body: pairs split at "&",
// name and value split at the first "=", "+" read as a blank and "%XX" as a
// byte, the standard way.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace cvtest {

using FormPairs = std::vector<std::pair<std::string, std::string>>;

inline std::string decodeFormComponent(const std::string& text)
{
    auto hex = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

inline FormPairs decodeForm(const std::string& body)
{
    FormPairs pairs;
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) {
            end = body.size();
        }
        const std::string pair = body.substr(start, end - start);
        const size_t equals = pair.find('=');
        if (equals == std::string::npos) {
            pairs.emplace_back(decodeFormComponent(pair), std::string());
        } else {
            pairs.emplace_back(decodeFormComponent(pair.substr(0, equals)),
                               decodeFormComponent(pair.substr(equals + 1)));
        }
        start = end + 1;
    }
    return pairs;
}

} // namespace cvtest
