// A loopback TCP relay in front of a test server that holds back what the
// server says until the test releases it. What a client sends reaches the
// server at once; the server's answer (a WebSocket handshake's 101, say)
// waits in the relay, so the client stays where it is for as long as the
// test needs. Once released, bytes pass both ways as they come.
// Connections are relayed one after another, by one thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace fw::test {

class HoldingRelay {
public:
    explicit HoldingRelay(uint16_t backendPort);
    // Cuts the connection being relayed and joins the thread.
    ~HoldingRelay();
    HoldingRelay(const HoldingRelay&) = delete;
    HoldingRelay& operator=(const HoldingRelay&) = delete;

    uint16_t port() const { return _port; }
    // "<scheme>://127.0.0.1:<port><path>".
    std::string url(const std::string& scheme, const std::string& path) const;

    // Waits until the server has said something that the relay holds back;
    // false when the limit passed first.
    bool waitUntilHolding(std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Lets what is held through, and everything after it.
    void release();

private:
    void run();
    // Relays one connection until either side ends it; false when the
    // relay is stopping.
    bool relay(int clientFd, int backendFd);
    bool isReleased();
    // Empties the wake pipe; false when the relay is stopping.
    bool drainWakeUps();

    uint16_t _backendPort;
    uint16_t _port = 0;
    int _listenFd = -1;
    int _wakePipe[2] = {-1, -1};
    std::thread _thread;

    std::mutex _mutex;
    std::condition_variable _changed;
    bool _stopping = false;
    bool _released = false;
    bool _holding = false;
};

} // namespace fw::test
