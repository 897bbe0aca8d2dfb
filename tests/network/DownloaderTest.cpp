/*
 * Drives Downloader against a loopback server and checks, for data tasks and file tasks, what the
 * handlers are told, what lands on disk and how many transfers run at once. The usual path is to
 * set routes on the server, let a DownloadRecorder hook the downloader's handlers, create tasks,
 * run frames until enough tasks have ended and then look up the reports by task identifier. The
 * identifier given at creation is the key that ties a case to its result, so it has to be unique
 * within one recorder. Where a server is used it is declared before the downloader, so that it
 * outlives the transfers made to it.
 */
#include <curl/curl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>

#include "DownloaderTestSupport.h"
#include "SystemTrustedAuthority.h"

namespace fw::network::test {
namespace {

using fw::test::SystemTrustedAuthority;
using fw::test::TestCertificates;

// Returns a set because requests sent at the same time reach the server in no fixed order. A path
// asked for twice appears once, so callers that care about the number look at requestCount() as
// well.
std::set<std::string> requestedPaths(const LoopbackServer& server)
{
    std::set<std::string> paths;
    for (const ServerRequest& request : server.requests()) {
        paths.insert(request.path);
    }
    return paths;
}

TEST_F(DownloaderTest, ParameterErrorsAreReportedBeforeTheCallReturns)
{
    struct Case {
        const char* name;
        bool file;
        std::string url;
        std::string storagePath;
        const char* text;
    };
    // The storage path of the last case names a folder that does not exist yet; the directory
    // check after the loop relies on it.
    const Case cases[] = {
        {"data task without a URL", false, "", "", "URL or is empty."},
        {"file task without a storage path", true, "http://127.0.0.1:1/a", "", "URL or storage path is empty."},
        {"file task without a URL", true, "", "sub/made/a.bin", "URL or storage path is empty."},
    };
    for (const Case& c : cases) {
        // A new downloader and recorder for each case, so that a report count of one means this
        // case's report and no other.
        Downloader downloader;
        DownloadRecorder recorder(downloader);
        auto task =
            c.file ? downloader.createFileTask(c.url, c.storagePath, "id") : downloader.createDataTask(c.url, "id");
        EXPECT_EQ(task, nullptr) << c.name;
        // No frame has been run since the task was asked for, so the report must have been made
        // inside the create call. This one stops the test on failure, because reports[0] is read
        // next.
        ASSERT_EQ(recorder.reports.size(), 1u) << c.name;
        const DownloadReport& report = recorder.reports[0];
        EXPECT_EQ(report.kind, DownloadReport::Kind::Error) << c.name;
        EXPECT_EQ(report.id, "id") << c.name;
        EXPECT_EQ(report.code, DownloadTask::ERROR_INVALID_ARGUMENTS) << c.name;
        EXPECT_EQ(report.internal, 0) << c.name;
        EXPECT_EQ(report.text, c.text) << c.name;
    }
    // The destination's folder is made before the arguments are checked.
    EXPECT_TRUE(std::filesystem::is_directory(documents + "sub/made"));

    // With no handler set there is nobody to tell; the same errors must then end in a plain null
    // result.
    Downloader silent;
    EXPECT_EQ(silent.createDataTask(""), nullptr);
    EXPECT_EQ(silent.createFileTask("http://127.0.0.1:1/a", ""), nullptr);
}

TEST_F(DownloaderTest, DataTasksSucceedWithTheBodyWhateverTheStatus)
{
    LoopbackServer server;
    struct Case {
        const char* path;
        ServerResponse response;
        int64_t expected; // -1: the server did not say how much
    };
    // The body kept in the response is the plain text, so the later comparison is with decoded
    // bytes: 5000 of them, however few travelled.
    ServerResponse gzip = ServerResponse::text(200, std::string(5000, 'z'));
    gzip.gzip = true;
    ServerResponse chunked = ServerResponse::text(200, content(3000));
    chunked.chunked = true;
    const Case cases[] = {
        {"/ok", ServerResponse::text(200, "hello"), 5},
        {"/missing", ServerResponse::text(404, "not here"), 8},
        {"/broken", ServerResponse::text(500, "oops"), 4},
        {"/empty", ServerResponse::text(200, ""), 0},
        {"/gzip", gzip, -1},
        {"/chunked", chunked, -1},
        {"/moved", ServerResponse::redirect(302, "/ok"), 5},
    };
    for (const Case& c : cases) {
        // The handler owns a copy of the response, so it does not depend on the table while the
        // server answers.
        server.route(c.path, [response = c.response](const ServerRequest&) { return response; });
    }
    Downloader downloader;
    DownloadRecorder recorder(downloader);
    for (const Case& c : cases) {
        ASSERT_NE(downloader.createDataTask(server.url(c.path), c.path), nullptr);
    }
    // The identifiers are the paths, and all seven tasks share one recorder, so their reports may
    // interleave in any order.
    ASSERT_TRUE(recorder.waitForEnds(static_cast<int>(std::size(cases))));
    for (const Case& c : cases) {
        // The redirect's own body must not be what arrives: /moved leads to /ok, so the expected
        // text is "hello" and the expected length 5.
        std::string body = std::string(c.path) == "/moved" ? "hello" : c.response.body;
        const DownloadReport* end = recorder.end(c.path);
        ASSERT_NE(end, nullptr) << c.path;
        EXPECT_EQ(end->kind, DownloadReport::Kind::DataDone) << c.path;
        EXPECT_EQ(end->text, body) << c.path;
        EXPECT_TRUE(end->onMainThread) << c.path;
        std::vector<DownloadReport> progress = recorder.progressOf(c.path);
        for (const DownloadReport& step : progress) {
            // Nothing is handed out before the end: both counts are the same.
            EXPECT_EQ(step.received, step.total) << c.path;
            EXPECT_EQ(step.expected, c.expected) << c.path;
            EXPECT_TRUE(step.onMainThread) << c.path;
        }
        // An empty body may end without any progress report. For the others the last report has to
        // account for the whole decoded body: 5 for /ok, 5000 for /gzip.
        if (!body.empty()) {
            ASSERT_FALSE(progress.empty()) << c.path;
            EXPECT_EQ(progress.back().total, static_cast<int64_t>(body.size())) << c.path;
        }
    }
}

TEST_F(DownloaderTest, FileTasksLandAtTheirDestination)
{
    // Patterned rather than uniform bytes, so that a piece left out, repeated or written at the
    // wrong offset shows up in the comparison.
    const std::string bytes = content(300000);
    LoopbackServer server;
    server.route("/file", [&](const ServerRequest& request) { return ServerResponse::ranged(request, bytes); });
    // A file already at the destination must be replaced as a whole, neither kept nor added to.
    write(documents + "replaced.bin", "an older and different file");
    struct Case {
        std::string storagePath;
        std::string destination;
    };
    // A relative path is taken from the writable folder, an absolute one stands as it is, and a
    // file URL is percent-decoded: "/as%20url.bin" lands in "/as url.bin". The folders deep/er and
    // elsewhere do not exist beforehand, so the download has to make them.
    const Case cases[] = {
        {"plain.bin", documents + "plain.bin"},
        {"deep/er/nested.bin", documents + "deep/er/nested.bin"},
        {folder + "/elsewhere/absolute.bin", folder + "/elsewhere/absolute.bin"},
        {"file://" + folder + "/as%20url.bin", folder + "/as url.bin"},
        {"replaced.bin", documents + "replaced.bin"},
    };
    Downloader downloader;
    DownloadRecorder recorder(downloader);
    for (const Case& c : cases) {
        // All five tasks fetch the same URL; only the storage path, used as the identifier too,
        // tells their reports apart.
        ASSERT_NE(downloader.createFileTask(server.url("/file"), c.storagePath, c.storagePath), nullptr);
    }
    ASSERT_TRUE(recorder.waitForEnds(static_cast<int>(std::size(cases))));
    for (const Case& c : cases) {
        const DownloadReport* end = recorder.end(c.storagePath);
        ASSERT_NE(end, nullptr) << c.storagePath;
        EXPECT_EQ(end->kind, DownloadReport::Kind::FileDone) << c.storagePath << ": " << end->text;
        EXPECT_TRUE(end->onMainThread);
        EXPECT_EQ(read(c.destination), bytes) << c.storagePath;
        // The bytes must have been moved to their final name, with no temporary file left beside
        // it.
        EXPECT_FALSE(exists(c.destination + ".tmp")) << c.storagePath;
        std::vector<DownloadReport> progress = recorder.progressOf(c.storagePath);
        ASSERT_FALSE(progress.empty()) << c.storagePath;
        // For file tasks received is the growth since the last report, so the running sum must
        // match total at every step. Pieces of 100000, 150000 and 50000 would give totals of
        // 100000, 250000 and 300000.
        int64_t sum = 0;
        for (const DownloadReport& step : progress) {
            sum += step.received;
            EXPECT_EQ(step.total, sum) << c.storagePath;
            EXPECT_EQ(step.expected, static_cast<int64_t>(bytes.size())) << c.storagePath;
        }
        EXPECT_EQ(sum, static_cast<int64_t>(bytes.size())) << c.storagePath;
    }
}

TEST_F(DownloaderTest, AFileTaskAnsweredWithAnErrorStatusFailsAndCopiesNothing)
{
    LoopbackServer server;
    for (int status : {404, 500}) {
        server.route("/" + std::to_string(status),
                     [status](const ServerRequest&) { return ServerResponse::text(status, "error page"); });
        // Gives each destination an earlier file, so the test can see that the error page does not
        // overwrite it.
        write(documents + std::to_string(status) + ".bin", "kept");
    }
    Downloader downloader;
    DownloadRecorder recorder(downloader);
    for (int status : {404, 500}) {
        std::string name = std::to_string(status);
        downloader.createFileTask(server.url("/" + name), name + ".bin", name);
    }
    ASSERT_TRUE(recorder.waitForEnds(2));
    for (int status : {404, 500}) {
        std::string name = std::to_string(status);
        const DownloadReport* end = recorder.end(name);
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end->kind, DownloadReport::Kind::Error);
        EXPECT_EQ(end->code, DownloadTask::ERROR_PLATFORM);
        // The transfer itself went well and only the status is bad, so there is no transport code
        // to pass on.
        EXPECT_EQ(end->internal, 0);
        EXPECT_EQ(end->text,
                  "Downloader: Failed to download " + server.url("/" + name) + " with status code (" + name + ")");
        EXPECT_EQ(read(documents + name + ".bin"), "kept");
    }
}

TEST_F(DownloaderTest, AFileTaskNeverHoldsMoreThanItsMaximum)
{
    LoopbackServer server;
    // 1 << 20 is 1048576 bytes, the same number as the limit of the third case, which shows that
    // an answer of exactly the maximum is accepted.
    const std::string big(1 << 20, 'B');
    server.route("/sized", [&](const ServerRequest&) { return ServerResponse::text(200, big); });
    server.route("/chunked", [&](const ServerRequest&) {
        ServerResponse response = ServerResponse::text(200, big);
        response.chunked = true;
        return response;
    });
    struct Case {
        const char* id;
        const char* path;
        int64_t maxBytes;
        bool fits;
    };
    // The length is announced by /sized but not by /chunked, where the excess can only be noticed
    // while the bytes come in. A maximum of -1 means no limit.
    const Case cases[] = {
        {"declared too long", "/sized", 10, false},
        {"sent too long", "/chunked", 10, false},
        {"exactly the maximum", "/sized", int64_t(1) << 20, true},
        {"no maximum", "/chunked", -1, true},
    };
    Downloader downloader;
    DownloadRecorder recorder(downloader);
    for (const Case& c : cases) {
        downloader.createFileTask(server.url(c.path), std::string(c.id) + ".bin", c.id, c.maxBytes);
    }
    ASSERT_TRUE(recorder.waitForEnds(4));
    for (const Case& c : cases) {
        const DownloadReport* end = recorder.end(c.id);
        ASSERT_NE(end, nullptr) << c.id;
        if (c.fits) {
            EXPECT_EQ(end->kind, DownloadReport::Kind::FileDone) << c.id;
            EXPECT_EQ(read(documents + c.id + ".bin"), big) << c.id;
        } else {
            EXPECT_EQ(end->kind, DownloadReport::Kind::Error) << c.id;
            EXPECT_EQ(end->code, DownloadTask::ERROR_PLATFORM) << c.id;
            EXPECT_EQ(end->internal, DownloadTask::ERROR_INTERNAL_TOO_LARGE) << c.id;
            EXPECT_EQ(end->text, "the answer is larger than the expected 10 bytes") << c.id;
            // A refused answer may leave neither a destination file nor a partial one under the
            // temporary name.
            EXPECT_FALSE(std::filesystem::exists(documents + c.id + ".bin")) << c.id;
            EXPECT_FALSE(std::filesystem::exists(documents + c.id + ".bin.tmp")) << c.id;
        }
    }
}

TEST_F(DownloaderTest, TheFilesOfAProcessKilledMidDownloadAreRemoved)
{
    const std::string temporary = documents + "tmp/";
    const char* saved = std::getenv("TMPDIR");
    // Copies the value before the environment changes, since setenv may invalidate what getenv
    // returned. The pointer itself is later used only to tell whether the variable was set.
    const std::string savedValue = saved ? saved : "";
    ::setenv("TMPDIR", temporary.c_str(), 1);
    // What a process killed mid-download leaves: its session's folder.
    pid_t ended = ::fork();
    // The child leaves through _exit, which skips the exit handlers and the flushing of buffers it
    // inherited from the test program.
    if (ended == 0) {
        ::_exit(0);
    }
    ::waitpid(ended, nullptr, 0);
    // Once waitpid has returned, this number belongs to a process that has ended, while the
    // parent's number belongs to one still running. The third name carries no process number at
    // all.
    const std::string left = temporary + "fw-downloads-" + std::to_string(ended) + "-Ab12Cd";
    const std::string running = temporary + "fw-downloads-" + std::to_string(::getppid()) + "-Ab12Cd";
    const std::string unknown = temporary + "fw-downloads-Ab12Cd";
    for (const std::string& folder : {left, running, unknown}) {
        // This creates the temporary folder itself too, so it exists by the time the downloader
        // wants to use it.
        std::filesystem::create_directories(folder);
        write(folder + "/download-Ab12Cd", "partial bytes");
    }
    LoopbackServer server;
    server.route("/file", [](const ServerRequest&) { return ServerResponse::text(200, "whole"); });
    {
        // The scope ends the downloader before the variable is restored and the folders are
        // checked, so the checks hold whether leftovers are removed when it is built, when it
        // works or when it goes away.
        Downloader downloader;
        DownloadRecorder recorder(downloader);
        downloader.createFileTask(server.url("/file"), "whole.bin", "whole");
        // Expected rather than asserted: an assertion would leave the test at once, with TMPDIR
        // still pointing into a folder that TearDown removes.
        EXPECT_TRUE(recorder.waitForEnds(1));
    }
    if (saved) {
        ::setenv("TMPDIR", savedValue.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    EXPECT_EQ(read(documents + "whole.bin"), "whole");
    EXPECT_FALSE(std::filesystem::exists(left));
    // A running process's folder and one of another naming are not ours to remove.
    EXPECT_TRUE(std::filesystem::exists(running));
    EXPECT_TRUE(std::filesystem::exists(unknown));
}

TEST_F(DownloaderTest, TransferFailuresReportTheTransportsCode)
{
    LoopbackServer server;
    server.route("/hangup", [](const ServerRequest&) {
        ServerResponse response;
        response.hangUp = true;
        return response;
    });
    server.route("/cut", [](const ServerRequest&) {
        ServerResponse response;
        // Announces 100 bytes and delivers the 9 of "only part", so the client sees the connection
        // end too early.
        response.raw = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly part";
        return response;
    });
    // The inner server is gone at the end of the block, which leaves an address with a port that
    // nothing listens on.
    std::string refused;
    {
        LoopbackServer gone;
        refused = gone.url("/");
    }
    struct Case {
        const char* name;
        std::string url;
        int internal;
    };
    const Case cases[] = {
        {"server closes without answering", server.url("/hangup"), CURLE_GOT_NOTHING},
        {"body shorter than announced", server.url("/cut"), CURLE_PARTIAL_FILE},
        {"nothing listens", refused, CURLE_COULDNT_CONNECT},
        {"a scheme other than http and https", "ftp://127.0.0.1/file", CURLE_UNSUPPORTED_PROTOCOL},
    };
    Downloader downloader;
    DownloadRecorder recorder(downloader);
    for (const Case& c : cases) {
        // Each failure is tried with both kinds of task; the prefix keeps the two identifiers
        // apart, and four cases give eight ends to wait for.
        downloader.createDataTask(c.url, std::string("data: ") + c.name);
        downloader.createFileTask(c.url, "failed.bin", std::string("file: ") + c.name);
    }
    ASSERT_TRUE(recorder.waitForEnds(2 * static_cast<int>(std::size(cases))));
    for (const Case& c : cases) {
        // The loop variable is a std::string, not a pointer to characters, so that kind + c.name
        // joins the two texts.
        for (const std::string kind : {"data: ", "file: "}) {
            const DownloadReport* end = recorder.end(kind + c.name);
            ASSERT_NE(end, nullptr) << kind << c.name;
            EXPECT_EQ(end->kind, DownloadReport::Kind::Error) << kind << c.name;
            EXPECT_EQ(end->code, DownloadTask::ERROR_PLATFORM) << kind << c.name;
            EXPECT_EQ(end->internal, c.internal) << kind << c.name;
            // Only the presence of a text is checked, since its wording is the transport's own.
            EXPECT_NE(end->text, "") << kind << c.name;
        }
    }
    // All four file tasks name this destination, so one look shows that none of them left a file.
    EXPECT_FALSE(exists(documents + "failed.bin"));
}

TEST_F(DownloaderTest, ABurstRunsSixTasksAtOnceAndTheRestInTurn)
{
    LoopbackServer server;
    // One gate per path lets the test choose which answer ends next; without them the order of
    // completion would be left to chance.
    std::map<std::string, std::shared_ptr<Gate>> gates;
    // Nine routes for eight first tasks: the ninth is prepared here and asked for only after the
    // first completion.
    for (int i = 1; i <= 9; ++i) {
        std::string path = "/t" + std::to_string(i);
        auto gate = std::make_shared<Gate>();
        gates[path] = gate;
        // The gate is captured as a shared pointer, so it lives as long as the handler that waits
        // on it.
        server.route(path, [gate, path](const ServerRequest&) {
            gate->wait();
            return ServerResponse::text(200, path);
        });
    }
    Downloader downloader;
    DownloadRecorder recorder(downloader);
    for (int i = 1; i <= 8; ++i) {
        downloader.createDataTask(server.url("/t" + std::to_string(i)), "t" + std::to_string(i));
    }
    ASSERT_TRUE(server.waitForActiveRequests(6));
    // The tasks start in the order they were created, so the first six are running while t7 and t8
    // wait.
    EXPECT_EQ(requestedPaths(server), (std::set<std::string>{"/t1", "/t2", "/t3", "/t4", "/t5", "/t6"}));

    // The first completion starts the seventh; a task created right after it
    // starts at once, as only the eighth is still waiting.
    gates["/t1"]->open();
    ASSERT_TRUE(pumpUntil([&] { return recorder.end("t1") != nullptr; }));
    downloader.createDataTask(server.url("/t9"), "t9");
    EXPECT_TRUE(pumpUntil([&] { return server.requestCount() == 8u; })) << server.requestCount();
    // With t1 ended, t2 to t6 are still held, and t7 and t9 join them: 5 + 2 = 7.
    ASSERT_TRUE(server.waitForActiveRequests(7));
    EXPECT_EQ(requestedPaths(server), (std::set<std::string>{"/t1", "/t2", "/t3", "/t4", "/t5", "/t6", "/t7", "/t9"}));

    // The next completion starts the eighth. The server may still count
    // the second as active for a moment after its client has heard the end,
    // so wait for the eighth's arrival rather than for seven at once.
    gates["/t2"]->open();
    ASSERT_TRUE(pumpUntil([&] { return recorder.end("t2") != nullptr; }));
    EXPECT_TRUE(pumpUntil([&] { return server.requestCount() == 9u; })) << server.requestCount();
    // Now t3 to t9 are the ones held, which is seven again.
    ASSERT_TRUE(server.waitForActiveRequests(7));

    // Lets every held request finish; a gate left shut would keep its answer back and the nine
    // ends would never be reached.
    for (auto& gate : gates) {
        gate.second->open();
    }
    ASSERT_TRUE(recorder.waitForEnds(9));
    EXPECT_EQ(server.peakActiveRequests(), 7);
    for (int i = 1; i <= 9; ++i) {
        const DownloadReport* end = recorder.end("t" + std::to_string(i));
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end->text, "/t" + std::to_string(i));
    }
}

TEST_F(DownloaderTest, HttpsServersAreVerified)
{
    struct Case {
        const char* name;
        fw::test::TlsIdentity identity;
        bool reached;
    };
    // Each refused case breaks one condition only: the second certificate has a trusted signer but
    // names another host, the third names the right host but has no trusted signer.
    const Case cases[] = {
        {"signed by a trusted authority", SystemTrustedAuthority::authority().issueForLoopback(), true},
        {"certificate for another host", SystemTrustedAuthority::authority().issue({"elsewhere.test"}, {}), false},
        {"self-signed", TestCertificates::selfSigned({"localhost"}, {"127.0.0.1"}), false},
    };
    for (const Case& c : cases) {
        LoopbackServer server(c.identity);
        server.route("/secret", [](const ServerRequest&) { return ServerResponse::text(200, "secret"); });
        Downloader downloader;
        DownloadRecorder recorder(downloader);
        downloader.createFileTask(server.url("/secret"), "secret.bin", "secret");
        ASSERT_TRUE(recorder.waitForEnds(1)) << c.name;
        const DownloadReport* end = recorder.end("secret");
        EXPECT_EQ(end->kind, c.reached ? DownloadReport::Kind::FileDone : DownloadReport::Kind::Error)
            << c.name << ": " << end->text << " (" << end->internal << ")";
        // read() gives an empty string for a missing file, so this also shows that nothing was
        // written after a refused connection.
        EXPECT_EQ(read(documents + "secret.bin"), c.reached ? "secret" : "") << c.name;
        // Clears the way for the next case, which would otherwise find the file of this one.
        // Removing a file that is not there is no error.
        std::filesystem::remove(documents + "secret.bin");
    }
}

TEST_F(DownloaderTest, ADownloaderEndedByItsOwnHandlerStopsQuietly)
{
    LoopbackServer server;
    auto gate = std::make_shared<Gate>();
    server.route("/quick", [](const ServerRequest&) { return ServerResponse::text(200, "quick"); });
    server.route("/held", [gate](const ServerRequest&) {
        gate->wait();
        return ServerResponse::text(200, "held");
    });
    // Held by a unique_ptr so that the handler below can destroy the downloader from within its
    // own call.
    auto downloader = std::make_unique<Downloader>();
    std::vector<std::string> ends;
    downloader->dataTaskDoneHandler = [&](const DownloadTask& task, std::vector<unsigned char>&) {
        ends.push_back(task.identifier);
        downloader.reset();
        // The task handed in stays good for the whole call.
        ends.push_back(task.requestURL);
    };
    downloader->createDataTask(server.url("/held"), "held");
    // Waits until the held request has reached the server, so that a second transfer is certainly
    // under way when the downloader goes.
    ASSERT_TRUE(server.waitForActiveRequests(1));
    downloader->createDataTask(server.url("/quick"), "quick");
    ASSERT_TRUE(pumpUntil([&] { return !ends.empty(); }));
    // Opened only after the downloader is gone, so the held answer comes when nobody is left to
    // receive it.
    gate->open();
    ASSERT_TRUE(pumpUntil([&] { return server.requestCount() == 2 && server.activeRequests() == 0; }));
    // Extra frames give a late report the chance to arrive; it would add entries to ends and fail
    // the comparison below.
    for (int i = 0; i < 10; ++i) {
        frame();
    }
    // Exactly one call of the handler, which adds two entries. The held task, had it been
    // reported, would have added its own.
    EXPECT_EQ(ends, (std::vector<std::string>{"quick", server.url("/quick")}));
}

} // namespace
} // namespace fw::network::test
