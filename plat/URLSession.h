// The system's URL sessions: a session sends its tasks' requests on the
// process's network I/O thread and tells its delegate what happens, on the
// delegate queue (the main loop unless another is given): the response, the
// body in pieces, a download's progress and finished file, and the end of
// each task, with or without an error of the URL domain (plat/URLError.h).
// Tasks start suspended; resume starts them, cancel ends them with
// URLErrorCancelled. A session keeps its delegate until it is invalidated
// and its last task has ended, so a delegate nobody else holds lives as long
// as its work.
//
// TLS peers are always verified, against the system's authorities or the
// ones the transport configuration names.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plat/Error.h"
#include "plat/URLRequest.h"

namespace plat {

// How every URL session of the process reaches servers.
struct TransportConfig {
    // PEM certificates of the authorities trusted in place of the system's
    // store; empty for the system's. (Tests trust their own authority here.)
    std::string caFile;
};

struct HTTPURLResponse {
    std::string URL; // where the answer came from, after redirects
    long statusCode = 0;
    std::vector<std::pair<std::string, std::string>> headerFields; // in arrival order
    int64_t expectedContentLength = -1;                            // -1 when the server did not say

    // The first value of the field (names compared without case); nothing
    // when absent.
    std::optional<std::string> valueForHTTPHeaderField(const std::string& name) const;
};

struct URLSessionConfiguration {
    static URLSessionConfiguration defaultSessionConfiguration() { return URLSessionConfiguration(); }

    // False: a task fails with URLErrorDataNotAllowed while the network is
    // reached through the cellular radio only.
    bool allowsCellularAccess = true;
};

class URLSessionTask;

// Every call runs on the session's delegate queue.
class URLSessionDelegate {
public:
    virtual ~URLSessionDelegate() = default;

    virtual void didReceiveResponse(URLSessionTask& task, const HTTPURLResponse& response);
    // Data tasks: the next piece of the body.
    virtual void didReceiveData(URLSessionTask& task, const std::string& bytes);
    // Download tasks: a piece was written; the total expected is -1 when
    // unknown.
    virtual void didWriteData(URLSessionTask& task, int64_t bytesWritten, int64_t totalBytesWritten,
                              int64_t totalBytesExpectedToWrite);
    // Download tasks: the whole body is in the file, which is removed when
    // this returns (move or copy it away).
    virtual void didFinishDownloadingToURL(URLSessionTask& task, const std::string& location);
    // The last call for a task: nothing on success.
    virtual void didCompleteWithError(URLSessionTask& task, const Error* error);
};

class URLSession : public std::enable_shared_from_this<URLSession> {
public:
    // Runs a callback on the delegate's queue.
    using DelegateQueue = std::function<void(std::function<void()>)>;

    // An empty queue means the main loop.
    static std::shared_ptr<URLSession> sessionWithConfiguration(const URLSessionConfiguration& configuration,
                                                                std::shared_ptr<URLSessionDelegate> delegate,
                                                                DelegateQueue queue = DelegateQueue());
    ~URLSession();
    URLSession(const URLSession&) = delete;
    URLSession& operator=(const URLSession&) = delete;

    // New suspended tasks for a copy of the request; nothing once the session
    // is invalidated.
    std::shared_ptr<URLSessionTask> dataTaskWithRequest(const URLRequest& request);
    std::shared_ptr<URLSessionTask> downloadTaskWithRequest(const URLRequest& request);

    // No new tasks; the running ones finish, then the delegate is let go.
    void finishTasksAndInvalidate();
    // The same, cancelling every task first.
    void invalidateAndCancel();

    const URLSessionConfiguration& configuration() const { return _configuration; }

    // Thread-safe; read when a task starts. An authority file that cannot
    // be read or holds no PEM certificate is still set (secure requests
    // then fail their check, as they must), and logged in one line; false
    // then.
    static bool setTransportConfig(TransportConfig config);
    static TransportConfig transportConfig();

    // Blocks the calling thread until every task started so far (in any
    // session) has ended and its end is posted to its delegate queue, or
    // the time passed; true when none is running. A headless run calls it
    // between frames, so an answer shows on the next frame whatever the
    // machine's load.
    static bool waitForTransfers(double longestSeconds);

private:
    friend class URLSessionTask;
    URLSession(const URLSessionConfiguration& configuration, std::shared_ptr<URLSessionDelegate> delegate,
               DelegateQueue queue);
    std::shared_ptr<URLSessionTask> makeTask(const URLRequest& request, bool download);
    void taskEnded(URLSessionTask* task);

    URLSessionConfiguration _configuration;
    std::shared_ptr<URLSessionDelegate> _delegate;
    DelegateQueue _queue;
    bool _invalidated = false;
    // Tasks started and not yet ended.
    std::vector<std::weak_ptr<URLSessionTask>> _running;
    uint64_t _nextIdentifier = 1;
};

namespace detail {
struct TaskEvents;
struct Transfer;
} // namespace detail

class URLSessionTask : public std::enable_shared_from_this<URLSessionTask> {
public:
    enum class State { Running, Suspended, Canceling, Completed };

    ~URLSessionTask();
    URLSessionTask(const URLSessionTask&) = delete;
    URLSessionTask& operator=(const URLSessionTask&) = delete;

    // Starts a new task, or continues a suspended one.
    void resume();
    // Holds the transfer where it is; resume continues it.
    void suspend();
    // Ends the task with URLErrorCancelled; nothing it had not yet delivered
    // is delivered.
    void cancel();

    State state() const { return _state; }
    bool isDownload() const { return _download; }
    uint64_t taskIdentifier() const { return _identifier; }
    const URLRequest& originalRequest() const { return _request; }
    // Once the response has been delivered.
    const std::optional<HTTPURLResponse>& response() const { return _response; }
    int64_t countOfBytesReceived() const { return _received; }

private:
    friend class URLSession;
    friend struct detail::TaskEvents;
    URLSessionTask(std::shared_ptr<URLSession> session, const URLRequest& request, bool download, uint64_t identifier);

    // On the delegate queue.
    void deliverResponse(const HTTPURLResponse& response);
    void deliverData(const std::string& bytes);
    void deliverProgress(int64_t written, int64_t total, int64_t expected);
    void deliverFinished(const std::string& location);
    void deliverCompletion(const std::optional<Error>& error);
    // Sends the task's end from this thread through the delegate queue.
    void failBeforeStart(Error error);

    std::shared_ptr<URLSession> _session; // until the task has ended
    URLRequest _request;
    bool _download;
    uint64_t _identifier;
    State _state = State::Suspended;
    bool _started = false;
    std::optional<HTTPURLResponse> _response;
    int64_t _received = 0;
    std::shared_ptr<detail::Transfer> _transfer;
};

} // namespace plat
