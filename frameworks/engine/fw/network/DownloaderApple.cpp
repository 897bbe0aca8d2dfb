/*
 * Runs downloader tasks on a DownloadSession and turns the session's callbacks into
 * progressHandler and taskDoneHandler calls. createPlatformTask picks a data or a file transfer,
 * and record stores the session's task with its wrapper in _taskDict, then starts or queues it.
 * Callbacks find the wrapper again through that map; didComplete removes the entry and lets
 * startNext start a waiting task. A handler may destroy the downloader in the middle of a
 * callback, so callbacks hold the task themselves and touch no member after a report unless _alive
 * still says true.
 */
#include "network/DownloaderApple.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "base/EngineLoop.h"
#include "base/fwLog.h"
#include "base/fwUTF8.h"
#include "network/DownloadDestination.h"
#include "network/DownloadSession.h"
#include "network/DownloadSessionTask.h"
#include "platform/FileUtils.h"

namespace fw::network {

namespace {

// A task with the bytes it received and has not handed out yet.
class DownloadTaskWrapper {
public:
    explicit DownloadTaskWrapper(std::shared_ptr<const DownloadTask> task) : _task(std::move(task)) {}

    const std::shared_ptr<const DownloadTask>& get() const { return _task; }

    // Takes the chunk's storage by moving it, so the caller's vector should not be read
    // afterwards. The length is read before the move for the same reason.
    void addData(std::vector<char>& chunk)
    {
        int64_t length = static_cast<int64_t>(chunk.size());
        _dataArray.push_back(std::move(chunk));
        bytesReceived += length;
        totalBytesReceived += length;
    }

    // Copies whole chunks, in order, while they fit into what is left of the
    // buffer; the copied ones are let go.
    int64_t transferDataToBuffer(void* buffer, int64_t length)
    {
        int64_t copied = 0;
        auto* out = static_cast<char*>(buffer);
        // With chunks of 4 and 6 bytes and a buffer of 8, the first is copied, the second does not
        // fit, 4 is returned and bytesReceived falls from 10 to 6. A front chunk larger than the
        // whole buffer stays where it is and the result is 0.
        while (!_dataArray.empty()) {
            const std::vector<char>& chunk = _dataArray.front();
            int64_t size = static_cast<int64_t>(chunk.size());
            if (size > length - copied) {
                break;
            }
            // An empty chunk may have a null data pointer, which memcpy must not be given.
            if (size > 0) {
                std::memcpy(out + copied, chunk.data(), chunk.size());
            }
            copied += size;
            _dataArray.pop_front();
        }
        bytesReceived -= copied;
        return copied;
    }

    int64_t bytesReceived = 0;
    int64_t totalBytesReceived = 0;
    // A file task's destination, and where its partial bytes are kept ("" when
    // none are).
    std::string destination;
    std::string partialFile;

private:
    std::shared_ptr<const DownloadTask> _task;
    std::deque<std::vector<char>> _dataArray;
};

// An empty file is refused too, so a transfer with nothing to continue from starts afresh.
bool isReadableFile(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

// Keeps a stopped download's bytes at path, making its folder when missing;
// nothing is written when the folder cannot be made or is not a folder.
void keepPartialBytes(const DownloadSession::ResumeData& resumeData, const std::string& path)
{
    std::string folder = FileUtils::basename(path);
    struct stat info {};
    if (!folder.empty()) {
        if (::stat(folder.c_str(), &info) != 0) {
            std::error_code error;
            std::filesystem::create_directories(folder, error);
            if (error) {
                return;
            }
        } else if (!S_ISDIR(info.st_mode)) {
            return;
        }
    }
    std::error_code error;
    // The validator is saved only once the new bytes are in place, so it is never recorded for
    // bytes that did not get there.
    if (replaceFileAtomically(resumeData.file, path, error)) {
        saveValidator(path, resumeData.validator);
    }
}

} // namespace

// The map keeps each session task alive from creation to completion, so the bare pointers in
// _taskQueue stay valid while their entries exist.
class DownloaderAppleImpl : public DownloadSession::Delegate {
public:
    DownloaderAppleImpl(DownloaderApple* outer, const DownloaderHints& hints)
        : _outer(outer), _hints(hints), _session(std::make_unique<DownloadSession>(this, EngineLoop::mainScheduler())),
          _alive(std::make_shared<bool>(true))
    {
    }

    ~DownloaderAppleImpl() override
    {
        doDestroy();
        *_alive = false;
    }

    std::shared_ptr<DownloadSessionTask> createDataTask(const std::shared_ptr<const DownloadTask>& task)
    {
        std::shared_ptr<DownloadSessionTask> platformTask = _session->dataTask(makeRequest(*task));
        record(platformTask, std::make_unique<DownloadTaskWrapper>(task));
        return platformTask;
    }

    std::shared_ptr<DownloadSessionTask> createFileTask(const std::shared_ptr<const DownloadTask>& task)
    {
        auto wrapper = std::make_unique<DownloadTaskWrapper>(task);
        wrapper->destination = downloadDestination(task->storagePath);
        // Without a suffix no partial bytes are kept: they would take the
        // destination's own name.
        if (!_hints.tempFileNameSuffix.empty() && !wrapper->destination.empty()) {
            wrapper->partialFile = wrapper->destination + _hints.tempFileNameSuffix;
        }
        DownloadSession::Request request = makeRequest(*task);
        std::shared_ptr<DownloadSessionTask> platformTask;
        // Bytes kept by an earlier downloader are offered to the session with the validator saved
        // for them. partialFile is empty when none may be kept, which isReadableFile refuses.
        if (isReadableFile(wrapper->partialFile)) {
            DownloadSession::ResumeData resumeData{wrapper->partialFile, savedValidator(wrapper->partialFile)};
            platformTask = _session->downloadTask(request, resumeData);
        } else {
            platformTask = _session->downloadTask(request);
        }
        record(platformTask, std::move(wrapper));
        return platformTask;
    }

    // Stops everything without a report; running file tasks keep their
    // partial bytes beside their destinations.
    void doDestroy()
    {
        if (!_session) {
            return;
        }
        // Stopping comes first, while session and map still exist: the stopped session is then
        // asked for resume data. Data tasks leave partialFile empty and are passed over.
        _session->stop();
        for (auto& entry : _taskDict) {
            DownloadTaskWrapper& wrapper = *entry.second.wrapper;
            DownloadSession::ResumeData resumeData;
            if (!wrapper.partialFile.empty() && _session->takeResumeData(entry.first, resumeData)) {
                keepPartialBytes(resumeData, wrapper.partialFile);
            }
        }
        // The owner is cut off first, so a callback arriving during the rest of the teardown
        // reports nothing. The queue's bare pointers go before the map entries that keep their
        // tasks alive.
        _outer = nullptr;
        _taskQueue.clear();
        _session.reset();
        _taskDict.clear();
    }

    void didReceiveData(DownloadSessionTask* platformTask, std::vector<char>& chunk) override
    {
        DownloadTaskWrapper* wrapper = wrapperOf(platformTask);
        if (!_outer || !wrapper) {
            return;
        }
        wrapper->addData(chunk);
        if (_outer->progressHandler) {
            // This copy keeps the task alive for the handler even if the handler destroys the
            // downloader and with it the wrapper. The transfer function captures the bare wrapper,
            // so it may be called only during the report.
            std::shared_ptr<const DownloadTask> task = wrapper->get();
            IDownloaderImpl::TransferDataToBuffer transfer = [wrapper](void* buffer, int64_t length) {
                return wrapper->transferDataToBuffer(buffer, length);
            };
            _outer->progressHandler(*task, wrapper->bytesReceived, wrapper->totalBytesReceived,
                                    platformTask->countOfBytesExpectedToReceive(), transfer);
        }
    }

    void didWriteData(DownloadSessionTask* platformTask, int64_t bytesWritten, int64_t totalBytesWritten,
                      int64_t totalBytesExpected) override
    {
        DownloadTaskWrapper* wrapper = wrapperOf(platformTask);
        if (!_outer || !wrapper || !_outer->progressHandler) {
            return;
        }
        std::shared_ptr<const DownloadTask> task = wrapper->get();
        // A file task's bytes are not held in the wrapper, so the transfer function is left empty;
        // calling it would throw std::bad_function_call.
        IDownloaderImpl::TransferDataToBuffer none;
        _outer->progressHandler(*task, bytesWritten, totalBytesWritten, totalBytesExpected, none);
    }

    void didResumeAtOffset(DownloadSessionTask* platformTask, int64_t offset, int64_t) override
    {
        fw::log("[TODO]DownloaderAppleImpl downloadTask: \"%s\" didResumeAtOffset: %lld",
                platformTask->originalURL().c_str(), static_cast<long long>(offset));
    }

    void didFinishDownloading(DownloadSessionTask* platformTask, const std::string& file) override
    {
        DownloadTaskWrapper* wrapper = wrapperOf(platformTask);
        // A file answered with 400 or more is not put in place; didComplete reports it instead.
        // For a lower status the report is made here, and didComplete adds none unless it is given
        // an error.
        if (!_outer || !wrapper || platformTask->statusCode() >= 400) {
            return;
        }
        std::shared_ptr<const DownloadTask> task = wrapper->get();
        std::error_code error;
        std::vector<unsigned char> none;
        if (putFileInPlace(file, wrapper->destination, error)) {
            // The kept bytes are removed only after the new file is in place; left behind, they
            // would make the next task for this destination resume from them.
            if (!wrapper->partialFile.empty()) {
                std::error_code ignored;
                std::filesystem::remove(wrapper->partialFile, ignored);
            }
            reportDone(*task, DownloadTask::ERROR_NONE, 0, "", none);
        } else {
            reportDone(*task, DownloadTask::ERROR_FILE_OPERATION, error.value(), error.message(), none);
        }
    }

    void didComplete(DownloadSessionTask* platformTask, const DownloadSession::Error* error) override
    {
        DownloadTaskWrapper* wrapper = wrapperOf(platformTask);
        if (!wrapper) {
            return;
        }
        // The report may end this downloader: what is used afterwards is
        // held here.
        std::shared_ptr<const DownloadTask> task = wrapper->get();
        std::shared_ptr<bool> alive = _alive;
        std::vector<unsigned char> data;
        if (_outer) {
            if (error) {
                reportDone(*task, DownloadTask::ERROR_PLATFORM, error->code, error->description, data);
            } else if (platformTask->isDownload()) {
                long status = platformTask->statusCode();
                if (status >= 400) {
                    reportDone(*task, DownloadTask::ERROR_PLATFORM, 0,
                               StringUtils::format("Downloader: Failed to download %s with status code (%d)",
                                                   platformTask->originalURL().c_str(), static_cast<int>(status)),
                               data);
                }
            } else {
                // A data task counts as done whatever its status code. The buffer is as long as
                // everything received, so no chunk still held can be too large for it.
                data.resize(static_cast<size_t>(wrapper->totalBytesReceived));
                wrapper->transferDataToBuffer(data.data(), wrapper->totalBytesReceived);
                reportDone(*task, DownloadTask::ERROR_NONE, 0, "", data);
            }
            if (!*alive) {
                return;
            }
        }
        _taskDict.erase(platformTask);
        startNext();
    }

private:
    struct Entry {
        std::shared_ptr<DownloadSessionTask> platformTask;
        std::unique_ptr<DownloadTaskWrapper> wrapper;
    };

    DownloadSession::Request makeRequest(const DownloadTask& task) const
    {
        DownloadSession::Request request;
        request.url = task.requestURL;
        request.maxBytes = task.maxBytes;
        if (_hints.timeoutInSeconds > 0) {
            request.timeoutInSeconds = _hints.timeoutInSeconds;
        }
        return request;
    }

    // Gives null for a task whose entry is gone, which the callbacks take as a sign to do nothing.
    DownloadTaskWrapper* wrapperOf(DownloadSessionTask* platformTask)
    {
        auto found = _taskDict.find(platformTask);
        return found == _taskDict.end() ? nullptr : found->second.wrapper.get();
    }

    void record(const std::shared_ptr<DownloadSessionTask>& platformTask, std::unique_ptr<DownloadTaskWrapper> wrapper)
    {
        // The entry is stored before resume, so a callback for a started task finds its wrapper.
        _taskDict[platformTask.get()] = Entry{platformTask, std::move(wrapper)};
        // The tasks of a burst beyond the limit wait; every queue entry
        // counts, so the limit holds for a burst. A limit of 0 would start
        // nothing ever: at least one task runs.
        size_t limit = std::max<uint32_t>(_hints.countOfMaxProcessingTasks, 1);
        // With a limit of 2, tasks A, B, C and D leave the queue as null, null, C, D: A and B run,
        // C and D wait.
        if (_taskQueue.size() < limit) {
            _session->resume(platformTask.get());
            _taskQueue.push_back(nullptr);
        } else {
            _taskQueue.push_back(platformTask.get());
        }
    }

    // After a completion: entries of tasks that were started at once are
    // dropped from the front until the first waiting task, which starts.
    void startNext()
    {
        // From null, null, C, D the first completion drops both nulls and starts C, and the second
        // starts D, so at most one waiting task starts per completion. With nothing waiting the
        // queue ends up empty.
        while (!_taskQueue.empty()) {
            DownloadSessionTask* waiting = _taskQueue.front();
            _taskQueue.pop_front();
            if (waiting) {
                _session->resume(waiting);
                break;
            }
        }
    }

    void reportDone(const DownloadTask& task, int errorCode, int errorCodeInternal, const std::string& errorStr,
                    std::vector<unsigned char>& data)
    {
        if (_outer && _outer->taskDoneHandler) {
            _outer->taskDoneHandler(task, errorCode, errorCodeInternal, errorStr, data);
        }
    }

    // Not owned; null once doDestroy has run, which silences the reports.
    DownloaderApple* _outer;
    DownloaderHints _hints;
    // One entry per created task: null for one started at once, the task
    // itself for one that waits.
    std::deque<DownloadSessionTask*> _taskQueue;
    std::unique_ptr<DownloadSession> _session;
    // The tasks that have not completed.
    std::unordered_map<DownloadSessionTask*, Entry> _taskDict;
    // Cleared when this goes, so a report that ended it is noticed.
    std::shared_ptr<bool> _alive;
};

DownloaderApple::DownloaderApple(const DownloaderHints& hints)
    : _impl(std::make_unique<DownloaderAppleImpl>(this, hints))
{
}

DownloaderApple::~DownloaderApple()
{
    _impl.reset();
}

// An empty storagePath makes a data task, anything else a file task. The result is not kept here,
// so the caller owns it. The transfer may already have been started when this returns.
IDownloadTask* DownloaderApple::createPlatformTask(std::shared_ptr<const DownloadTask>& task)
{
    auto* platformTask = new DownloadTaskApple();
    if (task->storagePath.empty()) {
        platformTask->dataTask = _impl->createDataTask(task);
    } else {
        platformTask->downloadTask = _impl->createFileTask(task);
    }
    return platformTask;
}

} // namespace fw::network
