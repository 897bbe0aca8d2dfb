// Crash capture in child processes: each child installs the handlers and
// then faults, breaks a pipe or lets an exception escape; the parent, as
// the next launch, turns what the child wrote into crash-log records.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "CorvanelTest.h"
#include "FreshProcess.h"
#include "Log/BQCatchCrashHandle.h"
#include "Log/BQLogHandle.h"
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

} // namespace
} // namespace cvtest
