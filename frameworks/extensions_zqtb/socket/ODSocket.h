// One BSD stream socket of the game-server client. Sends never raise
// SIGPIPE; a blocked read is ended from another thread by shutDown, and the
// descriptor is closed only by closeSocket or the destructor, once no other
// thread uses it.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

class ODSocket {
public:
    ODSocket() = default;
    virtual ~ODSocket();
    ODSocket(const ODSocket&) = delete;
    ODSocket& operator=(const ODSocket&) = delete;

    bool openSocket(int family, int type, int protocol);
    // Connects to a numeric IPv4 or IPv6 address; false for any other family,
    // and as soon as `cancel` (when given) is set while the connect waits.
    bool connectTo(const std::string& address, uint16_t port, const std::atomic<bool>* cancel = nullptr);
    // Writes every byte; -1 as soon as one write fails or writes nothing.
    ssize_t sendAll(const char* bytes, size_t size);
    ssize_t receiveSome(char* buffer, size_t size);
    // Ends both directions: a read blocked in another thread returns 0.
    void shutDown();
    void closeSocket();

    int family() const { return _family; }
    int descriptor() const { return _descriptor; }

private:
    void logFailure(int line) const;
    bool finishConnect(const sockaddr* target, socklen_t size, const std::atomic<bool>* cancel);

    int _family = 0;
    int _descriptor = -1;
};
