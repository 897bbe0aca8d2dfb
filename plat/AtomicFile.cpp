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

#include "plat/Log.h"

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

// The most a temporary file's name adds to its target's: ".tmp.", the
// pid and the counter, each of at most ten digits.
constexpr size_t kTemporarySuffixBytes = 5 + 10 + 1 + 10;

// What a temporary file's name starts with: the target's name, or, when the
// folder could not take that with the suffix (a name of 248 bytes where 255
// is the limit), its first bytes, cut where a character starts. Still in the
// target's folder, still unique by pid and counter, still "<...>.tmp.<pid>.<n>".
std::string temporaryStem(const std::string& name, long nameMax)
{
    const size_t limit = nameMax > 0 ? static_cast<size_t>(nameMax) : size_t{NAME_MAX};
    const size_t room = limit > kTemporarySuffixBytes ? limit - kTemporarySuffixBytes : 1;
    if (name.size() <= room) {
        return name;
    }
    size_t cut = room;
    while (cut > 1 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return name.substr(0, cut);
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

// What a mode stands for, in a reason.
const char* kindOf(mode_t mode)
{
    return S_ISDIR(mode)    ? "a folder"
           : S_ISFIFO(mode) ? "a FIFO"
           : S_ISCHR(mode)  ? "a character device"
           : S_ISBLK(mode)  ? "a block device"
           : S_ISSOCK(mode) ? "a socket"
           : S_ISLNK(mode)  ? "a link"
           : S_ISREG(mode)  ? "a file"
                            : "no file";
}

// The path a write replaces: the path itself when it is a regular file or
// nothing stands there, the regular file it leads to when it is a link.
// False, with the reason, for anything else.
bool replaceablePath(const std::string& requested, std::string* path, std::string* why)
{
    struct stat st;
    if (::lstat(requested.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
        // Nothing there, or a folder on the way that is missing or locked:
        // making the temporary file says which.
        *path = requested;
        return true;
    }
    if (!S_ISLNK(st.st_mode)) {
        *why = std::string("it is ") + kindOf(st.st_mode);
        return false;
    }
    char resolved[PATH_MAX];
    if (::realpath(requested.c_str(), resolved) == nullptr) {
        *why = "it is a link that leads to nothing";
        return false;
    }
    if (::lstat(resolved, &st) != 0 || !S_ISREG(st.st_mode)) {
        *why = std::string("it is a link to ") + kindOf(st.st_mode) + " (" + resolved + ")";
        return false;
    }
    *path = resolved;
    return true;
}

// Removes the temporary file and answers false, keeping the failure's errno.
bool abandon(int folder, const std::string& tmp)
{
    const int saved = errno;
    ::unlinkat(folder, tmp.c_str(), 0);
    ::close(folder);
    errno = saved;
    return false;
}

// Makes a temporary file for the name in the folder (never through a link),
// with the bytes in it, on disk, closed. Its name in *tmp; false, errno set
// and no file left, when anything failed. A mode of -1 makes it as a new file
// is made; any other is given to it exactly.
bool writeTemporaryFile(int folder, const std::string& name, const void* bytes, size_t size, int mode, std::string* tmp)
{
    const std::string stem = temporaryStem(name, ::fpathconf(folder, _PC_NAME_MAX));
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        *tmp = stem + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(s_counter.fetch_add(1));
        fd = ::openat(folder, tmp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      mode >= 0 ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        return false;
    }
    if (mode >= 0) {
        ::fchmod(fd, static_cast<mode_t>(mode) & 07777);
    }
    bool ok = (size == 0 || writeAll(fd, bytes, size)) && ::fsync(fd) == 0;
    int saved = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        ::unlinkat(folder, tmp->c_str(), 0);
        errno = saved;
    }
    return ok;
}

// The folder part of a path ("." for a bare name, "/" for one at the root)
// and its last name.
void splitPath(const std::string& path, std::string* folder, std::string* name)
{
    const size_t slash = path.rfind('/');
    *folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    *name = slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

bool writeFileAtomically(const std::string& requestedPath, const void* bytes, size_t size, int mode, std::string* error)
{
    if (requestedPath.empty() || (bytes == nullptr && size > 0)) {
        errno = EINVAL;
        return false;
    }
    const auto refuse = [&](const std::string& why) {
        if (error) {
            *error = requestedPath + " is not written: " + why;
        } else {
            log("AtomicFile: %s is not written: %s", requestedPath.c_str(), why.c_str());
        }
        errno = EPERM;
        return false;
    };
    const auto failed = [&](const std::string& what) {
        const int saved = errno;
        if (error) {
            *error = what + " " + requestedPath + ": " + std::strerror(saved);
        }
        errno = saved;
        return false;
    };
    std::string path;
    std::string why;
    if (!replaceablePath(requestedPath, &path, &why)) {
        return refuse(why);
    }

    // Everything from here on is done inside the target's folder, held open:
    // the temporary file is made there (never through a link), the target is
    // looked at there again by name right before the rename, and the rename
    // replaces that name. A rename never follows a link at its destination,
    // and the folder cannot be swapped under the held descriptor, so what is
    // replaced is the entry just seen to be a regular file or nothing. Only a
    // swap of that one entry in the moment between the last look and the
    // rename escapes the check, and whoever can make it can also remove or
    // replace the entry without this writer.
    std::string folderPath;
    std::string name;
    splitPath(path, &folderPath, &name);
    if (name.empty()) {
        errno = EISDIR;
        return failed("cannot write");
    }
    const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return failed("cannot write");
    }

    // A replaced file keeps its permissions (private data stays private).
    struct stat old;
    int tmpMode = mode;
    if (mode < 0 && ::fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)) {
        tmpMode = static_cast<int>(old.st_mode & 07777);
    }
    std::string tmp;
    if (!writeTemporaryFile(folder, name, bytes, size, tmpMode, &tmp)) {
        const int saved = errno;
        ::close(folder);
        errno = saved;
        return failed("cannot write");
    }
    struct stat now;
    if (::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(now.st_mode)) {
        abandon(folder, tmp);
        return refuse(std::string("it is ") + kindOf(now.st_mode) + " now");
    }
    if (::renameat(folder, tmp.c_str(), folder, name.c_str()) != 0) {
        failed("cannot replace");
        return abandon(folder, tmp);
    }
    ::close(folder);
    if (ReplacementObserver observer = s_observer.load()) {
        observer(requestedPath);
    }
    return true;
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
    DIR* listing = ::opendir(dir.c_str());
    if (listing == nullptr) {
        return 0;
    }
    const std::string prefix = temporaryStem(slash == std::string::npos ? path : path.substr(slash + 1),
                                             ::fpathconf(::dirfd(listing), _PC_NAME_MAX)) +
                               ".tmp.";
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

std::string describeWhatStandsAt(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        return "nothing";
    }
    if (!S_ISLNK(st.st_mode)) {
        return kindOf(st.st_mode);
    }
    if (::stat(path.c_str(), &st) != 0) {
        return "a link that leads nowhere";
    }
    return std::string("a link to ") + kindOf(st.st_mode);
}

bool somethingUnreadableStandsAt(const std::string& path, ReadFailure failure, std::string* why)
{
    struct stat st;
    if (failure == ReadFailure::Missing && ::lstat(path.c_str(), &st) != 0) {
        return false;
    }
    if (failure == ReadFailure::Missing || failure == ReadFailure::NotAFile) {
        *why = path + " is not a file (it is " + describeWhatStandsAt(path) + ")";
    }
    return true;
}

namespace {

// Enough for every set-aside a player could meet; past it something makes
// damaged files without end, and keeping more would only fill the disk.
constexpr int kMaxAsideNames = 100;

std::string asideName(const std::string& base, int n)
{
    return n == 1 ? base + ".damaged" : base + ".damaged." + std::to_string(n);
}

// Renames within the folder without replacing what has the new name (errno
// EEXIST then).
bool renameWithoutReplacing(int folder, const std::string& from, const std::string& to)
{
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system that cannot be asked not to replace: the name is looked
    // at first.
    struct stat st;
    if (::fstatat(folder, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(folder, from.c_str(), folder, to.c_str()) == 0;
}

bool changedBefore(const struct stat& a, const struct stat& b)
{
    return a.st_ctim.tv_sec != b.st_ctim.tv_sec ? a.st_ctim.tv_sec < b.st_ctim.tv_sec
                                                : a.st_ctim.tv_nsec < b.st_ctim.tv_nsec;
}

// The number of the set-aside that went aside longest ago and is no folder:
// the one whose entry changed least recently (moving an entry marks the time
// it was set aside), the lowest number among equals. 0 when every name holds
// a folder (or nothing, taken meanwhile).
int oldestReplaceableAside(int folder, const std::string& base)
{
    int oldest = 0;
    struct stat oldestInfo {};
    for (int n = 1; n <= kMaxAsideNames; ++n) {
        struct stat st;
        if (::fstatat(folder, asideName(base, n).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode)) {
            continue;
        }
        if (oldest == 0 || changedBefore(st, oldestInfo)) {
            oldest = n;
            oldestInfo = st;
        }
    }
    return oldest;
}

// Moves what the name from stands for in the folder to the first free
// set-aside name of base, or, when every one is taken, in place of the
// oldest one that is no folder. A rename never follows a link, at either
// end: a link goes aside itself, and a link set aside earlier is replaced
// itself, never where it leads. What is no folder takes the oldest's name in
// one rename, so a kill leaves either the old set-aside there or the new
// one. A folder cannot be renamed over what is no folder: the oldest is
// removed first, and a kill between the two leaves the folder where it
// stood, to be set aside next time. A folder set aside earlier is never
// removed, for what it may hold.
bool placeAside(int folder, const std::string& from, const std::string& base, std::string* used, bool* replaced,
                std::string* why)
{
    *replaced = false;
    for (int n = 1; n <= kMaxAsideNames; ++n) {
        *used = asideName(base, n);
        if (renameWithoutReplacing(folder, from, *used)) {
            return true;
        }
        if (errno != EEXIST && errno != ENOTEMPTY) {
            *why = std::strerror(errno);
            return false;
        }
    }
    const int oldest = oldestReplaceableAside(folder, base);
    if (oldest == 0) {
        used->clear();
        *why = asideName(base, 1) + " to " + asideName(base, kMaxAsideNames) +
               " are all taken, by folders, which are never replaced";
        errno = EEXIST;
        return false;
    }
    *used = asideName(base, oldest);
    struct stat st;
    if (::fstatat(folder, from.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        *why = std::strerror(errno);
        return false;
    }
    const bool moved = S_ISDIR(st.st_mode)
                           ? ::unlinkat(folder, used->c_str(), 0) == 0 && renameWithoutReplacing(folder, from, *used)
                           : ::renameat(folder, from.c_str(), folder, used->c_str()) == 0;
    if (!moved) {
        *why = std::strerror(errno);
        return false;
    }
    *replaced = true;
    return true;
}

} // namespace

bool setAside(const std::string& path, std::string* aside, std::string* error, bool* replacedOldest)
{
    std::string used;
    std::string why;
    bool replaced = false;
    if (!placeAside(AT_FDCWD, path, path, &used, &replaced, &why)) {
        const int saved = errno;
        if (error) {
            *error = "cannot move " + path + " aside" + (used.empty() ? "" : " to " + used) + ": " + why;
        }
        errno = saved;
        return false;
    }
    if (aside) {
        *aside = used;
    }
    if (replacedOldest) {
        *replacedOldest = replaced;
    }
    if (ReplacementObserver observer = s_observer.load()) {
        observer(path);
    }
    return true;
}

bool keepCopyAside(const std::string& path, const void* bytes, size_t size, std::string* aside, std::string* error,
                   bool* replacedOldest, int mode)
{
    std::string folderPath;
    std::string name;
    splitPath(path, &folderPath, &name);
    const auto failed = [&](const std::string& why) {
        const int saved = errno;
        if (error) {
            *error = "cannot keep a copy of " + path + " aside: " + why;
        }
        errno = saved;
        return false;
    };
    if (name.empty() || (bytes == nullptr && size > 0)) {
        errno = EINVAL;
        return failed(std::strerror(errno));
    }
    const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return failed(std::strerror(errno));
    }
    // Unless told otherwise, the copy takes the permissions of the file it
    // copies.
    struct stat original;
    if (mode < 0) {
        mode = ::fstatat(folder, name.c_str(), &original, 0) == 0 && S_ISREG(original.st_mode)
                   ? static_cast<int>(original.st_mode & 07777)
                   : 0600;
    }
    std::string tmp;
    if (!writeTemporaryFile(folder, name, bytes, size, mode, &tmp)) {
        const int saved = errno;
        ::close(folder);
        errno = saved;
        return failed(std::strerror(errno));
    }
    std::string used;
    std::string why;
    bool replaced = false;
    if (!placeAside(folder, tmp, name, &used, &replaced, &why)) {
        const int saved = errno;
        ::unlinkat(folder, tmp.c_str(), 0);
        ::close(folder);
        errno = saved;
        return failed(why);
    }
    ::close(folder);
    if (aside) {
        *aside = folderPath + "/" + used;
    }
    if (replacedOldest) {
        *replacedOldest = replaced;
    }
    if (ReplacementObserver observer = s_observer.load()) {
        observer(path);
    }
    return true;
}

std::string asideWords(const std::string& aside, bool replacedOldest)
{
    return replacedOldest ? aside + ", in place of the oldest set-aside" : aside;
}

int openRegularFile(const std::string& path, std::string* error, ReadFailure* failure)
{
    const auto failed = [&](ReadFailure kind, std::string why) {
        if (error) {
            *error = std::move(why);
        }
        if (failure) {
            *failure = kind;
        }
        return -1;
    };
    // Opening a FIFO waits for its writer, and opening some devices acts on
    // them: only a regular file is opened at all. What is opened is looked at
    // again, so one put in the file's place meanwhile is refused as well.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return failed(ReadFailure::NotAFile, path + " is not a file");
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int saved = errno;
        if (saved == ELOOP) {
            // A link that leads round in a circle: no file, whenever it is
            // opened.
            return failed(ReadFailure::NotAFile, path + " is not a file");
        }
        return failed(saved == ENOENT ? ReadFailure::Missing : ReadFailure::Unreadable,
                      "cannot open " + path + ": " + std::strerror(saved));
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return failed(ReadFailure::NotAFile, path + " is not a file");
    }
    // The flag was for the open; reads of a regular file go on as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    if (failure) {
        *failure = ReadFailure::None;
    }
    return fd;
}

bool readWholeFile(const std::string& path, std::string* bytes, std::string* error, size_t maxBytes,
                   ReadFailure* failure)
{
    auto failed = [error, failure](ReadFailure kind, std::string why) {
        if (error) {
            *error = std::move(why);
        }
        if (failure) {
            *failure = kind;
        }
        return false;
    };
    ReadFailure opening = ReadFailure::None;
    std::string why;
    const int fd = openRegularFile(path, &why, &opening);
    if (fd < 0) {
        return failed(opening, std::move(why));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const std::string reason = std::strerror(errno);
        ::close(fd);
        return failed(ReadFailure::Unreadable, "cannot read " + path + ": " + reason);
    }
    if (static_cast<uintmax_t>(info.st_size) > maxBytes) {
        ::close(fd);
        return failed(ReadFailure::TooLarge, path + " holds " + std::to_string(info.st_size) +
                                                 " bytes, more than the " + std::to_string(maxBytes) + " it may hold");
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
            const std::string reason = std::strerror(errno);
            ::close(fd);
            return failed(ReadFailure::Unreadable, "cannot read " + path + ": " + reason);
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    if (text.size() > maxBytes) {
        return failed(ReadFailure::TooLarge,
                      path + " holds more than the " + std::to_string(maxBytes) + " bytes it may hold");
    }
    *bytes = std::move(text);
    if (failure) {
        *failure = ReadFailure::None;
    }
    return true;
}

} // namespace plat
