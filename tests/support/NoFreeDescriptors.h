// A process with no free file descriptor, as a store may meet one: while
// this lives, the soft limit on descriptors stands at the lowest free one, so
// every open, pipe or socket fails with EMFILE ("Too many open files") and
// the descriptors already open go on working. The limit is the whole
// process's: a test uses it in a child process of its own (FreshProcess.h).
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace fwtest {

class NoFreeDescriptors {
public:
    NoFreeDescriptors()
    {
        if (::getrlimit(RLIMIT_NOFILE, &_saved) != 0) {
            return;
        }
        const int lowest = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (lowest < 0) {
            return;
        }
        ::close(lowest);
        struct rlimit none = _saved;
        none.rlim_cur = static_cast<rlim_t>(lowest);
        if (::setrlimit(RLIMIT_NOFILE, &none) != 0) {
            return;
        }
        _lowered = true;
        const int probe = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        _ok = probe < 0 && errno == EMFILE;
        if (probe >= 0) {
            ::close(probe);
        }
    }
    ~NoFreeDescriptors() { release(); }
    NoFreeDescriptors(const NoFreeDescriptors&) = delete;
    NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;

    // Whether a new descriptor is refused now.
    bool ok() const { return _ok; }

    // Gives the descriptors back.
    void release()
    {
        if (_lowered) {
            ::setrlimit(RLIMIT_NOFILE, &_saved);
            _lowered = false;
        }
    }

private:
    struct rlimit _saved {};
    bool _lowered = false;
    bool _ok = false;
};

} // namespace fwtest
