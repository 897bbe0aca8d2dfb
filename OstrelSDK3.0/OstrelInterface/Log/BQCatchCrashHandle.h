// Records the application's uncaught C++ exceptions and fatal signals in the
// crash log, which the log store uploads at the next launch.
//
// A crashing process can no longer be trusted to allocate, lock or wait for
// another thread, so the handlers only write the record's fields with plain
// system calls to a file opened at install time; the next launch (or the
// next install) turns what is there into crash-log records. After writing,
// a fatal signal gets its default action back and is raised again, so the
// process ends instead of faulting without end; a broken pipe is recorded
// and the process goes on. An uncaught exception ends the process as the
// runtime would. Ten events per process are recorded; later ones are not.
#pragma once

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "Log/BQLogMessage.h"

namespace cv {

// Events handled so far in this process; never reset.
extern std::atomic<int32_t> BQUncaughtExceptionCount;

// The exception type the SDK's own failures are thrown as: its name is the
// record's name, what() the reason.
class BQException : public std::runtime_error {
public:
    BQException(std::string name, const std::string& reason) : std::runtime_error(reason), _name(std::move(name)) {}
    const std::string& name() const { return _name; }

private:
    std::string _name;
};

// Installs the terminate handler and the handlers of SIGABRT, SIGILL,
// SIGSEGV, SIGFPE, SIGBUS and SIGPIPE, replacing earlier ones. Records
// left by an earlier process are moved into the crash log first.
void BQInstallUncaughtExceptionHandler();

class BQCatchCrashHandle {
public:
    static constexpr const char* kSignalExceptionName = "BQUncaughtExceptionHandlerSignalExceptionName";
    static constexpr const char* kPendingFile = "OstrelCrashPending.txt";
    static constexpr int kMaxEvents = 10;
    static constexpr int kSignalStackLines = 5;

    static void handleCatch();
    // Puts back the handlers found at the first install and closes the
    // record file, for tests that install in their own process.
    static void restore();
    // Moves the records the handlers wrote into the crash log; answers how
    // many were moved. The pending file is read only as a regular file,
    // never through a link (anything else there is left as it stands, in
    // one line), and one past its bound (1 MiB) is dropped unread, named in
    // one line.
    static size_t collectPendingRecords();
    // The crash record of a name, reason and stack.
    static BQLogMessage crashRecord(const std::string& name, const std::string& reason,
                                    const std::vector<std::string>& stack);
    // The current thread's stack as texts, without the capture's own frames.
    static std::vector<std::string> backtrace(size_t maxLines);
};

} // namespace cv
