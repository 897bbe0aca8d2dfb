// The game server's side of a test: a listening socket on 127.0.0.1 that
// accepts one client and reads and writes raw bytes, every wait bounded.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "LoopbackSockets.h"

namespace studiotest {

class LoopbackPeer {
public:
    LoopbackPeer() : _listener(fw::test::listenOnLoopback(_port)) {}
    ~LoopbackPeer()
    {
        closeClient();
        stopListening();
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    uint16_t port() const { return _port; }

    // Waits for the client; false when none came within the bound.
    bool accept()
    {
        if (!readable(_listener)) {
            return false;
        }
        _client = ::accept(_listener, nullptr, nullptr);
        return _client >= 0;
    }

    // Exactly n bytes, or fewer when the client closed or the bound passed.
    std::string read(size_t n)
    {
        std::string out;
        char buffer[4096];
        while (out.size() < n && readable(_client)) {
            const ssize_t got = ::recv(_client, buffer, std::min(sizeof buffer, n - out.size()), 0);
            if (got <= 0) {
                break;
            }
            out.append(buffer, static_cast<size_t>(got));
        }
        return out;
    }

    // True when the client closed its end: a read gives end of file, or a
    // reset when the client left bytes of ours unread.
    bool clientClosed()
    {
        char byte;
        return readable(_client) && ::recv(_client, &byte, 1, 0) <= 0;
    }

    bool send(const std::string& bytes) { return fw::test::sendAll(_client, bytes.data(), bytes.size()); }
    // No more bytes from this side; the client still may write.
    void finishSending() { ::shutdown(_client, SHUT_WR); }

    void closeClient()
    {
        if (_client >= 0) {
            ::close(_client);
            _client = -1;
        }
    }
    // From now on connecting to the port is refused.
    void stopListening()
    {
        if (_listener >= 0) {
            ::close(_listener);
            _listener = -1;
        }
    }

private:
    static bool readable(int fd)
    {
        pollfd entry{fd, POLLIN, 0};
        return fd >= 0 && ::poll(&entry, 1, 20000) == 1;
    }

    uint16_t _port = 0;
    int _listener = -1;
    int _client = -1;
};

} // namespace studiotest
