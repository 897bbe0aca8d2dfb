// The downloader: fetches URLs into memory (data tasks) or into files (file
// tasks) and reports progress, success and errors through four function
// objects its owner sets. The transfers themselves are carried out by a
// platform implementation behind IDownloaderImpl. Creation calls and every
// report happen on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fw::network {

struct DownloaderHints {
    // How many tasks of one burst run at once; the others wait their turn.
    uint32_t countOfMaxProcessingTasks = 6;
    // Each request gives up after this long without receiving anything; 0
    // leaves the transport's own time-out.
    uint32_t timeoutInSeconds = 45;
    // Appended to a file task's destination to name the file that keeps
    // partly downloaded bytes for a later resume.
    std::string tempFileNameSuffix = ".tmp";
};

// The implementation's record of one task.
class IDownloadTask {
public:
    virtual ~IDownloadTask() = default;
};

class DownloadTask {
public:
    static constexpr int ERROR_NONE = 0;
    // The URL or the storage path is empty.
    static constexpr int ERROR_INVALID_ARGUMENTS = -1;
    // The downloaded file could not be put in place.
    static constexpr int ERROR_FILE_OPERATION = -2;
    // The transfer failed, or a file task was answered with an error status.
    static constexpr int ERROR_PLATFORM = -3;
    // The internal code of ERROR_PLATFORM for a file task whose answer would
    // pass its maxBytes (the transport's own code for a file too large).
    static constexpr int ERROR_INTERNAL_TOO_LARGE = 63;

    virtual ~DownloadTask() = default;

    std::string identifier;
    std::string requestURL;
    // Empty for a data task.
    std::string storagePath;
    // A file task fails rather than write more bytes than this; -1: no bound.
    int64_t maxBytes = -1;
    std::unique_ptr<IDownloadTask> platformTask;
};

// What the downloader asks of a platform implementation: it makes the platform
// task for each new task and reports through the two function objects, which
// the downloader installs.
class IDownloaderImpl {
public:
    // Copies received bytes that have not been handed out yet into the buffer;
    // returns how many it copied.
    using TransferDataToBuffer = std::function<int64_t(void* buffer, int64_t length)>;

    virtual ~IDownloaderImpl() = default;
    virtual IDownloadTask* createPlatformTask(std::shared_ptr<const DownloadTask>& task) = 0;

    std::function<void(const DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                       int64_t totalBytesExpected, TransferDataToBuffer& transferDataToBuffer)>
        progressHandler;
    std::function<void(const DownloadTask& task, int errorCode, int errorCodeInternal, const std::string& errorStr,
                       std::vector<unsigned char>& data)>
        taskDoneHandler;
};

class Downloader {
public:
    Downloader();
    explicit Downloader(const DownloaderHints& hints);
    // Stops every transfer without reporting; a file task's partial bytes stay
    // beside its destination for the next downloader to resume from.
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // An empty pointer when the URL is empty (reported to errorHandler first).
    std::shared_ptr<const DownloadTask> createDataTask(const std::string& srcUrl, const std::string& identifier = "");
    // A relative storage path lands under the writable folder. An empty
    // pointer when the URL or the path is empty (reported first).
    // maxBytes: the most the file may hold (a size the caller was told);
    // a larger answer fails the task with ERROR_PLATFORM. -1: no bound.
    std::shared_ptr<const DownloadTask> createFileTask(const std::string& srcUrl, const std::string& storagePath,
                                                       const std::string& identifier = "", int64_t maxBytes = -1);

    // Each task ends with exactly one of the first two or errorHandler, after
    // any number of progress reports. An unset handler is skipped.
    std::function<void(const DownloadTask& task, std::vector<unsigned char>& data)> dataTaskDoneHandler;
    std::function<void(const DownloadTask& task)> fileTaskDoneHandler;
    std::function<void(const DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                       int64_t totalBytesExpected)>
        progressHandler;
    std::function<void(const DownloadTask& task, int errorCode, int errorCodeInternal, const std::string& errorStr)>
        errorHandler;

private:
    std::unique_ptr<IDownloaderImpl> _impl;
};

} // namespace fw::network
