/*
 * Cuts a WebSocket address apart from left to right: the scheme comes off first, then everything
 * from the first slash becomes the path, and what stands before it is split into host and port.
 * The result is reset at the start and filled step by step.
 */
#include "network/WebSocketUrl.h"

#include <strings.h>

namespace fw::network {

namespace {

bool startsWithNoCase(const std::string& text, const char* prefix, size_t length)
{
    return text.size() >= length && strncasecmp(text.c_str(), prefix, length) == 0;
}

// A decimal port from 1 to 65535; -1 otherwise.
int parsePort(const std::string& text)
{
    // Five digits at most keep the sum at or below 99999, so it cannot overflow; "65536" gets
    // through the loop and fails the range check.
    if (text.empty() || text.size() > 5) {
        return -1;
    }
    int port = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return -1;
        }
        port = port * 10 + (c - '0');
    }
    return port >= 1 && port <= 65535 ? port : -1;
}

} // namespace

bool parseWebSocketUrl(const std::string& url, WebSocketUrl& out)
{
    out = WebSocketUrl();
    std::string rest = url;
    if (startsWithNoCase(rest, "wss://", 6)) {
        out.secure = true;
        rest.erase(0, 6);
    } else if (startsWithNoCase(rest, "ws://", 5)) {
        rest.erase(0, 5);
    } else if (rest.find("://") != std::string::npos && rest.find("://") < rest.find('/')) {
        return false;
    }

    size_t slash = rest.find('/');
    // Without a slash the position is npos, and substr then takes the whole text.
    std::string authority = rest.substr(0, slash);
    out.path = slash == std::string::npos ? "/" : rest.substr(slash);

    std::string portText;
    bool hasPort = false;
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string::npos) {
            return false;
        }
        // For "[::1]:8080" close is 4, so three characters, "::1", are the host and ":8080" is
        // left.
        out.host = authority.substr(1, close - 1);
        std::string after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') {
                return false;
            }
            hasPort = true;
            portText = after.substr(1);
        }
    } else {
        size_t colon = authority.find(':');
        out.host = authority.substr(0, colon);
        if (colon != std::string::npos) {
            hasPort = true;
            portText = authority.substr(colon + 1);
        }
    }
    out.port = out.secure ? 443 : 80;
    if (hasPort && !portText.empty()) {
        out.port = parsePort(portText);
        if (out.port < 0) {
            // Replaces the -1 of parsePort, so a failed read leaves port 0.
            out.port = 0;
            return false;
        }
    }
    return !out.host.empty();
}

} // namespace fw::network
