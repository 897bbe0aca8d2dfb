// Shared by the downloader tests: a recorder that copies every report of a
// downloader out of its handlers, and a fixture with a writable folder of
// its own.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackServer.h"
#include "MainThreadPump.h"
#include "network/Downloader.h"
#include "platform/FileUtils.h"

namespace fw::network::test {

using fw::test::Gate;
using fw::test::LoopbackServer;
using fw::test::ServerRequest;
using fw::test::ServerResponse;

// One shape for the reports of all four handlers, so they can be kept in a single list in order of
// arrival. Fields that a kind does not fill keep their defaults: a finished file has code 0 and an
// empty text.
struct DownloadReport {
    enum class Kind { Progress, DataDone, FileDone, Error };
    Kind kind = Kind::Progress;
    std::string id;
    int64_t received = 0;
    int64_t total = 0;
    int64_t expected = 0;
    int code = 0;
    int internal = 0;
    std::string text; // the error text, or a data task's body
    bool onMainThread = false;
};

class DownloadRecorder {
public:
    // The handlers capture this recorder's address, so it must neither move nor go away while the
    // downloader can still call them. They replace handlers set before.
    explicit DownloadRecorder(Downloader& downloader)
    {
        // The thread that builds the recorder counts as the main one, so build it on the thread
        // that runs the frames.
        std::thread::id main = std::this_thread::get_id();
        downloader.progressHandler = [this, main](const DownloadTask& task, int64_t received, int64_t total,
                                                  int64_t expected) {
            DownloadReport report = make(DownloadReport::Kind::Progress, task, main);
            report.received = received;
            report.total = total;
            report.expected = expected;
            reports.push_back(report);
        };
        downloader.dataTaskDoneHandler = [this, main](const DownloadTask& task, std::vector<unsigned char>& data) {
            DownloadReport report = make(DownloadReport::Kind::DataDone, task, main);
            // Copied by range and not as a C string, so zero bytes in a body survive.
            report.text.assign(data.begin(), data.end());
            reports.push_back(report);
        };
        downloader.fileTaskDoneHandler = [this, main](const DownloadTask& task) {
            reports.push_back(make(DownloadReport::Kind::FileDone, task, main));
        };
        downloader.errorHandler = [this, main](const DownloadTask& task, int code, int internal,
                                               const std::string& text) {
            DownloadReport report = make(DownloadReport::Kind::Error, task, main);
            report.code = code;
            report.internal = internal;
            report.text = text;
            reports.push_back(report);
        };
    }

    // The report that ended a task; null while it runs.
    const DownloadReport* end(const std::string& id) const
    {
        for (const DownloadReport& report : reports) {
            if (report.id == id && report.kind != DownloadReport::Kind::Progress) {
                // Points into the reports vector, so the pointer is good only until the next
                // report is added. If a task were reported as ended twice, the first report would
                // be returned.
                return &report;
            }
        }
        return nullptr;
    }
    int ends() const
    {
        int count = 0;
        for (const DownloadReport& report : reports) {
            // Counts final reports, not distinct tasks: a task that ended twice would count as
            // two.
            count += report.kind != DownloadReport::Kind::Progress ? 1 : 0;
        }
        return count;
    }
    std::vector<DownloadReport> progressOf(const std::string& id) const
    {
        std::vector<DownloadReport> found;
        for (const DownloadReport& report : reports) {
            if (report.id == id && report.kind == DownloadReport::Kind::Progress) {
                found.push_back(report);
            }
        }
        return found;
    }
    // Runs frames until n tasks have ended.
    bool waitForEnds(int n)
    {
        // At least n and not exactly n, since one frame may deliver several ends together.
        return pumpUntil([&] { return ends() >= n; });
    }

    std::vector<DownloadReport> reports;

private:
    static DownloadReport make(DownloadReport::Kind kind, const DownloadTask& task, std::thread::id main)
    {
        DownloadReport report;
        report.kind = kind;
        report.id = task.identifier;
        // Has to run inside the handler, on the thread that called it; later the thread could no
        // longer be told.
        report.onMainThread = std::this_thread::get_id() == main;
        return report;
    }
};

// Gives each test a folder of its own and points the writable path at its Documents folder, so
// relative storage paths land there and tests do not see each other's files.
class DownloaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, which is why it gets the string's own buffer;
        // afterwards pattern holds the real name.
        std::string pattern = (std::filesystem::temp_directory_path() / "fw-download-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        // Ends in a slash because the tests append file names directly.
        documents = folder + "/Documents/";
        std::filesystem::create_directories(documents);
        FileUtils::getInstance()->setWritablePath(documents);
    }
    void TearDown() override
    {
        // Gives work still waiting for the main thread one more turn while the folder exists.
        frame();
        FileUtils::getInstance()->setWritablePath("");
        std::error_code ignored;
        // The overload with an error code does not throw when the removal fails.
        std::filesystem::remove_all(folder, ignored);
    }

    static void write(const std::string& path, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    // A missing file reads as an empty string; use exists() where the difference matters.
    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static bool exists(const std::string& path) { return std::filesystem::exists(path); }

    // Bytes that differ at every position a resume could start from.
    static std::string content(size_t size)
    {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) {
            // i * 7 alone would repeat every 256 bytes; adding i / 251 breaks that. Index 0 gives
            // 0, while index 256 gives 1792 + 1, which is 1 after the mask.
            bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
        }
        return bytes;
    }

    std::string folder;
    std::string documents;
};

} // namespace fw::network::test
