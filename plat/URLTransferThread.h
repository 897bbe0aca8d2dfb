// The URL sessions' network I/O thread (internal to plat): one thread for the
// whole process drives every transfer, each a libcurl easy handle of its
// own, and hands what happens to the task's delegate queue. Tasks talk to it
// only through commands, so the transfer library is touched on this thread
// alone.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plat/URLSession.h"

namespace plat::detail {

// One task's transfer. The first group is fixed before the hand-over; the
// rest belongs to the I/O thread.
struct Transfer {
    std::shared_ptr<URLSessionTask> task; // let go once the end is posted
    URLSession::DelegateQueue queue;
    URLRequest request;
    bool download = false;
    std::string downloadFolder; // where a download's file is made
    TransportConfig transport;
    std::chrono::milliseconds timeout{60000};   // without any bytes moving
    std::chrono::milliseconds deadline{300000}; // from the start, whatever moves
    int64_t maximumBytes = 0;                   // of the body; more fails the transfer

    void* easy = nullptr;                                         // CURL*
    void* headerList = nullptr;                                   // curl_slist*
    std::vector<std::pair<std::string, std::string>> headerBlock; // of the latest response
    bool responsePosted = false;
    bool paused = false;
    std::FILE* file = nullptr;
    std::string filePath;
    int64_t written = 0;
    int64_t lastDown = 0;
    int64_t lastUp = 0;
    std::chrono::steady_clock::time_point lastActivity;
    std::chrono::steady_clock::time_point started; // moved on by the time spent paused
    std::chrono::steady_clock::time_point pausedAt;
    int64_t received = 0;         // body bytes handed on (a data task's)
    bool tooLarge = false;        // ended for its size
    long blockStatus = 0;         // the status of the header block being read
    bool redirectRefused = false; // ended before a redirect to another server
    char errorText[256] = {};
};

// What the I/O thread's posted work tells a task, on its delegate queue.
struct TaskEvents {
    static void response(URLSessionTask& task, const HTTPURLResponse& response) { task.deliverResponse(response); }
    static void data(URLSessionTask& task, const std::string& bytes) { task.deliverData(bytes); }
    static void progress(URLSessionTask& task, int64_t written, int64_t total, int64_t expected)
    {
        task.deliverProgress(written, total, expected);
    }
    static void finished(URLSessionTask& task, const std::string& location) { task.deliverFinished(location); }
    static void completion(URLSessionTask& task, const std::optional<Error>& error) { task.deliverCompletion(error); }
};

class URLTransferThread {
public:
    static URLTransferThread& instance();

    void start(std::shared_ptr<Transfer> transfer);
    // Ends a running transfer with URLErrorCancelled; nothing for one that
    // has already ended.
    void cancel(std::shared_ptr<Transfer> transfer);
    void setPaused(std::shared_ptr<Transfer> transfer, bool paused);
    // Blocks until every transfer started has ended and posted its end, or
    // the time passed; true when none is running.
    static bool waitUntilIdle(std::chrono::milliseconds longest);

    ~URLTransferThread();
    URLTransferThread(const URLTransferThread&) = delete;
    URLTransferThread& operator=(const URLTransferThread&) = delete;

private:
    URLTransferThread();
    struct Impl;
    // Never freed: a task let go by another static during the exit handlers
    // may still cancel, and finds the thread stopped.
    Impl* const _impl;
};

} // namespace plat::detail
