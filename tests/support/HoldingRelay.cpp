/*
 * One thread accepts a client, dials the backend for it and shuttles bytes in a poll loop,
 * appending the backend's to a buffer while the release flag is unset. The test's thread talks to
 * it through flags under a mutex and a pipe: the flag is set first, then a byte is written,
 * because the polls have no timeout and would otherwise sleep through the change. Release is never
 * undone, so later connections pass straight through.
 */
#include "HoldingRelay.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "LoopbackSockets.h"

namespace fw::test {

HoldingRelay::HoldingRelay(uint16_t backendPort) : _backendPort(backendPort)
{
    _listenFd = listenOnLoopback(_port);
    // The destructor does not run when a constructor throws, so the listening socket is closed by
    // hand here.
    if (::pipe2(_wakePipe, O_CLOEXEC) != 0) {
        ::close(_listenFd);
        throw std::runtime_error("holding relay: no pipe");
    }
    _thread = std::thread([this] { run(); });
}

HoldingRelay::~HoldingRelay()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    char wake = 1;
    (void)!::write(_wakePipe[1], &wake, 1);
    // The thread polls these descriptors, so they are closed only after it has ended.
    _thread.join();
    ::close(_listenFd);
    ::close(_wakePipe[0]);
    ::close(_wakePipe[1]);
}

std::string HoldingRelay::url(const std::string& scheme, const std::string& path) const
{
    return scheme + "://127.0.0.1:" + std::to_string(_port) + path;
}

bool HoldingRelay::waitUntilHolding(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(_mutex);
    return _changed.wait_for(lock, limit, [this] { return _holding; });
}

void HoldingRelay::release()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _released = true;
    }
    char wake = 1;
    (void)!::write(_wakePipe[1], &wake, 1);
}

bool HoldingRelay::isReleased()
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _released;
}

// The read would block on an empty pipe, so callers come here only after poll has reported the
// pipe.
bool HoldingRelay::drainWakeUps()
{
    char bytes[64];
    (void)!::read(_wakePipe[0], bytes, sizeof bytes);
    std::lock_guard<std::mutex> lock(_mutex);
    return !_stopping;
}

void HoldingRelay::run()
{
    for (;;) {
        pollfd fds[2] = {{_listenFd, POLLIN, 0}, {_wakePipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[1].revents && !drainWakeUps()) {
            return;
        }
        if (!fds[0].revents) {
            continue;
        }
        int client = ::accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        int backend = connectToLoopback(_backendPort);
        // A client whose backend cannot be reached is just closed, and the loop goes on to the
        // next one.
        bool goOn = backend < 0 || relay(client, backend);
        ::close(client);
        if (backend >= 0) {
            ::close(backend);
        }
        if (!goOn) {
            return;
        }
    }
}

bool HoldingRelay::relay(int clientFd, int backendFd)
{
    std::string held;
    bool backendOpen = true;
    char buffer[16384];
    for (;;) {
        // Read once per pass: a release that comes later leaves its byte in the pipe, so the poll
        // below returns at once and the next pass sends what was held, ahead of any newer bytes.
        const bool released = isReleased();
        if (released && !held.empty()) {
            if (!sendAll(clientFd, held.data(), held.size())) {
                return true;
            }
            held.clear();
        }
        if (released && !backendOpen) {
            // The server hung up; its last words have been passed on.
            return true;
        }
        // poll skips a descriptor of -1; a hung-up backend would otherwise stay readable and spin
        // the loop until release. If it sent 129 bytes and closed, those 129 wait in held, go out
        // on release, and then the connection ends.
        pollfd fds[3] = {{clientFd, POLLIN, 0}, {backendOpen ? backendFd : -1, POLLIN, 0}, {_wakePipe[0], POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return true;
        }
        if (fds[2].revents && !drainWakeUps()) {
            return false;
        }
        if (fds[0].revents) {
            ssize_t n = ::recv(clientFd, buffer, sizeof buffer, 0);
            if (n <= 0 || !sendAll(backendFd, buffer, static_cast<size_t>(n))) {
                return true;
            }
        }
        if (fds[1].revents) {
            ssize_t n = ::recv(backendFd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                // Kept until release, like the rest of what the server said.
                backendOpen = false;
            } else if (released) {
                if (!sendAll(clientFd, buffer, static_cast<size_t>(n))) {
                    return true;
                }
            } else {
                held.append(buffer, static_cast<size_t>(n));
                std::lock_guard<std::mutex> lock(_mutex);
                _holding = true;
                _changed.notify_all();
            }
        }
    }
}

} // namespace fw::test
