/*
 * Feeds a table of addresses to the WebSocket URL parser and checks whether each is accepted and,
 * if so, how it is split into host, port, path and security flag. Every case starts from a fresh
 * result object, so nothing carries over between them.
 */
#include <gtest/gtest.h>

#include "network/WebSocketUrl.h"

namespace fw::network {
namespace {

TEST(WebSocketUrl, ReadsSchemeAuthorityAndPath)
{
    struct Case {
        const char* url;
        bool valid;
        const char* host;
        int port;
        const char* path;
        bool secure;
    };
    // Without a port the scheme decides: 80 for ws, 443 for wss, also after a bare "H:". A missing
    // scheme reads as ws, brackets around an IPv6 host are dropped, and a colon after the first
    // slash belongs to the path.
    const Case cases[] = {
        {"ws://H", true, "H", 80, "/", false},
        {"wss://H", true, "H", 443, "/", true},
        {"ws://H:8080/chat", true, "H", 8080, "/chat", false},
        {"WS://H", true, "H", 80, "/", false},
        {"Wss://H/x", true, "H", 443, "/x", true},
        {"ws://H/a:b", true, "H", 80, "/a:b", false},
        {"ws://H:81/a:b?q=1", true, "H", 81, "/a:b?q=1", false},
        {"ws://[::1]:9000/x", true, "::1", 9000, "/x", false},
        {"wss://[::1]", true, "::1", 443, "/", true},
        {"ws://H:/p", true, "H", 80, "/p", false},
        {"H:81", true, "H", 81, "/", false},
        {"http://H", false, "", 80, "/", false},
        {"ws://", false, "", 80, "/", false},
        {"ws://:80/", false, "", 80, "/", false},
        {"ws://H:0", false, "H", 0, "/", false},
        {"ws://H:70000", false, "H", 0, "/", false},
        {"ws://H:8x/", false, "H", 0, "/", false},
        {"ws://[::1/", false, "", 80, "/", false},
        {"ws://[::1]x/", false, "::1", 80, "/", false},
    };
    for (const Case& c : cases) {
        WebSocketUrl url;
        EXPECT_EQ(parseWebSocketUrl(c.url, url), c.valid) << c.url;
        // The parts are compared for accepted addresses alone; a refused one promises nothing
        // about them.
        if (c.valid) {
            EXPECT_EQ(url.host, c.host) << c.url;
            EXPECT_EQ(url.port, c.port) << c.url;
            EXPECT_EQ(url.path, c.path) << c.url;
            EXPECT_EQ(url.secure, c.secure) << c.url;
        }
    }
}

} // namespace
} // namespace fw::network
