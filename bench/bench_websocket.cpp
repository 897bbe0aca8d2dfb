// The WebSocket client over loopback: how long a message takes from send()
// to the server having it whole (p50 and p99), how long close() takes to
// return, and the throughput of 1 MB binary messages.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "2d/core/Director.h"
#include "WebSocketTestServer.h"
#include "base/Scheduler.h"
#include "network/WebSocket.h"

namespace {

using fw::network::WebSocket;
using Clock = std::chrono::steady_clock;

// The callbacks leave flags behind instead of acting, so a benchmark can poll them from its own
// loop.
class Quiet : public WebSocket::Delegate {
public:
    void onOpen(WebSocket*) override { open = true; }
    void onMessage(WebSocket*, const WebSocket::Data&) override {}
    void onClose(WebSocket*) override { closed = true; }
    void onError(WebSocket*, const WebSocket::ErrorCode&) override {}
    bool open = false;
    bool closed = false;
};

// Built on first use and shared by the benchmarks without being deleted. Its arrival list
// therefore carries over from one benchmark to the next, and callers must count from the size they
// saw before sending.
fw::test::WebSocketTestServer& server()
{
    static auto* instance = new fw::test::WebSocketTestServer();
    return *instance;
}

// Returns only once onOpen has run. No main loop turns here, so the scheduler is updated by hand
// to let the callback through. The socket reports to the delegate by reference, so the delegate
// must be declared first and outlive it.
std::unique_ptr<WebSocket> openSocket(Quiet& delegate, const char* path)
{
    auto socket = std::make_unique<WebSocket>();
    socket->init(delegate, server().url(path));
    while (!delegate.open) {
        fw::Director::getInstance()->getScheduler()->update(0.0f);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return socket;
}

void waitForArrivals(size_t count)
{
    while (server().messageArrivals().size() < count) {
        std::this_thread::yield();
    }
}

// Takes a copy, so sorting leaves the caller's samples in order. The index is cut down, not
// interpolated: with 100 values, 0.99 * 99 = 98.01 picks index 98.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

void BM_SendToServerReceipt(benchmark::State& state)
{
    Quiet delegate;
    auto socket = openSocket(delegate, "/sink");
    std::vector<double> microseconds;
    for (auto _ : state) {
        // The old size is also the index of the arrival this send will add.
        size_t before = server().messageArrivals().size();
        Clock::time_point sent = Clock::now();
        socket->send("ping");
        waitForArrivals(before + 1);
        Clock::time_point arrived = server().messageArrivals()[before];
        microseconds.push_back(std::chrono::duration<double, std::micro>(arrived - sent).count());
    }
    state.counters["p50_us"] = percentile(microseconds, 0.50);
    state.counters["p99_us"] = percentile(microseconds, 0.99);
    socket->close();
}
BENCHMARK(BM_SendToServerReceipt)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_CloseReturn(benchmark::State& state)
{
    for (auto _ : state) {
        // Connecting is kept out of the measured time.
        state.PauseTiming();
        Quiet delegate;
        auto socket = openSocket(delegate, "/sink");
        state.ResumeTiming();
        socket->close();
        benchmark::DoNotOptimize(delegate.closed);
    }
}
BENCHMARK(BM_CloseReturn)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

void BM_OneMegabyteMessages(benchmark::State& state)
{
    Quiet delegate;
    auto socket = openSocket(delegate, "/sink");
    // 1 << 20 is 1048576 bytes.
    std::vector<unsigned char> message(1 << 20, 0x5A);
    for (auto _ : state) {
        size_t before = server().messageArrivals().size();
        socket->send(message.data(), static_cast<unsigned int>(message.size()));
        // One message is under way at a time, so the throughput includes the wait for its receipt.
        waitForArrivals(before + 1);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(message.size()));
    socket->close();
}
BENCHMARK(BM_OneMegabyteMessages)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
