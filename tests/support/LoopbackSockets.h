// Plain TCP on 127.0.0.1 for the test servers and relays.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fw::test {

// A listening socket on a free loopback port, written to port; throws when
// none can be had.
int listenOnLoopback(uint16_t& port);
// A socket connected to the loopback port, or -1.
int connectToLoopback(uint16_t port);
// Writes every byte (no SIGPIPE); false when the connection failed first.
bool sendAll(int fd, const char* data, size_t size);

} // namespace fw::test
