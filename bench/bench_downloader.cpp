// The downloader against the loopback test server: a 200 MB file task (the
// body goes from the socket to the file, so the process's peak resident
// size stays flat; the server runs in a child process so its copy of the
// file is not counted), and 20 data tasks created in one frame (how many
// the server sees at once).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "2d/core/Director.h"
#include "LoopbackServer.h"
#include "base/Scheduler.h"
#include "network/Downloader.h"

namespace {

using fw::network::Downloader;
using fw::network::DownloadTask;
using fw::test::LoopbackServer;
using fw::test::ServerRequest;
using fw::test::ServerResponse;

// 200 * 1024 * 1024 is 209,715,200 bytes, which fits in 32 bits. The child serves a body of this
// size and the benchmark checks the saved file against it.
constexpr size_t kBigFile = 200u * 1024 * 1024;

// The kernel's figure is a high-water mark that does not go down, so only the difference between
// two calls says anything, and memory that stays below an earlier peak does not show.
long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The 200 MB server, in a child process; its port is read from a pipe.
struct BigFileServer {
    // The destructor signals only a positive pid. The guard matters because kill() with -1, the
    // value after a failed fork, would address every process the user may signal.
    pid_t child = -1;
    int port = 0;

    // If the pipe or the fork fails, or the child dies early, the port stays or becomes 0, which
    // the benchmark takes as "no server".
    BigFileServer()
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            return;
        }
        child = fork();
        if (child == 0) {
            close(pipeFds[0]);
            // The server and its 200 MB string are built after the fork, so their memory belongs
            // to the child alone.
            LoopbackServer server;
            std::string content(kBigFile, 'd');
            // The handler holds a reference to content, which stays alive because the child never
            // leaves this block except by a signal or _exit.
            server.route("/big", [&](const ServerRequest&) {
                ServerResponse response;
                response.body = content;
                return response;
            });
            int serving = server.port();
            // The port is sent only after the route is registered, so the parent cannot ask for
            // /big too early. The raw int needs no conversion, as both ends run the same program.
            if (write(pipeFds[1], &serving, sizeof serving) != sizeof serving) {
                _exit(1);
            }
            pause();
            // _exit skips the exit handlers and stdio buffers that the child inherited from the
            // benchmark process.
            _exit(0);
        }
        // With the parent's write end closed, a child that dies before writing gives the read
        // below an end of file; otherwise the read would wait forever.
        close(pipeFds[1]);
        if (read(pipeFds[0], &port, sizeof port) != sizeof port) {
            port = 0;
        }
        close(pipeFds[0]);
    }
    ~BigFileServer()
    {
        if (child > 0) {
            kill(child, SIGTERM);
            // Waiting reaps the child, so no zombie is left behind.
            waitpid(child, nullptr, 0);
        }
    }
};

void BM_FileTaskOf200MB(benchmark::State& state)
{
    BigFileServer server;
    if (server.port == 0) {
        state.SkipWithError("no server");
        return;
    }
    fw::Scheduler* scheduler = fw::Director::getInstance()->getScheduler();
    std::string folder = (std::filesystem::temp_directory_path() / "fw-bench-download").string();
    std::filesystem::create_directories(folder);
    long rssBefore = peakResidentKiB();
    double seconds = 0;
    for (auto _ : state) {
        Downloader downloader;
        bool done = false;
        bool failed = false;
        downloader.fileTaskDoneHandler = [&](const DownloadTask&) { done = true; };
        // An error also sets done, so the polling loop ends and the check after it reports the
        // failure.
        downloader.errorHandler = [&](const DownloadTask&, int, int, const std::string&) { failed = done = true; };
        auto start = std::chrono::steady_clock::now();
        downloader.createFileTask("http://127.0.0.1:" + std::to_string(server.port) + "/big", folder + "/big.bin");
        // No main loop runs here, so the scheduler is stepped by hand, with a zero time step. The
        // 1 ms sleep between polls can add about that much to the measured time.
        while (!done) {
            scheduler->update(0.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // This sum covers only the span from creating the task to seeing it end, leaving out the
        // downloader's construction and the size check.
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (failed || std::filesystem::file_size(folder + "/big.bin") != kBigFile) {
            state.SkipWithError("download failed");
            break;
        }
    }
    std::filesystem::remove_all(folder);
    state.counters["peak_rss_growth_KiB"] = static_cast<double>(peakResidentKiB() - rssBefore);
    // The quotient in brackets is 200, so two downloads in 4 seconds give 2 * 200 / 4 = 100.
    state.counters["MB_per_s"] = seconds > 0 ? state.iterations() * (kBigFile / 1048576.0) / seconds : 0;
}
// Most of the wait is spent asleep or in other threads and processes, which this thread's CPU time
// would miss, hence real time.
BENCHMARK(BM_FileTaskOf200MB)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_TwentyDataTasksInOneFrame(benchmark::State& state)
{
    constexpr int kTasks = 20;
    LoopbackServer server;
    server.route("/slow", [](const ServerRequest&) {
        // Long enough that the tasks the downloader starts overlap.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return ServerResponse::text(200, "done");
    });
    fw::Scheduler* scheduler = fw::Director::getInstance()->getScheduler();
    for (auto _ : state) {
        Downloader downloader;
        int ends = 0;
        // Successes and errors both count as ends, so a failed request cannot keep the loop below
        // waiting.
        downloader.dataTaskDoneHandler = [&](const DownloadTask&, std::vector<unsigned char>&) { ++ends; };
        downloader.errorHandler = [&](const DownloadTask&, int, int, const std::string&) { ++ends; };
        // All the tasks are created before the first scheduler update, which makes them one
        // frame's work.
        for (int i = 0; i < kTasks; ++i) {
            downloader.createDataTask(server.url("/slow"));
        }
        while (ends < kTasks) {
            scheduler->update(0.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    state.counters["tasks"] = kTasks;
    state.counters["server_peak_concurrent_requests"] = server.peakActiveRequests();
}
BENCHMARK(BM_TwentyDataTasksInOneFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
