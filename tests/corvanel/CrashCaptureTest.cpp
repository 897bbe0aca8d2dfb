// Crash capture in child processes: each child installs the handlers and
// then faults, breaks a pipe or lets an exception escape; the parent, as
// the next launch, turns what the child wrote into crash-log records.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "CorvanelTest.h"
#include "FreshProcess.h"
#include "HostileEntries.h"
#include "Log/BQCatchCrashHandle.h"
#include "Log/BQLogHandle.h"
#include "RequestFixture.h"
#include "SettingsFileStandIns.h"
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
    };
    for (const Case& c : cases) {
        fwtest::SandboxRoot::write(path, c.content);
        BQLogHandle::deleteLogFile(BQLogHandle::kOstrelCrashLogFile);
        LogCapture log;
        EXPECT_EQ(BQCatchCrashHandle::collectPendingRecords(), c.records);
        EXPECT_FALSE(BQLogHandle::isExistFile(BQCatchCrashHandle::kPendingFile));
        EXPECT_EQ(log.lines.size(), 0u) << log.all();
    }
}

// A pending file past its bound is dropped, named in one line with its
// size: it is refused by that size, so the sparse file's gigabytes are
// never read, at the next launch's collection and at an install alike.
TEST_F(CrashCaptureTest, APendingFilePastItsBoundIsDroppedInOneLine)
{
    ASSERT_TRUE(BQLogHandle::createLogDirectory());
    const std::string path = BQLogHandle::filePath(BQCatchCrashHandle::kPendingFile);
    const struct {
        const char* what;
        int64_t size;
        bool sparse;
        bool install;
    } cases[] = {
        {"a byte past the bound", (1 << 20) + 1, false, false},
        {"a sparse file of gigabytes", fwtest::kHugeSparseFileBytes, true, false},
        {"a sparse file of gigabytes at an install", fwtest::kHugeSparseFileBytes, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.sparse) {
            ASSERT_TRUE(fwtest::makeSparseFile(path, c.size));
        } else {
            fwtest::SandboxRoot::write(path, std::string(static_cast<size_t>(c.size), '\n'));
        }
        BQLogHandle::deleteLogFile(BQLogHandle::kOstrelCrashLogFile);
        LogCapture log;
        if (c.install) {
            cv::BQInstallUncaughtExceptionHandler();
            BQCatchCrashHandle::restore();
            EXPECT_EQ(std::filesystem::file_size(path), 0u); // emptied for this run's records
        } else {
            EXPECT_EQ(BQCatchCrashHandle::collectPendingRecords(), 0u);
            EXPECT_FALSE(BQLogHandle::isExistFile(BQCatchCrashHandle::kPendingFile));
        }
        EXPECT_FALSE(BQLogHandle::isExistFile(BQLogHandle::kOstrelCrashLogFile));
        ASSERT_EQ(log.lines.size(), 1u) << log.all();
        EXPECT_EQ(log.lines.countContaining(path + " holds " + std::to_string(c.size) +
                                            " bytes, more than the 1048576 a pending crash file may hold; its "
                                            "records are dropped"),
                  1u)
            << log.all();
        std::filesystem::remove(path);
    }
}

// The pending file is opened only as a regular file and never through a
// link: a FIFO in its place would hold the start waiting for a reader, a
// link to a device or a folder would take the records, and a link that
// leads nowhere would have its end made wherever it points. Whatever stands
// there is left as it stands, named in one line, at an install and at a
// collection alike. The device rows make a node in the test's own folder
// (as the null device's), which needs root.
TEST_F(CrashCaptureTest, APendingFileThatIsNoFileIsLeftAsItStands)
{
    ASSERT_TRUE(BQLogHandle::createLogDirectory());
    const std::string path = BQLogHandle::filePath(BQCatchCrashHandle::kPendingFile);
    const fwtest::HostileEntries hostile(path, sandbox.path());
    ASSERT_TRUE(hostile.madeEnds);
    fwtest::SandboxRoot::write(hostile.file(), "\x1e"
                                               "BQCRASH\nname\nreason\n");
    // An empty folder as well as one with a folder inside, and a link even
    // to a regular file.
    std::vector<fwtest::HostileEntry> cases = hostile.cases();
    cases.push_back({"an empty folder", [&] { return std::filesystem::create_directory(path); }, "", "a folder"});
    cases.push_back({"a link to a file", [&] { return ::symlink(hostile.file().c_str(), path.c_str()) == 0; },
                     hostile.file(), "a link to a file"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsDevice && !hostile.hasDevice) {
            continue;
        }
        for (const bool install : {true, false}) {
            SCOPED_TRACE(install ? "at an install" : "at a collection");
            std::filesystem::remove_all(path);
            ASSERT_TRUE(c.make());
            const fwtest::EntryAt before(path);
            const fwtest::EntryAt endBefore(c.end);
            fwtest::FifoWaitBreaker breaker(path);
            LogCapture log;
            if (install) {
                cv::BQInstallUncaughtExceptionHandler();
                BQCatchCrashHandle::restore();
            } else {
                EXPECT_EQ(BQCatchCrashHandle::collectPendingRecords(), 0u);
            }
            EXPECT_FALSE(breaker.released()) << "waited on the FIFO";
            EXPECT_TRUE(fwtest::EntryAt(path) == before) << "not left as it stood";
            if (!c.end.empty()) {
                EXPECT_TRUE(fwtest::EntryAt(c.end) == endBefore) << "where the link leads was changed";
            }
            EXPECT_FALSE(BQLogHandle::isExistFile(BQLogHandle::kOstrelCrashLogFile));
            ASSERT_EQ(log.lines.size(), 1u) << log.all();
            EXPECT_EQ(log.lines.countContaining(path + " is not a regular file (it is " + c.kind +
                                                "); it is left as it stands"),
                      1u)
                << log.all();
        }
        std::filesystem::remove_all(path);
    }
    if (!hostile.hasDevice) {
        GTEST_SKIP() << "the device rows need root, to make a device node (mknod: " << hostile.noDevice << ")";
    }
}

} // namespace
} // namespace cvtest
