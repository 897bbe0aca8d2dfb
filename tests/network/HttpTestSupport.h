// Shared by the HTTP client tests: every answer is copied out of its
// callback so a test reads plain values.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "LoopbackServer.h"
#include "MainThreadPump.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

namespace fw::network::test {

using fw::test::LoopbackServer;
using fw::test::ServerRequest;
using fw::test::ServerResponse;

// The defaults describe a request that has not been answered: calls stays 0 until the callback
// runs, which is how a wait tells "no answer yet" from an answer that failed.
struct Outcome {
    int calls = 0;
    bool onMainThread = false;
    bool succeeded = false;
    int64_t code = 0;
    std::string body;
    std::string header;
    std::string error;
};

class HttpClientTest : public ::testing::Test {
protected:
    // The client comes from getInstance(), so settings made by one test would carry over into the
    // next; each one that tests change is put back here.
    void SetUp() override
    {
        client = HttpClient::getInstance();
        client->setConnectTimeout(30);
        client->setSSLCAFileName("");
        client->setMaxAnswerSize(HttpClient::kDefaultMaxAnswerSize);
        client->setTotalTimeout(HttpClient::kDefaultTotalTimeout);
    }
    // The wait is for a thread count of 1, not 0.
    void TearDown() override
    {
        // No request thread outlives its test.
        EXPECT_TRUE(pumpUntil([this] { return client->getThreadCount() == 1; }));
        // pumpUntil tests its condition before it runs a frame, so it may return without running
        // one; this call makes sure the scheduler runs at least once.
        frame();
    }

    // A request whose callback records its answer into outcome.
    static HttpRequest* newRequest(HttpRequest::Type type, const std::string& url, Outcome& outcome)
    {
        auto* request = new HttpRequest();
        request->setRequestType(type);
        request->setUrl(url);
        // Taken on the thread that builds the request and captured by value, so the callback can
        // compare its own thread with it.
        std::thread::id main = std::this_thread::get_id();
        // The callback holds outcome by reference, so the caller's Outcome has to live until the
        // answer has come.
        request->setResponseCallback([&outcome, main](HttpClient*, HttpResponse* response) {
            ++outcome.calls;
            outcome.onMainThread = std::this_thread::get_id() == main;
            outcome.succeeded = response->isSucceed();
            outcome.code = response->getResponseCode();
            outcome.body.assign(response->getResponseData().begin(), response->getResponseData().end());
            outcome.header.assign(response->getResponseHeader().begin(), response->getResponseHeader().end());
            outcome.error = response->getErrorBuffer();
        });
        return request;
    }

    // Sends one request and runs frames until its answer is in.
    Outcome fetch(const std::string& url, HttpRequest::Type type = HttpRequest::Type::GET, const std::string& body = "",
                  const std::vector<std::string>& headers = {})
    {
        Outcome outcome;
        HttpRequest* request = newRequest(type, url, outcome);
        request->setRequestData(body.data(), body.size());
        request->setHeaders(headers);
        client->send(request);
        EXPECT_TRUE(pumpUntil([&] { return outcome.calls > 0; })) << url;
        // Gives up the reference that came with the new in newRequest.
        request->release();
        return outcome;
    }

    HttpClient* client = nullptr;
};

} // namespace fw::network::test
