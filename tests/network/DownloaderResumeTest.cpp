// Partial downloads: kept beside the destination when a downloader goes
// mid-transfer, and continued from there by the next one, never appended to
// bytes of another version of the resource.
#include <memory>

#include "DownloaderTestSupport.h"
#include "network/DownloadDestination.h"

namespace fw::network::test {
namespace {

// Whether the partial file's validator survives on this file system.
bool savedValidatorSupported(const std::string& folder)
{
    // Finds out by trying: it saves a validator on a small file and reads it back. The file must
    // exist first, because the validator is attached to it.
    std::string probe = folder + "/probe";
    std::ofstream(probe) << "x";
    saveValidator(probe, "\"probe\"");
    bool kept = savedValidator(probe) == "\"probe\"";
    std::filesystem::remove(probe);
    return kept;
}

TEST_F(DownloaderTest, ADownloaderEndedMidTransferKeepsThePartialBytesForTheNext)
{
    const std::string bytes = content(256 * 1024);
    const size_t sent = 100000;
    // Shared by the test and the response, which holds the transfer after 100000 bytes until the
    // gate opens.
    auto gate = std::make_shared<Gate>();
    LoopbackServer server;
    server.route("/big", [&](const ServerRequest& request) {
        ServerResponse response = ServerResponse::ranged(request, bytes);
        response.headers.emplace_back("ETag", "\"v1\"");
        // Only the first request, which has no Range, is held. The resumed one must run to its
        // end.
        if (!request.hasHeader("Range")) {
            response.pauseGate = gate;
            response.pauseAfterBodyBytes = sent;
        }
        return response;
    });
    const std::string destination = documents + "big.bin";
    {
        // Held by pointer so the test can destroy it in the middle of the transfer.
        auto downloader = std::make_unique<Downloader>();
        DownloadRecorder recorder(*downloader);
        downloader->createFileTask(server.url("/big"), "big.bin", "big");
        // Waits until all the bytes the server lets out have arrived, so the size of the partial
        // file is known exactly.
        ASSERT_TRUE(pumpUntil([&] {
            auto progress = recorder.progressOf("big");
            return !progress.empty() && progress.back().total == static_cast<int64_t>(sent);
        }));
        // Ended mid-transfer: nothing is reported afterwards.
        size_t reports = recorder.reports.size();
        // The downloader goes first and the gate opens after it, so the rest of the body comes too
        // late for it. The frames that follow give a stray report the chance to show up.
        downloader.reset();
        gate->open();
        for (int i = 0; i < 10; ++i) {
            frame();
        }
        EXPECT_EQ(recorder.reports.size(), reports);
    }
    // The destination must not appear before the download is complete; until then the bytes are in
    // the .tmp file beside it.
    EXPECT_FALSE(exists(destination));
    ASSERT_EQ(read(destination + ".tmp"), bytes.substr(0, sent));

    Downloader downloader;
    DownloadRecorder recorder(downloader);
    // The full path this time, where the first task gave a bare name. Both lead to the same
    // partial file.
    downloader.createFileTask(server.url("/big"), destination, "big");
    ASSERT_TRUE(recorder.waitForEnds(1));
    ASSERT_EQ(recorder.end("big")->kind, DownloadReport::Kind::FileDone) << recorder.end("big")->text;
    EXPECT_EQ(read(destination), bytes);
    EXPECT_FALSE(exists(destination + ".tmp"));
    ServerRequest resumed = server.requests().back();
    EXPECT_EQ(resumed.header("Range"), "bytes=" + std::to_string(sent) + "-");
    // The skip leaves the test at once, so the checks below run only where validators are kept.
    // The content was already compared above.
    if (!savedValidatorSupported(folder)) {
        GTEST_SKIP() << "this file system keeps no extended attributes";
    }
    EXPECT_EQ(resumed.header("If-Range"), "\"v1\"");
    // Counted from the saved bytes on.
    std::vector<DownloadReport> progress = recorder.progressOf("big");
    ASSERT_FALSE(progress.empty());
    // The second transfer brings only 262144 - 100000 = 162144 bytes, yet its progress must end at
    // the whole size.
    EXPECT_EQ(progress.back().total, static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(progress.back().expected, static_cast<int64_t>(bytes.size()));
}

TEST_F(DownloaderTest, SavedBytesAreContinuedOnlyWhenTheServerContinuesThem)
{
    const std::string bytes = content(120000);
    enum class Server { Continues, SendsAll, AnotherRange, ChangedSince };
    struct Case {
        const char* name;
        std::string saved;
        std::string validator;
        Server server;
        size_t requests; // 2 when the transfer is made again from the start
    };
    // Two of the replies can't be joined to what is saved, so a second request without a Range
    // must follow. 120007 saved bytes ask for a range past the end of 120000, and a reply for
    // bytes 0-999 doesn't answer a request from 5000 on. A full 200 reply needs no second request,
    // as its body simply replaces the saved bytes.
    const Case cases[] = {
        {"the server sends the rest", bytes.substr(0, 40000), "", Server::Continues, 1},
        {"the server ignores the range", "stale bytes of something else", "", Server::SendsAll, 1},
        {"more bytes saved than the resource has", bytes + "surplus", "", Server::Continues, 2},
        {"the server answers another range", bytes.substr(0, 5000), "", Server::AnotherRange, 2},
        {"the resource changed since", std::string(40000, 'x'), "\"old\"", Server::ChangedSince, 1},
    };
    for (const Case& c : cases) {
        // A new server for each case, so the requests counted below belong to that case alone.
        LoopbackServer server;
        server.route("/r", [&](const ServerRequest& request) {
            ServerResponse response = ServerResponse::ranged(request, bytes);
            switch (c.server) {
            case Server::Continues:
                break;
            case Server::SendsAll:
                response = ServerResponse::text(200, bytes);
                break;
            case Server::AnotherRange:
                // Only a request with a Range gets the wrong piece. The second one has none and
                // gets the whole resource, so the download can finish.
                if (request.hasHeader("Range")) {
                    response.status = 206;
                    response.body = bytes.substr(0, 1000);
                    response.headers = {{"Content-Range", "bytes 0-999/" + std::to_string(bytes.size())}};
                }
                break;
            case Server::ChangedSince:
                response.headers.emplace_back("ETag", "\"new\"");
                // If-Range asks for the rest only if the resource is still the same. "old" doesn't
                // match "new", so the whole body is sent, and the 40000 saved x's must not remain
                // in front of it.
                if (request.header("If-Range") != "\"new\"") {
                    response = ServerResponse::text(200, bytes);
                }
                break;
            }
            return response;
        });
        const std::string destination = documents + "r.bin";
        write(destination + ".tmp", c.saved);
        saveValidator(destination + ".tmp", c.validator);

        Downloader downloader;
        DownloadRecorder recorder(downloader);
        downloader.createFileTask(server.url("/r"), "r.bin", "r");
        ASSERT_TRUE(recorder.waitForEnds(1)) << c.name;
        ASSERT_EQ(recorder.end("r")->kind, DownloadReport::Kind::FileDone) << c.name << ": " << recorder.end("r")->text;
        EXPECT_EQ(read(destination), bytes) << c.name;
        EXPECT_FALSE(exists(destination + ".tmp")) << c.name;
        std::vector<ServerRequest> requests = server.requests();
        ASSERT_EQ(requests.size(), c.requests) << c.name;
        // The range starts right after the saved bytes, so 40000 of them ask for "bytes=40000-".
        EXPECT_EQ(requests.front().header("Range"), "bytes=" + std::to_string(c.saved.size()) + "-") << c.name;
        if (c.requests == 2) {
            EXPECT_FALSE(requests.back().hasHeader("Range")) << c.name;
        }
        if (!c.validator.empty() && savedValidatorSupported(folder)) {
            EXPECT_EQ(requests.front().header("If-Range"), c.validator) << c.name;
        }
        // All cases share one destination, so the finished file has to go before the next begins.
        std::filesystem::remove(destination);
    }
}

TEST_F(DownloaderTest, ADownloadThatFailsLeavesTheSavedBytesAlone)
{
    LoopbackServer server;
    server.route("/gone", [](const ServerRequest&) { return ServerResponse::text(404, "gone"); });
    const std::string destination = documents + "kept.bin";
    write(destination + ".tmp", "saved part");
    Downloader downloader;
    DownloadRecorder recorder(downloader);
    downloader.createFileTask(server.url("/gone"), "kept.bin", "kept");
    ASSERT_TRUE(recorder.waitForEnds(1));
    EXPECT_EQ(recorder.end("kept")->kind, DownloadReport::Kind::Error);
    // The 404 reply has a body of its own, which must neither replace the saved part nor be added
    // to it; a later try can still resume.
    EXPECT_EQ(read(destination + ".tmp"), "saved part");
    EXPECT_FALSE(exists(destination));
}

} // namespace
} // namespace fw::network::test
