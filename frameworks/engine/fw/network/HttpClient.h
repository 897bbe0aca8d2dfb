// The process-wide HTTP client. Every request runs on a thread of its own,
// which performs the whole transfer and then hands the answer to the main
// thread; the request's callback runs there, during the scheduler update
// after the transfer ended.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace fw {
class Scheduler;
}

namespace fw::network {

class HttpCookieJar;
class HttpRequest;
class HttpResponse;

class HttpClient {
public:
    // The size of the error-text buffer a transfer writes into, terminating
    // zero included.
    static constexpr size_t kErrorBufferSize = 256;

    // Created on first use; lives until the process ends.
    static HttpClient* getInstance();

    // Starts the transfer on a new thread and returns at once; a null request
    // is ignored. The request must stay unchanged until its callback has run.
    void send(HttpRequest* request);

    // The default largest answer a transfer takes in: 64 MiB.
    static constexpr size_t kDefaultMaxAnswerSize = size_t(64) << 20;
    // The default longest a whole transfer may take: ten minutes.
    static constexpr int32_t kDefaultTotalTimeout = 600;
    // How long a transfer may go without receiving anything when the connect
    // time-out is 0 or less.
    static constexpr int32_t kDefaultIdleTimeout = 60;

    // Both apply to every transfer that starts afterwards. The connect
    // time-out also bounds how long a transfer may go without receiving
    // anything; 0 (or less) stands for kDefaultIdleTimeout.
    void setConnectTimeout(int32_t seconds) { _timeoutForConnect = seconds; }
    int32_t getConnectTimeout() { return _timeoutForConnect; }
    // Kept for callers that set it; no transfer reads it.
    void setReadTimeout(int32_t seconds) { _timeoutForRead = seconds; }
    int32_t getReadTimeout() { return _timeoutForRead; }

    // The largest answer a transfer takes in, header lines and body (as
    // decoded) together; a larger one fails the transfer with code -1 and an
    // error text. Applies to transfers that start afterwards; 0 lifts the
    // bound.
    void setMaxAnswerSize(size_t bytes) { _maxAnswerSize = bytes; }
    size_t getMaxAnswerSize() { return _maxAnswerSize; }
    // The longest a whole transfer may take, in seconds, whatever the other
    // time-outs; it then fails with code -1. Applies to transfers that start
    // afterwards; 0 (or less) lifts the bound.
    void setTotalTimeout(int32_t seconds) { _totalTimeout = seconds; }
    int32_t getTotalTimeout() { return _totalTimeout; }

    // A DER certificate that becomes the only trust anchor for HTTPS servers
    // (the host name is still checked). The file is looked up with its
    // ending replaced by ".der", through the file utilities, and read at
    // once; an empty name goes back to the system's trust store. Servers are
    // always verified.
    void setSSLCAFileName(const std::string& caFile);
    std::string getSSLCAFileName();

    // Names the cookie file, which switches the cookie jar on: transfers
    // then send the cookies that belong to their URL and keep what answers
    // set, and the file is rewritten whenever that changes the jar. The jar
    // starts from the file's content; the jar of an earlier name is written
    // to its file first. An empty name switches the jar off.
    void setCookieFilename(const std::string& filename);
    std::string getCookieFilename();
    // The jar in use, null while it is off.
    std::shared_ptr<HttpCookieJar> getCookieJar();

    // The client's own share (1) plus one per request whose thread has not
    // finished yet.
    int32_t getThreadCount() { return _threadCount; }

    // The body of a request thread.
    void networkThreadAlone(HttpRequest* request, HttpResponse* response);
    // One transfer on the calling thread: fills the response, and on failure
    // writes the reason, cut to fit, into errorBuffer.
    static void performTransfer(HttpClient* client, HttpResponse* response, char* errorBuffer);

    virtual ~HttpClient();

private:
    HttpClient();
    void adjustThreadCount(int32_t by) { _threadCount += by; }
    void setScheduler(Scheduler* scheduler);
    void queueDelivery(HttpResponse* response);

    // Read by transfer threads as each starts, written from any thread.
    std::atomic<int32_t> _timeoutForConnect{30};
    std::atomic<int32_t> _timeoutForRead{60};
    std::atomic<size_t> _maxAnswerSize{kDefaultMaxAnswerSize};
    std::atomic<int32_t> _totalTimeout{kDefaultTotalTimeout};
    std::atomic<int32_t> _threadCount{1};
    // Retained, so an answer can always be queued, and refreshed from the
    // director at each send, so answers follow a director that was replaced.
    std::mutex _schedulerMutex;
    Scheduler* _scheduler = nullptr;
    // Transfers hold the jar they started with, so switching it never pulls
    // it from under one.
    std::mutex _cookieFileMutex;
    std::string _cookieFilename;
    std::shared_ptr<HttpCookieJar> _cookieJar;
    std::mutex _sslCaFileMutex;
    std::string _sslCaFilename;
    // The certificate's bytes, read when the name was set; empty with a name
    // set means the file could not be read, and HTTPS transfers then fail.
    std::vector<unsigned char> _sslCaCertificate;
};

} // namespace fw::network
