/*
 * Accepts TLS connections on a loopback port and relays their decrypted bytes to a plain TCP
 * backend, and the answers back. One thread accepts, and each connection gets a relay thread of
 * its own. _mutex guards the open descriptors, the relay list and the stopping flag, through which
 * the destructor ends blocked threads before joining them.
 */
#include "TlsFront.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "LoopbackSockets.h"

namespace fw::test {

TlsFront::TlsFront(const TlsIdentity& identity, uint16_t backendPort) : _backendPort(backendPort)
{
    // OpenSSL writes to the socket without suppressing SIGPIPE, so a client that has gone would
    // otherwise kill the process.
    signal(SIGPIPE, SIG_IGN);
    _tls = newServerTlsContext(identity);
    _listenFd = listenOnLoopback(_port);
    if (::pipe2(_wakePipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("tls front: no pipe");
    }
    _acceptThread = std::thread([this] { acceptLoop(); });
}

TlsFront::~TlsFront()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
        // Shutting down wakes relays blocked on these sockets. Relays close theirs under the same
        // lock, so no number here can have been reused.
        for (int fd : _openFds) {
            ::shutdown(fd, SHUT_RDWR);
        }
    }
    char wake = 1;
    (void)!::write(_wakePipe[1], &wake, 1);
    // Once this thread has ended, no relay can be added to the list.
    _acceptThread.join();
    std::vector<std::thread> relays;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        relays.swap(_relays);
    }
    // Joined without the lock, which each relay needs in order to finish.
    for (std::thread& relay : relays) {
        relay.join();
    }
    ::close(_listenFd);
    ::close(_wakePipe[0]);
    ::close(_wakePipe[1]);
    SSL_CTX_free(_tls);
}

void TlsFront::acceptLoop()
{
    for (;;) {
        pollfd fds[2] = {{_listenFd, POLLIN, 0}, {_wakePipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 || fds[1].revents) {
            return;
        }
        int fd = ::accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        std::lock_guard<std::mutex> lock(_mutex);
        // This connection came too late for the destructor's shutdown pass, so a relay for it
        // could block the join forever.
        if (_stopping) {
            ::close(fd);
            return;
        }
        _openFds.push_back(fd);
        _relays.emplace_back([this, fd] { relay(fd); });
    }
}

void TlsFront::relay(int clientFd)
{
    SSL* ssl = SSL_new(_tls);
    SSL_set_fd(ssl, clientFd);
    int backendFd = -1;
    // A client that refuses the certificate ends the handshake here, which is
    // what some tests are after.
    if (SSL_accept(ssl) == 1) {
        backendFd = connectToLoopback(_backendPort);
    }
    if (backendFd >= 0) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _openFds.push_back(backendFd);
            if (_stopping) {
                ::shutdown(backendFd, SHUT_RDWR);
            }
        }
        char buffer[16384];
        for (bool open = true; open;) {
            pollfd fds[2] = {{clientFd, POLLIN, 0}, {backendFd, POLLIN, 0}};
            // Bytes OpenSSL has already decrypted don't show in poll, so waiting while some are
            // pending could stall.
            if (SSL_pending(ssl) == 0 && ::poll(fds, 2, -1) < 0) {
                break;
            }
            if (SSL_pending(ssl) > 0 || fds[0].revents) {
                int n = SSL_read(ssl, buffer, sizeof buffer);
                open = n > 0 && sendAll(backendFd, buffer, static_cast<size_t>(n));
            }
            if (open && fds[1].revents) {
                ssize_t n = ::recv(backendFd, buffer, sizeof buffer, 0);
                // The end of either side ends the whole relay.
                open = n > 0 && SSL_write(ssl, buffer, static_cast<int>(n)) == n;
            }
        }
    }
    ERR_clear_error();
    SSL_shutdown(ssl);
    SSL_free(ssl);
    std::lock_guard<std::mutex> lock(_mutex);
    for (int fd : {clientFd, backendFd}) {
        auto found = std::find(_openFds.begin(), _openFds.end(), fd);
        if (fd >= 0 && found != _openFds.end()) {
            _openFds.erase(found);
            ::close(fd);
        }
    }
}

} // namespace fw::test
