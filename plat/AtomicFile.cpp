#include "plat/AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

std::atomic<unsigned> s_counter{0};
std::atomic<ReplacementObserver> s_observer{nullptr};

bool writeAll(int fd, const void* bytes, size_t size)
{
    const char* p = static_cast<const char*>(bytes);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The pid of "<pid>.<n>" (two runs of decimal digits), or 0 when the text
// is not of that form.
pid_t temporaryFileOwner(const char* suffix)
{
    const char* dot = suffix;
    long long pid = 0;
    while (*dot >= '0' && *dot <= '9' && pid <= INT_MAX) {
        pid = pid * 10 + (*dot - '0');
        ++dot;
    }
    if (dot == suffix || *dot != '.' || dot[1] == '\0' || pid <= 0 || pid > INT_MAX) {
        return 0;
    }
    for (const char* c = dot + 1; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            return 0;
        }
    }
    return static_cast<pid_t>(pid);
}

// Writing through a symbolic link must keep the link and replace what it
// points at, as an in-place write would.
std::string resolveLink(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) != nullptr) {
            return resolved;
        }
    }
    return path;
}

} // namespace

bool writeFileAtomically(const std::string& requestedPath, const void* bytes, size_t size, int mode)
{
    if (requestedPath.empty() || (bytes == nullptr && size > 0)) {
        return false;
    }
    std::string path = resolveLink(requestedPath);

    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tmp = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(s_counter.fetch_add(1));
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode >= 0 ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) {
            return false;
        }
    }
    if (fd < 0) {
        return false;
    }

    // A replaced file keeps its permissions (private data stays private).
    struct stat old;
    if (mode >= 0) {
        ::fchmod(fd, static_cast<mode_t>(mode) & 07777);
    } else if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        ::fchmod(fd, old.st_mode & 07777);
    }

    bool ok = (size == 0 || writeAll(fd, bytes, size)) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
    } else if (ReplacementObserver observer = s_observer.load()) {
        observer(requestedPath);
    }
    return ok;
}

void setReplacementObserver(ReplacementObserver observer)
{
    s_observer.store(observer);
}

int removeStaleTemporaryFiles(const std::string& requestedPath)
{
    if (requestedPath.empty()) {
        return 0;
    }
    const std::string path = resolveLink(requestedPath);
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp.";
    DIR* listing = ::opendir(dir.c_str());
    if (listing == nullptr) {
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0) {
            continue;
        }
        const pid_t owner = temporaryFileOwner(entry->d_name + prefix.size());
        // A running process may be writing it now; only a gone one's is stale.
        if (owner == 0 || owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) {
            continue;
        }
        if (::unlink((dir + "/" + entry->d_name).c_str()) == 0) {
            ++removed;
        }
    }
    ::closedir(listing);
    return removed;
}

bool readWholeFile(const std::string& path, std::string* bytes, std::string* error, size_t maxBytes)
{
    auto failed = [error](std::string why) {
        if (error) {
            *error = std::move(why);
        }
        return false;
    };
    // Opening a FIFO waits for its writer, and opening some devices acts on
    // them: only a regular file is opened at all. What is opened is looked at
    // again, so one put in the file's place meanwhile is refused as well.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return failed(path + " is not a file");
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return failed("cannot open " + path + ": " + std::strerror(errno));
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return failed(path + " is not a file");
    }
    if (static_cast<uintmax_t>(info.st_size) > maxBytes) {
        ::close(fd);
        return failed(path + " holds " + std::to_string(info.st_size) + " bytes, more than the " +
                      std::to_string(maxBytes) + " it may hold");
    }
    // The flag was for the open; reads of a regular file go on as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    std::string text;
    text.reserve(static_cast<size_t>(info.st_size));
    // A file that grows after its size was taken, or whose size tells
    // nothing (a kernel's file), is read up to one byte past the bound.
    const size_t readBound = maxBytes == kAnyFileSize ? maxBytes : maxBytes + 1;
    char buffer[64 * 1024];
    while (text.size() < readBound) {
        const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, readBound - text.size()));
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            const std::string why = std::strerror(errno);
            ::close(fd);
            return failed("cannot read " + path + ": " + why);
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    if (text.size() > maxBytes) {
        return failed(path + " holds more than the " + std::to_string(maxBytes) + " bytes it may hold");
    }
    *bytes = std::move(text);
    return true;
}

} // namespace plat
