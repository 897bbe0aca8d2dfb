// A TLS front for a plain loopback test server: it accepts TLS connections
// on a port of its own, with an identity from TestCertificates, and relays
// the bytes both ways to the server's plain port, one thread per
// connection. It lets a plain server speak wss or https.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "TestCertificates.h"

namespace fw::test {

class TlsFront {
public:
    TlsFront(const TlsIdentity& identity, uint16_t backendPort);
    // Cuts every connection and joins every thread.
    ~TlsFront();
    TlsFront(const TlsFront&) = delete;
    TlsFront& operator=(const TlsFront&) = delete;

    uint16_t port() const { return _port; }

private:
    void acceptLoop();
    void relay(int clientFd);

    ssl_ctx_st* _tls = nullptr;
    uint16_t _backendPort;
    uint16_t _port = 0;
    int _listenFd = -1;
    int _wakePipe[2] = {-1, -1};
    std::thread _acceptThread;

    std::mutex _mutex;
    bool _stopping = false;
    std::vector<int> _openFds;
    std::vector<std::thread> _relays;
};

} // namespace fw::test
