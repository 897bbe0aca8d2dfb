// The debug console over loopback: how long a logged line takes to reach a
// client, command lines answered per second, and the listener's processor use
// while a half-closed client stays connected (it must be dropped, not polled
// at full speed).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "base/Console.h"
#include "base/fwLog.h"

namespace {

// Runs a console and its client in the same process and measures them over a real socket. The
// console listens on port 0, so the actual port is known only from its start line: a temporary log
// sink parses that line into this variable, and the benchmarks connect to it. Each benchmark waits
// for the "> " prompt before its measurement, since the prompt shows that the console is ready for
// the next command.
int s_port = 0;

void captureStartLine(const char* line, size_t)
{
    int port = 0;
    if (std::sscanf(line, "Console: listening on  %*s : %d", &port) == 1) {
        s_port = port;
    }
}

// Returns a connected descriptor that the caller must close, or -1 on failure.
int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads until the text received ends with the tail; false after ~2 s.
bool readUntil(int fd, const std::string& tail)
{
    std::string received;
    // 200 waits of at most 10 ms give the 2 s limit. A round that receives data uses up one of the
    // 200 as well.
    for (int i = 0; i < 200; ++i) {
        pollfd one{fd, POLLIN, 0};
        if (::poll(&one, 1, 10) > 0) {
            char buffer[1024];
            const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
            // 0 means the console closed the connection and a negative value is an error; in both
            // cases the tail can no longer arrive.
            if (n <= 0) {
                return false;
            }
            received.append(buffer, static_cast<size_t>(n));
            // Compares against all the text so far, so a tail split over two reads is still found.
            // The size test comes first because the unsigned subtraction would wrap on shorter
            // text.
            if (received.size() >= tail.size() &&
                received.compare(received.size() - tail.size(), tail.size(), tail) == 0) {
                return true;
            }
        }
    }
    return false;
}

// Returns a listening console that the caller releases, or null. The port is cleared and the sink
// installed before listening starts, since the start line is the only source of the port and a
// value from an earlier run must not pass for it.
fw::Console* startConsole()
{
    auto* console = new fw::Console();
    s_port = 0;
    fw::setLogSink(&captureStartLine);
    if (!console->listenOnTCP(0) || s_port == 0) {
        console->release();
        return nullptr;
    }
    // From here on log lines are swallowed locally, so printing them does not add to the measured
    // times.
    fw::setLogSink([](const char*, size_t) {});
    return console;
}

void BM_LogLineToClient(benchmark::State& state)
{
    fw::Console* console = startConsole();
    const int fd = console ? connectTo(s_port) : -1;
    if (fd < 0 || !readUntil(fd, "> ")) {
        state.SkipWithError("no console connection");
        return;
    }
    ::send(fd, "debugmsg on\n", 12, MSG_NOSIGNAL);
    // Waits until the command has been answered, so that no prompt is left in the stream ahead of
    // the first log line.
    readUntil(fd, "> ");

    std::vector<double> latencies;
    for (auto _ : state) {
        latencies.clear();
        for (int i = 0; i < 1000; ++i) {
            const auto start = std::chrono::steady_clock::now();
            fw::log("bench line %d", i);
            if (!readUntil(fd, "bench line " + std::to_string(i) + "\n")) {
                state.SkipWithError("line lost");
                break;
            }
            latencies.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    if (!latencies.empty()) {
        std::sort(latencies.begin(), latencies.end());
        // Positions in the sorted list: with 1,000 samples the median is entry 500 and the 99th
        // percentile entry 990.
        state.counters["p50_ms"] = latencies[latencies.size() / 2];
        state.counters["p99_ms"] = latencies[latencies.size() * 99 / 100];
    }
    ::close(fd);
    fw::setLogSink(nullptr);
    console->release();
}
// One iteration already holds 1,000 lines, and each iteration clears the samples of the one
// before.
BENCHMARK(BM_LogLineToClient)->Iterations(1)->Unit(benchmark::kMillisecond);

// "version" and its reply, one after another on one connection.
void BM_CommandRoundTrip(benchmark::State& state)
{
    fw::Console* console = startConsole();
    const int fd = console ? connectTo(s_port) : -1;
    if (fd < 0 || !readUntil(fd, "> ")) {
        state.SkipWithError("no console connection");
        return;
    }
    for (auto _ : state) {
        ::send(fd, "version\n", 8, MSG_NOSIGNAL);
        // The prompt marks the end of the reply, so only one command is under way at a time.
        if (!readUntil(fd, "> ")) {
            state.SkipWithError("no reply");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    ::close(fd);
    fw::setLogSink(nullptr);
    console->release();
}
BENCHMARK(BM_CommandRoundTrip)->Unit(benchmark::kMicrosecond);

// Processor time of all threads of the process together, which is how the listener's share shows
// up.
double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Shutting down only the sending side gives the console an end of file while the client can still
// receive. The main thread then sleeps, so nearly all the processor time counted belongs to other
// threads.
void BM_IdleWithHalfClosedClient(benchmark::State& state)
{
    fw::Console* console = startConsole();
    const int fd = console ? connectTo(s_port) : -1;
    if (fd < 0 || !readUntil(fd, "> ")) {
        state.SkipWithError("no console connection");
        return;
    }
    ::shutdown(fd, SHUT_WR);
    double cpuShare = 0.0;
    for (auto _ : state) {
        const double cpuStart = processCpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        // 5 ms of processor time over 500 ms gives 0.01, reported as 1 percent; one thread
        // spinning throughout would show about 100.
        cpuShare = (processCpuSeconds() - cpuStart) / wall;
    }
    state.counters["cpu_percent"] = cpuShare * 100.0;
    ::close(fd);
    fw::setLogSink(nullptr);
    console->release();
}
BENCHMARK(BM_IdleWithHalfClosedClient)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
