// One task of a download session and the worker thread that carries the
// session's transfers. Internal to the session: the downloader sees a task
// only through its first four accessors.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "network/DownloadSession.h"

namespace fw::network {

class DownloadWorker;

class DownloadSessionTask : public std::enable_shared_from_this<DownloadSessionTask> {
public:
    DownloadSessionTask(bool download, DownloadSession::Request request, std::string file,
                        DownloadSession::ResumeData resumeFrom)
        : download(download), request(std::move(request)), file(std::move(file)), resumeFrom(std::move(resumeFrom))
    {
    }

    bool isDownload() const { return download; }
    const std::string& originalURL() const { return request.url; }
    // Of the answer as far as it has been delivered; 0 before.
    long statusCode() const { return delivered.statusCode; }
    // -1 when the server did not say.
    int64_t countOfBytesExpectedToReceive() const { return delivered.expectedBytes; }

    // Fixed at creation.
    const bool download;
    const DownloadSession::Request request;
    const std::string file; // a download's own file, in the session's folder
    const DownloadSession::ResumeData resumeFrom;

    // Main thread only.
    struct Delivered {
        long statusCode = 0;
        int64_t expectedBytes = -1;
        int64_t bytesWritten = 0;
        bool started = false;
        bool completed = false;
    } delivered;

    // Worker thread only.
    struct Transfer {
        DownloadWorker* worker = nullptr;
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        FILE* out = nullptr;
        // Bytes of earlier partial data at the start of the file, asked to be
        // continued; 0 for a transfer from the start.
        int64_t offset = 0;
        bool bodyBegun = false;
        // The answer did not continue the saved bytes: the transfer is made
        // again from the start, once.
        bool restartFromZero = false;
        bool restarted = false;
        bool writeFailed = false;
        // The answer would pass the request's maxBytes.
        bool tooLarge = false;
        // Bytes written to the file after the offset.
        int64_t written = 0;
        char errorText[CURL_ERROR_SIZE] = {};
    } transfer;

    // Shared: what the worker has for the main thread.
    struct Mailbox {
        std::vector<std::vector<char>> chunks;
        int64_t bytesWritten = 0;
        int64_t expectedBytes = -1;
        long statusCode = 0;
        int64_t resumedAt = -1; // a continuation to announce
        bool done = false;
        bool failed = false;
        DownloadSession::Error error;
        bool deliveryQueued = false;
        // The file holds the resource's first bytes (for resume data), and
        // the server's name for that version of it.
        bool resumable = false;
        std::string validator;
    };
    std::mutex mutex;
    Mailbox box;
};

// The session's worker thread: a curl multi handle running every started
// transfer. notify is called on the worker thread when a task has news and
// no delivery of it is queued yet.
class DownloadWorker {
public:
    using Notify = std::function<void(const std::shared_ptr<DownloadSessionTask>&)>;

    explicit DownloadWorker(Notify notify);
    ~DownloadWorker();
    DownloadWorker(const DownloadWorker&) = delete;
    DownloadWorker& operator=(const DownloadWorker&) = delete;

    // Main thread: hands a task to the worker, starting the thread on first use.
    void start(const std::shared_ptr<DownloadSessionTask>& task);
    // Main thread: ends every transfer and joins the thread; files are closed.
    void stop();

    // Worker thread: the transfers' body callback, and telling the main
    // thread that a task has news.
    static size_t onBody(char* data, size_t size, size_t count, void* user);
    void notifyOf(DownloadSessionTask& task);

private:
    void run();
    void begin(const std::shared_ptr<DownloadSessionTask>& task);
    bool configure(DownloadSessionTask& task);
    void finish(DownloadSessionTask* task, CURLcode result);
    void end(DownloadSessionTask& task);

    Notify _notify;
    CURLM* _multi = nullptr;
    std::thread _thread;
    std::mutex _mutex;
    bool _stopping = false;
    std::vector<std::shared_ptr<DownloadSessionTask>> _incoming;
    // Worker thread only: the transfers being carried.
    std::unordered_map<DownloadSessionTask*, std::shared_ptr<DownloadSessionTask>> _running;
};

} // namespace fw::network
