// The HTTP client over loopback: how long one GET takes from send to its
// callback on the main thread, and what 50 requests submitted in one frame
// cost (each gets a thread of its own: how many run at once, and how much
// the process's peak resident size grows).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>

#include "2d/core/Director.h"
#include "LoopbackServer.h"
#include "base/Scheduler.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

namespace {

using fw::network::HttpClient;
using fw::network::HttpRequest;
using fw::network::HttpResponse;

// ru_maxrss is a high-water mark, in KiB on Linux, and never falls. A difference of two readings
// shows only growth beyond the earlier peak, and is 0 if that peak was not passed.
long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

fw::test::LoopbackServer& server()
{
    // Created on the first call and shared by both benchmarks. Nothing deletes it, so it serves
    // until the process ends.
    static fw::test::LoopbackServer* instance = [] {
        auto* s = new fw::test::LoopbackServer();
        s->route("/", [](const fw::test::ServerRequest&) { return fw::test::ServerResponse::text(200, "pong"); });
        return s;
    }();
    return *instance;
}

// The callback keeps a reference to the counter, so answers must outlive every send of the
// request. The caller owns the returned request and must release it.
HttpRequest* newRequest(int& answers)
{
    auto* request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(server().url("/"));
    request->setResponseCallback([&answers](HttpClient*, HttpResponse*) { ++answers; });
    return request;
}

void BM_LoopbackRoundTrip(benchmark::State& state)
{
    HttpClient* client = HttpClient::getInstance();
    fw::Scheduler* scheduler = fw::Director::getInstance()->getScheduler();
    int answers = 0;
    HttpRequest* request = newRequest(answers);
    // The same request is sent again each time, so building it is not part of the measured trip.
    for (auto _ : state) {
        int before = answers;
        client->send(request);
        while (answers == before) {
            // Callbacks are delivered from the scheduler, so the wait has to keep updating it. The
            // zero step lets no scheduled time pass.
            scheduler->update(0.0f);
        }
    }
    // An answer can arrive before its thread is gone. The loop runs on until the count is back at
    // 1, its idle value here, before the request is released.
    while (client->getThreadCount() > 1) {
        scheduler->update(0.0f);
    }
    request->release();
}
BENCHMARK(BM_LoopbackRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_FiftyRequestsInOneFrame(benchmark::State& state)
{
    constexpr int kRequests = 50;
    HttpClient* client = HttpClient::getInstance();
    fw::Scheduler* scheduler = fw::Director::getInstance()->getScheduler();
    long rssBefore = peakResidentKiB();
    int peakThreads = 0;
    for (auto _ : state) {
        int answers = 0;
        std::vector<HttpRequest*> requests;
        for (int i = 0; i < kRequests; ++i) {
            requests.push_back(newRequest(answers));
            client->send(requests.back());
        }
        // Waiting for the threads as well as the answers makes each iteration start from idle and
        // keeps the counter alive for every callback.
        while (answers < kRequests || client->getThreadCount() > 1) {
            // The idle count of 1 is taken off, so a reading of 51 means 50 request threads. It is
            // sampled once per turn, so a shorter peak can be missed.
            peakThreads = std::max(peakThreads, client->getThreadCount() - 1);
            scheduler->update(0.0f);
        }
        for (HttpRequest* request : requests) {
            request->release();
        }
    }
    state.counters["threads_created"] = kRequests;
    state.counters["peak_threads_at_once"] = peakThreads;
    state.counters["peak_rss_growth_KiB"] = static_cast<double>(peakResidentKiB() - rssBefore);
}
BENCHMARK(BM_FiftyRequestsInOneFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
