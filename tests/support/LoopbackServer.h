// The project's loopback HTTP test server: plain HTTP, or HTTPS with an
// identity from TestCertificates, on 127.0.0.1 and a port of its own.
// Handlers choose the status code and reason phrase, header fields, plain or
// gzip bodies, byte ranges, redirects, delays, raw bytes for answers no
// well-behaved server would send, hang-ups and resets; the server records every request and
// counts the connections and requests it serves at once.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TestCertificates.h"

namespace fw::test {

using HeaderFields = std::vector<std::pair<std::string, std::string>>;

// One request as the server read it.
struct ServerRequest {
    std::string method;
    std::string target; // as sent: path and query
    std::string path;
    std::string query;                    // after "?", without it
    std::string version;                  // "HTTP/1.1"
    std::vector<std::string> headerLines; // each field line exactly as received, without CRLF
    HeaderFields headers;                 // name and value, the value's outer blanks removed
    std::string body;                     // decoded from chunks when sent chunked
    bool secure = false;
    int connection = 0; // serial number of the connection, from 1

    // The first value of a field (names compared without case); "" when absent.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
};

class Gate;

// What a handler answers.
struct ServerResponse {
    int status = 200;
    std::string reason;   // empty: the standard phrase of the status
    HeaderFields headers; // written in this order
    std::string body;
    bool gzip = false;                  // body is gzip-compressed and sent with Content-Encoding: gzip
    bool chunked = false;               // sent with Transfer-Encoding: chunked instead of a length
    std::chrono::milliseconds delay{0}; // wait this long before writing anything
    std::string raw;                    // when not empty: written exactly, then the connection closes
    bool hangUp = false;                // close the connection without answering
    bool close = false;                 // close the connection after this answer
    // Abort the connection with a TCP reset instead of closing it, after the
    // raw bytes when there are some (a reset mid-answer), else at once.
    bool reset = false;
    // When set (plain bodies only): the answer stops after this many bytes of
    // its body, with the connection open, until the gate opens or the server
    // stops; then the rest follows.
    std::shared_ptr<Gate> pauseGate;
    size_t pauseAfterBodyBytes = 0;

    static ServerResponse text(int status, std::string body, std::string reason = "");
    static ServerResponse redirect(int status, const std::string& location);
    // The content whole (200), the one byte range a "Range: bytes=..." field
    // asks for (206 with Content-Range), or 416 for a range outside it.
    static ServerResponse ranged(const ServerRequest& request, const std::string& content);
};

enum class Compression { Gzip, Zlib };
// The bytes as a gzip or zlib stream.
std::string compress(const std::string& bytes, Compression format = Compression::Gzip);
// The standard reason phrase of a status code ("Status" for unknown ones).
const char* standardReason(int status);

// A one-way latch for handlers that must wait for the test.
class Gate {
public:
    void open();
    // False when the limit passed first.
    bool wait(std::chrono::milliseconds limit = std::chrono::seconds(20));

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _open = false;
};

class LoopbackServer {
public:
    using Handler = std::function<ServerResponse(const ServerRequest&)>;

    // Plain HTTP.
    LoopbackServer();
    // HTTPS with this certificate and key, on the port given (0: a free one
    // of the system's choosing). Throws when it cannot listen there.
    explicit LoopbackServer(const TlsIdentity& identity, uint16_t port = 0);
    // Stops: open connections are cut and every thread is joined.
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Exact path match; a path without a route gets 404 "no route".
    void route(const std::string& path, Handler handler);

    uint16_t port() const { return _port; }
    bool secure() const { return _tls != nullptr; }
    // "http://127.0.0.1:<port>" (or https) followed by pathAndQuery.
    std::string url(const std::string& pathAndQuery = "/") const;

    // Every request read so far, in arrival order.
    std::vector<ServerRequest> requests() const;
    size_t requestCount() const;
    // Requests being handled or answered right now, and the most at once.
    int activeRequests() const;
    int peakActiveRequests() const;
    // Connections open right now, the most at once and the number accepted.
    int openConnections() const;
    int peakConnections() const;
    int acceptedConnections() const;
    // For a handler that must overlap with others: waits until n requests
    // are being handled at once. False when the limit passed first.
    bool waitForActiveRequests(int n, std::chrono::milliseconds limit = std::chrono::seconds(20));

    void stop();

private:
    struct TlsContext;

    void start(uint16_t port = 0);
    void acceptLoop();
    struct Worker;
    void serve(int fd, int serial, Worker* worker);
    void joinFinishedWorkers();
    ServerResponse dispatch(const ServerRequest& request);
    bool sleepUnlessStopped(std::chrono::milliseconds delay);
    bool waitUnlessStopped(Gate& gate);

    std::unique_ptr<TlsContext> _tls;
    int _listenFd = -1;
    int _wakePipe[2] = {-1, -1};
    uint16_t _port = 0;
    std::thread _acceptThread;

    mutable std::mutex _mutex;
    std::condition_variable _changed;
    bool _stopping = false;
    std::map<std::string, Handler> _routes;
    std::vector<ServerRequest> _requests;
    // Joined when they have finished, at the next accept, or at stop.
    struct Worker {
        std::thread thread;
        bool finished = false;
    };
    std::vector<std::unique_ptr<Worker>> _workers;
    std::vector<int> _openFds;
    int _active = 0;
    int _peakActive = 0;
    int _peakConnections = 0;
    int _accepted = 0;
};

} // namespace fw::test
