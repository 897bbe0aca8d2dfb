// The main-thread side of the download session: tasks, their files, and the
// delivery of each task's news to the delegate.
#include "network/DownloadSession.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include <filesystem>
#include <mutex>
#include <system_error>

#include "base/Scheduler.h"
#include "network/DownloadSessionTask.h"

namespace fw::network {

namespace {

// Used both to name a session's folder and to recognise leftovers, so the two must stay in
// agreement.
const char* const kFolderPrefix = "fw-downloads-";

// A session's folder is named after its process. The folders of processes
// that are gone (killed mid-download: their files were never handed on and
// cannot be resumed) are removed when a new session makes its own.
void removeFoldersOfEndedProcesses(const std::filesystem::path& temporary)
{
    std::error_code error;
    const std::string prefix = kFolderPrefix;
    for (const auto& entry : std::filesystem::directory_iterator(temporary, error)) {
        std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        // Reads the process id after the prefix: "fw-downloads-4321-a1B2c3" gives 4321. Reading
        // stops once the number reaches 2^30, and a longer run of digits then fails the test for
        // the dash.
        size_t digits = prefix.size();
        long pid = 0;
        while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9' && pid < 1L << 30) {
            pid = pid * 10 + (name[digits] - '0');
            ++digits;
        }
        // Names without digits or without the dash are not ours. Zero must be refused too, because
        // kill with pid 0 addresses the caller's own process group.
        if (digits == prefix.size() || digits >= name.size() || name[digits] != '-' || pid <= 0) {
            continue;
        }
        // Signal 0 sends nothing and only tests whether the process exists. Only ESRCH proves it
        // gone; a permission error means it is alive under another user, so its folder stays. Our
        // own id is skipped because another session of this process may be using that folder.
        if (pid != static_cast<long>(::getpid()) && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
}

} // namespace

// State shared by the session and the deliveries it has queued. A delivery holds its own
// reference, so one that runs after the session is destroyed can still read the invalidated flag
// and drop its news. The delegate is not owned and must live until the session is stopped; the
// scheduler is retained.
struct DownloadSession::Core {
    // Without a scheduler (no engine loop) news has nowhere to go and is dropped.
    Core(Delegate* delegate, Scheduler* scheduler) : delegate(delegate), scheduler(scheduler)
    {
        if (scheduler) {
            scheduler->retain();
        }
    }
    ~Core()
    {
        if (scheduler) {
            scheduler->release();
        }
    }

    Delegate* const delegate;
    Scheduler* const scheduler;
    // Main thread only: once set, queued news is dropped.
    bool invalidated = false;
};

DownloadSession::DownloadSession(Delegate* delegate, Scheduler* scheduler)
    : _core(std::make_shared<Core>(delegate, scheduler))
{
    static std::once_flag curlReady;
    // Global curl setup runs once per process, however many sessions are made, and before this
    // session's worker exists.
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::shared_ptr<Core> core = _core;
    // The callback captures the core rather than the session, since it may outlive the session. It
    // only queues deliver on the engine thread, where all delegate calls are made.
    _worker = std::make_unique<DownloadWorker>([core](const std::shared_ptr<DownloadSessionTask>& task) {
        if (core->scheduler) {
            core->scheduler->performFunctionInEngineThread([core, task] { deliver(core, task); });
        }
    });
}

DownloadSession::~DownloadSession()
{
    // Order matters: news is cut off first, then the worker goes, and only then the folder with
    // the files it works on. A file named by resume data lies in that folder, so it must be moved
    // or copied out before the session is destroyed.
    stop();
    _worker.reset();
    if (!_folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }
}

std::shared_ptr<DownloadSessionTask> DownloadSession::dataTask(const Request& request)
{
    return newTask(false, request, nullptr);
}

std::shared_ptr<DownloadSessionTask> DownloadSession::downloadTask(const Request& request)
{
    return newTask(true, request, nullptr);
}

std::shared_ptr<DownloadSessionTask> DownloadSession::downloadTask(const Request& request, const ResumeData& resumeData)
{
    return newTask(true, request, &resumeData);
}

std::shared_ptr<DownloadSessionTask> DownloadSession::newTask(bool download, const Request& request,
                                                              const ResumeData* resume)
{
    // The task is only made here, and resume starts it. A data task has an empty file path, and so
    // does a download whose temporary file could not be created.
    return std::make_shared<DownloadSessionTask>(download, request, download ? newTemporaryFile() : std::string(),
                                                 resume ? *resume : ResumeData());
}

std::string DownloadSession::newTemporaryFile()
{
    std::error_code error;
    // Made at the first download task, so a session with data tasks alone creates no folder and
    // sweeps no old ones.
    if (_folder.empty()) {
        std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
        if (error) {
            return "";
        }
        removeFoldersOfEndedProcesses(temporary);
        std::string pattern = (temporary / (kFolderPrefix + std::to_string(::getpid()) + "-XXXXXX")).string();
        // mkdtemp replaces the X's in place, so afterwards the pattern holds the real folder name.
        if (::mkdtemp(pattern.data()) == nullptr) {
            return "";
        }
        _folder = pattern;
    }
    std::string pattern = _folder + "/download-XXXXXX";
    // Creates the file as well as choosing its name, so no two tasks can get the same path. Only
    // the path is kept, hence the close.
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        return "";
    }
    ::close(fd);
    return pattern;
}

void DownloadSession::resume(DownloadSessionTask* task)
{
    // A task starts at most once, and not at all after stop. It must be owned by a shared_ptr, as
    // those from newTask are, for shared_from_this to work.
    if (_core->invalidated || task->delivered.started) {
        return;
    }
    task->delivered.started = true;
    _worker->start(task->shared_from_this());
}

void DownloadSession::stop()
{
    if (_core->invalidated) {
        return;
    }
    // Set before the worker is stopped, so deliveries already queued drop their news when they
    // run.
    _core->invalidated = true;
    _worker->stop();
}

bool DownloadSession::takeResumeData(DownloadSessionTask* task, ResumeData& resumeData)
{
    // Resume data exists only for a started download, and only once the session has been stopped.
    if (!_core->invalidated || !task->download || !task->delivered.started) {
        return false;
    }
    std::string validator;
    {
        // The mailbox is shared with the worker's side, so it is read under the task's lock.
        std::lock_guard<std::mutex> lock(task->mutex);
        if (!task->box.resumable) {
            return false;
        }
        validator = task->box.validator;
    }
    std::error_code error;
    // On error file_size returns the largest value, not 0, so the error code needs its own test.
    // An empty file leaves nothing to resume from.
    if (std::filesystem::file_size(task->file, error) == 0 || error) {
        return false;
    }
    resumeData.file = task->file;
    resumeData.validator = validator;
    return true;
}

// Runs on the engine thread. It empties the task's mailbox under the lock, then reports in a fixed
// order: resume offset, data chunks, write progress, finished file, completion. News that piled up
// since the last run is reported together.
void DownloadSession::deliver(const std::shared_ptr<Core>& core, const std::shared_ptr<DownloadSessionTask>& task)
{
    if (core->invalidated || task->delivered.completed) {
        return;
    }
    DownloadSessionTask::Mailbox news;
    {
        // Held only while copying. Delegate calls come after it is released, because a delegate
        // may call takeResumeData, which takes the same mutex.
        std::lock_guard<std::mutex> lock(task->mutex);
        DownloadSessionTask::Mailbox& box = task->box;
        news.chunks.swap(box.chunks);
        news.bytesWritten = box.bytesWritten;
        news.expectedBytes = box.expectedBytes;
        news.statusCode = box.statusCode;
        news.resumedAt = box.resumedAt;
        news.done = box.done;
        news.failed = box.failed;
        if (box.done) {
            news.error = box.error;
        }
        // Back to -1 so that a resume is announced once. Clearing deliveryQueued under the same
        // lock marks that later news needs a new delivery.
        box.resumedAt = -1;
        box.deliveryQueued = false;
    }
    DownloadSessionTask::Delivered& delivered = task->delivered;
    delivered.statusCode = news.statusCode;
    delivered.expectedBytes = news.expectedBytes;
    Delegate* delegate = core->delegate;

    if (news.resumedAt >= 0) {
        // What follows counts from the saved bytes on.
        delivered.bytesWritten = news.resumedAt;
        delegate->didResumeAtOffset(task.get(), news.resumedAt, news.expectedBytes);
        // The delegate may stop the session from inside any callback, so the flag is tested again
        // before the next one.
        if (core->invalidated) {
            return;
        }
    }
    for (std::vector<char>& chunk : news.chunks) {
        delegate->didReceiveData(task.get(), chunk);
        if (core->invalidated) {
            return;
        }
    }
    if (task->download && news.bytesWritten != delivered.bytesWritten) {
        // The step is what was added since the last report. After a resume at 1000 with 1500 bytes
        // now written, it is 500 of a total of 1500.
        int64_t step = news.bytesWritten - delivered.bytesWritten;
        delivered.bytesWritten = news.bytesWritten;
        delegate->didWriteData(task.get(), step, news.bytesWritten, news.expectedBytes);
        if (core->invalidated) {
            return;
        }
    }
    if (!news.done) {
        return;
    }
    // Set before the final callbacks, so a further delivery for this task returns at once.
    delivered.completed = true;
    if (task->download) {
        if (!news.failed) {
            // The file is there only during this call: it is removed right after, so the delegate
            // must move or copy it before returning.
            delegate->didFinishDownloading(task.get(), task->file);
        }
        std::error_code ignored;
        std::filesystem::remove(task->file, ignored);
        if (core->invalidated) {
            return;
        }
    }
    // A null error means success. Otherwise the pointer refers to a local copy and is valid only
    // during the call.
    delegate->didComplete(task.get(), news.failed ? &news.error : nullptr);
}

} // namespace fw::network
