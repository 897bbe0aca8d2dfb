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
    const int error = errno;
    std::printf("%s:%d\n", "ODSocket.cpp", line);
    std::printf("error:%d:%s\n", error, std::strerror(error));
}

bool ODSocket::openSocket(int family, int type, int protocol)
{
    closeSocket();
    _family = family;
    _descriptor = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (_descriptor == -1) {
        logFailure(__LINE__);
        return false;
    }
    return true;
}

bool ODSocket::connectTo(const std::string& address, uint16_t port, const std::atomic<bool>* cancel)
{
    if (_descriptor == -1) {
        return false;
    }
    if (_family == AF_INET) {
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(port);
        if (inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1) {
            return false;
        }
        return finishConnect(reinterpret_cast<const sockaddr*>(&target), sizeof target, cancel);
    } else if (_family == AF_INET6) {
        sockaddr_in6 target{};
        target.sin6_family = AF_INET6;
        target.sin6_port = htons(port);
        if (inet_pton(AF_INET6, address.c_str(), &target.sin6_addr) != 1) {
            return false;
        }
        return finishConnect(reinterpret_cast<const sockaddr*>(&target), sizeof target, cancel);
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
    return received;
}

void ODSocket::shutDown()
{
    if (_descriptor != -1) {
        ::shutdown(_descriptor, SHUT_RDWR);
    }
}

void ODSocket::closeSocket()
{
    if (_descriptor != -1) {
        ::close(_descriptor);
        _descriptor = -1;
    }
}
