#include "network/Downloader.h"

#include "network/DownloadDestination.h"
#include "network/DownloaderApple.h"
#include "platform/FileUtils.h"

namespace fw::network {

Downloader::Downloader() : Downloader(DownloaderHints())
{
}

Downloader::Downloader(const DownloaderHints& hints) : _impl(std::make_unique<DownloaderApple>(hints))
{
    // Each handler runs from a copy: a handler may end this downloader, and
    // its own captures stay good until it returns.
    _impl->progressHandler = [this](const DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                                    int64_t totalBytesExpected, IDownloaderImpl::TransferDataToBuffer&) {
        if (auto handler = progressHandler) {
            handler(task, bytesReceived, totalBytesReceived, totalBytesExpected);
        }
    };
    _impl->taskDoneHandler = [this](const DownloadTask& task, int errorCode, int errorCodeInternal,
                                    const std::string& errorStr, std::vector<unsigned char>& data) {
        if (errorCode != DownloadTask::ERROR_NONE) {
            if (auto handler = errorHandler) {
                handler(task, errorCode, errorCodeInternal, errorStr);
            }
        } else if (!task.storagePath.empty()) {
            if (auto handler = fileTaskDoneHandler) {
                handler(task);
            }
        } else if (auto handler = dataTaskDoneHandler) {
            handler(task, data);
        }
    };
}

Downloader::~Downloader()
{
    // The implementation goes first: it stops every transfer, and nothing can
    // reach the handlers afterwards.
    _impl.reset();
}

std::shared_ptr<const DownloadTask> Downloader::createDataTask(const std::string& srcUrl, const std::string& identifier)
{
    auto task = std::make_shared<DownloadTask>();
    task->requestURL = srcUrl;
    task->identifier = identifier;
    std::shared_ptr<const DownloadTask> shared = task;
    if (srcUrl.empty()) {
        if (errorHandler) {
            errorHandler(*task, DownloadTask::ERROR_INVALID_ARGUMENTS, 0, "URL or is empty.");
        }
        return nullptr;
    }
    task->platformTask.reset(_impl->createPlatformTask(shared));
    return shared;
}

std::shared_ptr<const DownloadTask> Downloader::createFileTask(const std::string& srcUrl,
                                                               const std::string& storagePath,
                                                               const std::string& identifier, int64_t maxBytes)
{
    auto task = std::make_shared<DownloadTask>();
    task->requestURL = srcUrl;
    task->storagePath = storagePath;
    task->identifier = identifier;
    task->maxBytes = maxBytes;
    std::shared_ptr<const DownloadTask> shared = task;
    // The folder the file will land in, before any check. It is the folder of
    // where the file really goes, so a relative path's folders are made under
    // the writable folder rather than in the working directory.
    FileUtils::getInstance()->createDirectory(FileUtils::basename(downloadDestination(storagePath)));
    if (srcUrl.empty() || storagePath.empty()) {
        if (errorHandler) {
            errorHandler(*task, DownloadTask::ERROR_INVALID_ARGUMENTS, 0, "URL or storage path is empty.");
        }
        return nullptr;
    }
    task->platformTask.reset(_impl->createPlatformTask(shared));
    return shared;
}

} // namespace fw::network
