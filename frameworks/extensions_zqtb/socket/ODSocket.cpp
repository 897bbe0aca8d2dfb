#include "ODSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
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

bool ODSocket::connectTo(const std::string& address, uint16_t port)
{
    if (_descriptor == -1) {
        return false;
    }
    int result = -1;
    if (_family == AF_INET) {
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(port);
        if (inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1) {
            return false;
        }
        result = ::connect(_descriptor, reinterpret_cast<const sockaddr*>(&target), sizeof target);
    } else if (_family == AF_INET6) {
        sockaddr_in6 target{};
        target.sin6_family = AF_INET6;
        target.sin6_port = htons(port);
        if (inet_pton(AF_INET6, address.c_str(), &target.sin6_addr) != 1) {
            return false;
        }
        result = ::connect(_descriptor, reinterpret_cast<const sockaddr*>(&target), sizeof target);
    } else {
        return false;
    }
    if (result != 0) {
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
