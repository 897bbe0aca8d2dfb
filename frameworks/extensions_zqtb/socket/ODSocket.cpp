/*
 * Wraps one descriptor through its life: openSocket makes it, connectTo connects it, sendAll and
 * receiveSome move bytes, and closeSocket gives it back. The family given to openSocket is
 * remembered and decides how connectTo reads the address text. Connecting runs without blocking
 * inside finishConnect so that it can be cancelled, while the transfers afterwards block. A thread
 * stuck in a transfer is released with shutDown before another one closes the descriptor.
 */
#include "ODSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

ODSocket::~ODSocket()
{
    closeSocket();
}

void ODSocket::logFailure(int line) const
{
    // Saved first, because printf may change errno.
    const int error = errno;
    std::printf("%s:%d\n", "ODSocket.cpp", line);
    std::printf("error:%d:%s\n", error, std::strerror(error));
}

bool ODSocket::openSocket(int family, int type, int protocol)
{
    // Opening again on the same object must not leak the descriptor it still holds.
    closeSocket();
    _family = family;
    _descriptor = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (_descriptor == -1) {
        logFailure(__LINE__);
        return false;
    }
    return true;
}

namespace {

// Connects through `connect` to the numeric address text and the port, put in
// one family's socket address form (the members name the form's fields);
// false when the text is no address of that family.
template <class Address, class Host, class Connect>
bool connectNumeric(const std::string& text, uint16_t port, int family, sa_family_t Address::*familyField,
                    in_port_t Address::*portField, Host Address::*hostField, Connect connect)
{
    // Zeroed so that the fields not set here, such as the IPv6 scope, are 0. inet_pton takes
    // numeric text only, so a host name ends in false without a connect attempt.
    Address target{};
    target.*familyField = static_cast<sa_family_t>(family);
    target.*portField = htons(port);
    if (inet_pton(family, text.c_str(), &(target.*hostField)) != 1) {
        return false;
    }
    return connect(reinterpret_cast<const sockaddr*>(&target), static_cast<socklen_t>(sizeof target));
}

} // namespace

bool ODSocket::connectTo(const std::string& address, uint16_t port, const std::atomic<bool>* cancel)
{
    if (_descriptor == -1) {
        return false;
    }
    auto connect = [this, cancel](const sockaddr* target, socklen_t size) {
        return finishConnect(target, size, cancel);
    };
    if (_family == AF_INET) {
        return connectNumeric(address, port, AF_INET, &sockaddr_in::sin_family, &sockaddr_in::sin_port,
                              &sockaddr_in::sin_addr, connect);
    }
    if (_family == AF_INET6) {
        return connectNumeric(address, port, AF_INET6, &sockaddr_in6::sin6_family, &sockaddr_in6::sin6_port,
                              &sockaddr_in6::sin6_addr, connect);
    }
    return false;
}

bool ODSocket::finishConnect(const sockaddr* target, socklen_t size, const std::atomic<bool>* cancel)
{
    // Without blocking, so that a server that never answers can be given up
    // when the manager goes away; blocking again once connected.
    const int flags = ::fcntl(_descriptor, F_GETFL, 0);
    ::fcntl(_descriptor, F_SETFL, flags | O_NONBLOCK);
    int error = 0;
    if (::connect(_descriptor, target, size) != 0) {
        error = errno;
        // `error` drives the loop: it stays at EINPROGRESS or EINTR while the connect goes on in
        // the background. Each poll waits at most 100 ms, which bounds how late `cancel` is
        // noticed. Once the socket is ready, SO_ERROR overwrites `error` with 0 for success or
        // with the reason, for example ECONNREFUSED, and either one ends the loop.
        while (error == EINPROGRESS || error == EINTR) {
            if (cancel && cancel->load()) {
                errno = ECANCELED;
                logFailure(__LINE__);
                return false;
            }
            pollfd entry{_descriptor, POLLOUT, 0};
            const int ready = ::poll(&entry, 1, 100);
            if (ready < 0 && errno != EINTR) {
                error = errno;
            } else if (ready == 1) {
                socklen_t length = sizeof error;
                ::getsockopt(_descriptor, SOL_SOCKET, SO_ERROR, &error, &length);
            }
        }
    }
    ::fcntl(_descriptor, F_SETFL, flags);
    if (error != 0) {
        // Put back for logFailure, which reads errno; the fcntl call above may have changed it.
        errno = error;
        logFailure(__LINE__);
        return false;
    }
    return true;
}

ssize_t ODSocket::sendAll(const char* bytes, size_t size)
{
    size_t sent = 0;
    while (sent < size) {
        // A write may take only a part: if 600 of 1000 bytes go out, the next round sends 400 from
        // offset 600. An interrupted call has sent nothing and is repeated.
        const ssize_t written = ::send(_descriptor, bytes + sent, size - sent, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return -1;
        }
        sent += static_cast<size_t>(written);
    }
    return static_cast<ssize_t>(size);
}

ssize_t ODSocket::receiveSome(char* buffer, size_t size)
{
    ssize_t received;
    do {
        received = ::recv(_descriptor, buffer, size, 0);
    } while (received < 0 && errno == EINTR);
    // 0 means the stream has ended and -1 a failure; an interrupted read is not reported.
    return received;
}

void ODSocket::shutDown()
{
    // The descriptor number stays taken, so the system cannot give it to another file while a
    // thread still reads from it.
    if (_descriptor != -1) {
        ::shutdown(_descriptor, SHUT_RDWR);
    }
}

void ODSocket::closeSocket()
{
    if (_descriptor != -1) {
        ::close(_descriptor);
        // Marks the object as closed, so that a second close, or the destructor, does not close a
        // number that may have been reused.
        _descriptor = -1;
    }
}
