#include "Log/BQCatchCrashHandle.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <sstream>
#include <typeinfo>

#include "Foundation/BQDeviceInfo.h"
#include "Log/BQLogHandle.h"
#include "plat/AtomicFile.h"
#include "plat/Log.h"

namespace cv {

std::atomic<int32_t> BQUncaughtExceptionCount{0};

namespace {

constexpr int kSignals[] = {SIGABRT, SIGILL, SIGSEGV, SIGFPE, SIGBUS, SIGPIPE};
constexpr const char* kBegin = "\x1e"
                               "BQCRASH";
constexpr const char* kEnd = "\x1e"
                             "END";
constexpr long kPendingLimit = 1 << 20; // ten records with their stacks fit many times over
constexpr int kMaxFrames = 128;

std::atomic<int> pendingFd{-1};

// What was there before the first install, for restore(); never called by
// the handlers.
struct Previous {
    bool saved = false;
    struct sigaction actions[sizeof kSignals / sizeof kSignals[0]];
    std::terminate_handler terminate = nullptr;
};

Previous& previous()
{
    static Previous p;
    return p;
}

std::string pendingPath()
{
    return BQLogHandle::filePath(BQCatchCrashHandle::kPendingFile);
}

// The pending file, opened to read and append to, or -1. The handlers write
// into it as the process dies, so it is opened ahead, made when missing,
// and only as a regular file, never through a link: the log folder lies in
// the writable folder, and a FIFO there would hold the start waiting for a
// reader, a link to a device or a folder would take the records, and a link
// that leads nowhere would have its end made wherever it points. What stands
// there is looked at before the open, which follows no link, and what was
// opened again after, without waiting; anything else is left as it stands,
// named in one line, and no crash is recorded.
int openPendingFile(bool create)
{
    const std::string path = pendingPath();
    const auto refuse = [&path] {
        plat::log("BQCatchCrashHandle: crashes are not recorded: %s is not a regular file (it is %s); it is left as it "
                  "stands",
                  path.c_str(), plat::describeWhatStandsAt(path).c_str());
        return -1;
    };
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            return refuse();
        }
    } else if (errno == ENOENT && !create) {
        return -1;
    }
    const int fd =
        ::open(path.c_str(),
               O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | (create ? O_CREAT : 0), 0600);
    if (fd < 0) {
        if (errno == ELOOP) {
            return refuse(); // a link put there meanwhile
        }
        if (errno != ENOENT || create) {
            plat::log("BQCatchCrashHandle: crashes are not recorded: cannot open %s: %s", path.c_str(),
                      std::strerror(errno));
        }
        return -1;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return refuse();
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// The whole pending file, read through its descriptor from the start. False,
// with the reason in *why, when it holds more than kPendingLimit bytes
// (refused by its size before a byte is read) or cannot be read.
bool readPending(int fd, std::string* text, std::string* why)
{
    const std::string path = pendingPath();
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        *why = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    const auto tooLarge = [&](long long size) {
        *why = path + " holds " + std::to_string(size) + " bytes, more than the " + std::to_string(kPendingLimit) +
               " a pending crash file may hold";
        return false;
    };
    if (info.st_size > kPendingLimit) {
        return tooLarge(info.st_size);
    }
    // A handler of another process may still be adding to it: at most a
    // byte past the bound is read.
    char buffer[16 * 1024];
    off_t at = 0;
    while (text->size() <= static_cast<size_t>(kPendingLimit)) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            *why = "cannot read " + path + ": " + std::strerror(errno);
            return false;
        }
        text->append(buffer, static_cast<size_t>(got));
        at += got;
    }
    if (text->size() > static_cast<size_t>(kPendingLimit)) {
        return tooLarge(static_cast<long long>(text->size()));
    }
    return true;
}

// Async-signal-safe writing.
void put(int fd, const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        if (n <= 0) {
            return;
        }
        text += n;
        left -= static_cast<size_t>(n);
    }
}

void putNumber(int fd, int value)
{
    char digits[16];
    int i = sizeof digits - 1;
    digits[i] = '\0';
    unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    do {
        digits[--i] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0 && i > 1);
    if (value < 0) {
        digits[--i] = '-';
    }
    put(fd, digits + i);
}

// One line of the pending file: line breaks inside would split the record.
std::string oneLine(std::string text)
{
    for (char& c : text) {
        if (c == '\n' || c == '\r' || c == '\x1e') {
            c = ' ';
        }
    }
    return text;
}

void endWithDefault(int signal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);
}

__attribute__((noinline)) void signalHandler(int signal)
{
    const int fd = pendingFd.load();
    if (++BQUncaughtExceptionCount <= BQCatchCrashHandle::kMaxEvents && fd >= 0) {
        void* frames[kMaxFrames];
        const int count = ::backtrace(frames, kMaxFrames);
        // Frames 0 to 2: this handler and the kernel's return path.
        constexpr int kSkip = 2;
        put(fd, kBegin);
        put(fd, "\n");
        put(fd, BQCatchCrashHandle::kSignalExceptionName);
        put(fd, "\nSignal ");
        putNumber(fd, signal);
        put(fd, " was raised.\n");
        if (count > kSkip) {
            const int lines = count - kSkip < BQCatchCrashHandle::kSignalStackLines
                                  ? count - kSkip
                                  : BQCatchCrashHandle::kSignalStackLines;
            ::backtrace_symbols_fd(frames + kSkip, lines, fd);
        }
        put(fd, kEnd);
        put(fd, "\n");
    }
    if (signal != SIGPIPE) {
        endWithDefault(signal);
    }
}

std::string typeName(const std::type_info* type)
{
    if (type == nullptr) {
        return "unknown";
    }
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type->name());
}

[[noreturn]] void terminateHandler()
{
    const int fd = pendingFd.load();
    if (++BQUncaughtExceptionCount <= BQCatchCrashHandle::kMaxEvents && fd >= 0) {
        std::string name = "std::terminate";
        std::string reason;
        if (std::exception_ptr current = std::current_exception()) {
            name = typeName(abi::__cxa_current_exception_type());
            try {
                std::rethrow_exception(current);
            } catch (const BQException& e) {
                name = e.name();
                reason = e.what();
            } catch (const std::exception& e) {
                reason = e.what();
            } catch (...) {
            }
        }
        std::string record = std::string(kBegin) + "\n" + oneLine(name) + "\n" + oneLine(reason) + "\n";
        for (const std::string& line : BQCatchCrashHandle::backtrace(kMaxFrames)) {
            record += oneLine(line) + "\n";
        }
        record += std::string(kEnd) + "\n";
        put(fd, record.c_str());
    }
    // The abort that follows is this event, not another one.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGABRT, &action, nullptr);
    std::abort();
}

} // namespace

void BQInstallUncaughtExceptionHandler()
{
    if (!BQLogHandle::checkLogDirectory()) {
        BQLogHandle::createLogDirectory();
    }
    if (pendingFd.load() < 0) {
        pendingFd = openPendingFile(true);
    }
    // What an earlier process's handlers left, read through the file just
    // opened: what stands there is looked at once, and named once.
    if (pendingFd.load() >= 0) {
        BQCatchCrashHandle::collectPendingRecords();
    }
    // The first stack capture loads the unwinder: done here, not in a handler.
    void* warm[4];
    ::backtrace(warm, 4);

    Previous& before = previous();
    const bool save = !before.saved;
    before.saved = true;
    std::terminate_handler old = std::set_terminate(terminateHandler);
    if (save) {
        before.terminate = old;
    }
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
        struct sigaction action {};
        action.sa_handler = signalHandler;
        sigemptyset(&action.sa_mask);
        ::sigaction(kSignals[i], &action, save ? &before.actions[i] : nullptr);
    }
}

void BQCatchCrashHandle::restore()
{
    Previous& before = previous();
    if (before.saved) {
        for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
            ::sigaction(kSignals[i], &before.actions[i], nullptr);
        }
        std::set_terminate(before.terminate);
        before.saved = false;
    }
    const int fd = pendingFd.exchange(-1);
    if (fd >= 0) {
        ::close(fd);
    }
}

void BQCatchCrashHandle::handleCatch()
{
    BQInstallUncaughtExceptionHandler();
}

size_t BQCatchCrashHandle::collectPendingRecords()
{
    // Read through the handlers' own descriptor when the handlers are
    // installed (it is emptied after), else opened for the read and removed.
    int fd = pendingFd.load();
    const bool own = fd < 0;
    if (own && (fd = openPendingFile(false)) < 0) {
        return 0;
    }
    std::string text;
    std::string why;
    const bool read = readPending(fd, &text, &why);
    if (read && text.empty()) {
        if (own) {
            ::close(fd);
        }
        return 0;
    }
    if (!read) {
        plat::log("BQCatchCrashHandle: %s; its records are dropped", why.c_str());
    }
    size_t moved = 0;
    std::istringstream in(text);
    std::string line;
    bool open = false;
    std::vector<std::string> fields;
    auto flush = [&] {
        if (open && fields.size() >= 2) {
            const std::vector<std::string> stack(fields.begin() + 2, fields.end());
            BQLogHandle::recordCrashLogComplete(crashRecord(fields[0], fields[1], stack), nullptr);
            ++moved;
        }
        open = false;
        fields.clear();
    };
    while (read && std::getline(in, line)) {
        if (line == kBegin) {
            flush(); // a record cut short by the end of its process still counts
            open = true;
        } else if (line == kEnd) {
            flush();
        } else if (open) {
            fields.push_back(line);
        }
    }
    flush();
    if (own) {
        // Removed only while the name still holds the file that was read.
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && ::lstat(pendingPath().c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino) {
            ::unlink(pendingPath().c_str());
        }
        ::close(fd);
    } else if (::ftruncate(fd, 0) != 0) {
        plat::log("BQCatchCrashHandle: cannot empty %s: %s", pendingPath().c_str(), std::strerror(errno));
    }
    return moved;
}

BQLogMessage BQCatchCrashHandle::crashRecord(const std::string& name, const std::string& reason,
                                             const std::vector<std::string>& stack)
{
    BQLogMessage record;
    record.type = std::string("1");
    record.errorid = std::string(BQLogHandle::kOstrelCrashErrorID);
    record.name = name;
    record.reason = reason;
    record.stack = stack;
    record.modelOSVersion = BQDeviceInfo::deviceSystemVersion();
    return record;
}

__attribute__((noinline)) std::vector<std::string> BQCatchCrashHandle::backtrace(size_t maxLines)
{
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    constexpr int kSkip = 1; // this function
    std::vector<std::string> lines;
    if (count <= kSkip) {
        return lines;
    }
    std::unique_ptr<char*, void (*)(void*)> symbols(::backtrace_symbols(frames, count), std::free);
    for (int i = kSkip; symbols && i < count && lines.size() < maxLines; ++i) {
        lines.emplace_back(symbols.get()[i]);
    }
    return lines;
}

} // namespace cv
