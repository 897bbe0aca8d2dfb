// The downloader's implementation over the download session. Data tasks
// collect their bytes in memory; file tasks are written by the session to a
// file of its own and then put in place. It holds back the tasks of a burst
// beyond countOfMaxProcessingTasks, resumes file tasks from the partial bytes
// an earlier downloader kept, and reports on the main thread.
#pragma once

#include <memory>

#include "network/Downloader.h"

namespace fw::network {

class DownloadSessionTask;
class DownloaderAppleImpl;

// The session's task behind a downloader task: its data task or its
// download task, the other one empty.
class DownloadTaskApple : public IDownloadTask {
public:
    std::shared_ptr<DownloadSessionTask> dataTask;
    std::shared_ptr<DownloadSessionTask> downloadTask;
};

class DownloaderApple : public IDownloaderImpl {
public:
    explicit DownloaderApple(const DownloaderHints& hints);
    // Stops every transfer without a report; each running file task's
    // partial bytes are kept beside its destination.
    ~DownloaderApple() override;

    IDownloadTask* createPlatformTask(std::shared_ptr<const DownloadTask>& task) override;

private:
    std::unique_ptr<DownloaderAppleImpl> _impl;
};

} // namespace fw::network
