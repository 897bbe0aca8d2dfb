// Crash capture in child processes: each child installs the handlers and
// then faults, breaks a pipe or lets an exception escape; the parent, as
// the next launch, turns what the child wrote into crash-log records.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include <cstdlib>
#include <string>
#include <thread>

#include "CorvanelTest.h"
#include "FreshProcess.h"
#include "Log/BQCatchCrashHandle.h"
#include "Log/BQLogHandle.h"
#include "RequestFixture.h"
#include "plat/DeviceDirectories.h"

namespace cvtest {
namespace {

using cv::BQCatchCrashHandle;
using cv::BQLogHandle;
using cv::Value;

// Run only as a child, with the folder and the kind of event in its
// environment.
TEST(CrashCaptureChild, DISABLED_Event)
{
    const char* documents = std::getenv("CV_CRASH_DOCUMENTS");
    const char* kind = std::getenv("CV_CRASH_KIND");
    if (documents == nullptr || kind == nullptr) {
        GTEST_SKIP();
    }
    plat::DeviceDirectories::setDocumentsDirectory(documents);
    cv::BQInstallUncaughtExceptionHandler();
    const std::string event = kind;
    if (event == "segv") {
        ::raise(SIGSEGV);
    } else if (event == "pipe") {
        for (int i = 0; i < BQCatchCrashHandle::kMaxEvents + 1; ++i) {
            ::raise(SIGPIPE);
        }
    } else if (event == "own exception") {
        std::thread([] { throw cv::BQException("NSRangeException", "index 3 beyond bounds"); }).join();
    } else if (event == "exception") {
        std::thread([] { throw std::runtime_error("broken state"); }).join();
    }
}

class CrashCaptureTest : public CorvanelTest {};

TEST_F(CrashCaptureTest, EventsBecomeCrashRecordsAtTheNextLaunch)
{
    struct Case {
        const char* kind;
        bool survives;
        size_t records;
        const char* name;
        const char* reason;
    } cases[] = {
        {"segv", false, 1, BQCatchCrashHandle::kSignalExceptionName, "Signal 11 was raised."},
        {"pipe", true, BQCatchCrashHandle::kMaxEvents, BQCatchCrashHandle::kSignalExceptionName,
         "Signal 13 was raised."},
        {"own exception", false, 1, "NSRangeException", "index 3 beyond bounds"},
        {"exception", false, 1, "std::runtime_error", "broken state"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        BQLogHandle::deleteLogFile(BQLogHandle::kOstrelCrashLogFile);
        const int status = fw::test::runInFreshProcess(
            "CrashCaptureChild.DISABLED_Event",
            {"CV_CRASH_DOCUMENTS=" + sandbox.documents(), std::string("CV_CRASH_KIND=") + c.kind,
             "ASAN_OPTIONS=allow_user_segv_handler=1:handle_abort=0:handle_segv=0"});
        if (c.survives) {
            EXPECT_EQ(status, 0);
        } else {
            EXPECT_NE(status, 0);
        }
        EXPECT_FALSE(BQLogHandle::isExistFile(BQLogHandle::kOstrelCrashLogFile)); // nothing until collected

        EXPECT_EQ(BQCatchCrashHandle::collectPendingRecords(), c.records);
        const std::optional<Value> stored = BQLogHandle::readLogFile(BQLogHandle::kOstrelCrashLogFile);
        ASSERT_TRUE(stored);
        ASSERT_EQ(stored->size(), c.records);
        const Value& record = stored->arrayItems()[0];
        EXPECT_EQ(*record.findString("type"), "1");
        EXPECT_EQ(*record.findString("errorid"), "80000");
        EXPECT_EQ(*record.findString("name"), c.name);
        EXPECT_EQ(*record.findString("reason"), c.reason);
        const Value* stack = record.find("stack");
        ASSERT_NE(stack, nullptr);
        EXPECT_GE(stack->size(), 1u);
        if (std::string(c.name) == BQCatchCrashHandle::kSignalExceptionName) {
            EXPECT_LE(stack->size(), size_t(BQCatchCrashHandle::kSignalStackLines));
        }
        EXPECT_NE(record.findString("modelOSVersion"), nullptr);
        EXPECT_EQ(BQCatchCrashHandle::collectPendingRecords(), 0u); // moved once
    }
}

TEST_F(CrashCaptureTest, PendingRecordsCutShortOrHostileAreReadSafely)
{
    ASSERT_TRUE(BQLogHandle::createLogDirectory());
    const std::string path = BQLogHandle::filePath(BQCatchCrashHandle::kPendingFile);
    struct Case {
        std::string content;
        size_t records;
    } cases[] = {
        {"\x1e"
         "BQCRASH\nname\nreason\nline\n",
         1}, // the process ended mid-record
        {"\x1e"
         "BQCRASH\nname only\n",
         0},
        {"stray text\n\x1e"
         "END\n",
         0},
        {std::string(2 << 20, 'x'), 0}, // over the limit: dropped
    };
    for (const Case& c : cases) {
        fwtest::SandboxRoot::write(path, c.content);
        BQLogHandle::deleteLogFile(BQLogHandle::kOstrelCrashLogFile);
        EXPECT_EQ(BQCatchCrashHandle::collectPendingRecords(), c.records);
        EXPECT_FALSE(BQLogHandle::isExistFile(BQCatchCrashHandle::kPendingFile));
    }
}

// The pending file is opened only as a regular file: a FIFO in its place,
// behind a link, would hold the start waiting for a reader, and a link to a
// device would take the records. It is left as it stands, named in one line.
TEST_F(CrashCaptureTest, APendingFileThatIsNoFileIsLeftAsItStands)
{
    ASSERT_TRUE(BQLogHandle::createLogDirectory());
    const std::string path = BQLogHandle::filePath(BQCatchCrashHandle::kPendingFile);
    const std::string fifo = sandbox.path() + "/pending.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink(fifo.c_str(), path.c_str()), 0);
    // An install that waits for a reader is let go by one after the bound,
    // and fails rather than hangs.
    std::atomic<bool> installed{false};
    std::atomic<bool> released{false};
    std::thread breaker([&] {
        for (int polls = 0; polls < 3000 && !installed; ++polls) {
            ::usleep(10000);
        }
        if (!installed) {
            const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            released = true;
            while (!installed) {
                ::usleep(10000);
            }
            ::close(reader);
        }
    });
    LogCapture log;
    cv::BQInstallUncaughtExceptionHandler();
    installed = true;
    breaker.join();
    BQCatchCrashHandle::restore();
    EXPECT_FALSE(released) << "the install waited on the FIFO";
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_EQ(log.lines.size(), 1u) << log.all();
    EXPECT_EQ(log.lines.countContaining(path + " is not a file"), 1u) << log.all();
}

} // namespace
} // namespace cvtest
