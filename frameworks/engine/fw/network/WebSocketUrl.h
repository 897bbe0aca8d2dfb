// The parts of a WebSocket URL that a connection needs.
#pragma once

#include <string>

namespace fw::network {

struct WebSocketUrl {
    std::string host; // without the brackets of an IPv6 address
    int port = 0;
    std::string path = "/"; // with its query, always beginning with "/"
    bool secure = false;
};

// Reads "ws://" or "wss://" (in any case; a text without a scheme counts as
// "ws://"), the authority up to the first "/", a port only from a colon inside
// the authority ("[::1]:8080" for IPv6), and the rest as the path. A missing
// or empty port gives 80, or 443 for "wss". False, with out holding what was
// read, for another scheme, an empty host or a port that is not a number from
// 1 to 65535.
bool parseWebSocketUrl(const std::string& url, WebSocketUrl& out);

} // namespace fw::network
