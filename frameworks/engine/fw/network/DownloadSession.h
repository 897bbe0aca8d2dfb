// The download session the downloader runs its tasks in, over libcurl: one
// worker thread carries every transfer of the session with curl's multi
// interface, and each task's events reach the delegate on the main thread,
// in order, through the scheduler's queue of main-thread functions. Events
// of a task that pile up between two frames arrive together. Every call is
// made on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fw {
class Scheduler;
}

namespace fw::network {

class DownloadSessionTask;
class DownloadWorker;

class DownloadSession {
public:
    struct Request {
        std::string url;
        // Gives up after this long without receiving anything.
        uint32_t timeoutInSeconds = kDefaultTimeoutInSeconds;
        // A download fails rather than hold more bytes than this; -1: no bound.
        int64_t maxBytes = -1;
    };
    static constexpr uint32_t kDefaultTimeoutInSeconds = 60;

    struct Error {
        int code = 0; // the transport's code
        std::string description;
    };

    // The partial bytes of a stopped download and what the server called
    // their version, to be kept for a later resume.
    struct ResumeData {
        std::string file;
        std::string validator;
    };

    // Called on the main thread, each task's events in the order they
    // happened. Any of them may destroy the session.
    class Delegate {
    public:
        virtual ~Delegate() = default;
        // A data task received bytes.
        virtual void didReceiveData(DownloadSessionTask* task, std::vector<char>& chunk) = 0;
        // A download task wrote bytes to its file; totals count a resumed
        // prefix; the expected total is -1 when the server did not say.
        virtual void didWriteData(DownloadSessionTask* task, int64_t bytesWritten, int64_t totalBytesWritten,
                                  int64_t totalBytesExpected) = 0;
        // The server agreed to continue a download after the saved bytes.
        virtual void didResumeAtOffset(DownloadSessionTask* task, int64_t offset, int64_t expectedTotalBytes) = 0;
        // A download task's whole answer is in the file; it is deleted after
        // this returns, unless the delegate moved it away.
        virtual void didFinishDownloading(DownloadSessionTask* task, const std::string& file) = 0;
        // The last event of every task; null error when the transfer ended
        // normally, whatever the status code.
        virtual void didComplete(DownloadSessionTask* task, const Error* error) = 0;
    };

    DownloadSession(Delegate* delegate, Scheduler* scheduler);
    // Stops every transfer; nothing is delivered afterwards.
    ~DownloadSession();
    DownloadSession(const DownloadSession&) = delete;
    DownloadSession& operator=(const DownloadSession&) = delete;

    std::shared_ptr<DownloadSessionTask> dataTask(const Request& request);
    std::shared_ptr<DownloadSessionTask> downloadTask(const Request& request);
    // A download that continues after the bytes saved in resumeData.file,
    // asking the server for the rest; that file is left as it is.
    std::shared_ptr<DownloadSessionTask> downloadTask(const Request& request, const ResumeData& resumeData);
    // Starts a task's transfer; a task is started once.
    void resume(DownloadSessionTask* task);

    // Ends every transfer and the worker thread; nothing is delivered
    // afterwards. Resume data can be taken after this.
    void stop();
    // After stop: a download task's partial bytes, when it has any worth
    // keeping (an answer that was the resource itself or its continuation);
    // the file is the session's own until the session goes.
    bool takeResumeData(DownloadSessionTask* task, ResumeData& resumeData);

private:
    // The session's share with the events waiting in the scheduler's queue.
    struct Core;

    std::shared_ptr<DownloadSessionTask> newTask(bool download, const Request& request, const ResumeData* resume);
    std::string newTemporaryFile();
    // Main thread: hands a task's news to the delegate.
    static void deliver(const std::shared_ptr<Core>& core, const std::shared_ptr<DownloadSessionTask>& task);

    std::shared_ptr<Core> _core;
    std::unique_ptr<DownloadWorker> _worker;
    std::string _folder; // the temporary files of the session's downloads
};

} // namespace fw::network
