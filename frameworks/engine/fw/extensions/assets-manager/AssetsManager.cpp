/*
 * Runs a zip-package update as a chain of callbacks: checkUpdate fetches the version text,
 * onVersionFile compares it with the recorded one and asks for the package, downloadAndUncompress
 * unpacks it on a worker thread, and onUnpacked stores the result back on the engine thread.
 * _downloading marks the run and is cleared before the delegate hears how it ended, so the
 * delegate can start another run from its callback. Version records are keyed by package URL, so
 * the URL in use decides which record is read or written. The manager retains itself while a
 * worker is busy.
 */
#include "extensions/assets-manager/AssetsManager.h"

#include <cinttypes>
#include <cstdio>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#define XXH_INLINE_ALL
#include <xxhash.h>
// Only this source inlines the hash; sources batched after it do not.
#undef XXH_INLINE_ALL

#include "2d/core/Director.h"
#include "base/Scheduler.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "extensions/assets-manager/HttpsUrl.h"
#include "extensions/assets-manager/KeepAlive.h"
#include "extensions/assets-manager/ZipArchive.h"
#include "network/DownloadDestination.h"
#include "network/Downloader.h"
#include "platform/FileUtils.h"
#include "platform/UserDefault.h"

namespace fw::extension {

namespace {

// Building a std::string from a null pointer is undefined, so null becomes an empty text here.
std::string textOrEmpty(const char* text)
{
    return text ? std::string(text) : std::string();
}

bool isZipUrl(const std::string& url)
{
    return FileUtils::getInstance()->getFileExtension(url) == ".zip";
}

// The delegate create makes: calls whichever callbacks are set.
class DelegateProtocolImpl : public AssetsManagerDelegateProtocol {
public:
    DelegateProtocolImpl(AssetsManager::ErrorCallback errorCallback, AssetsManager::ProgressCallback progressCallback,
                         AssetsManager::SuccessCallback successCallback)
        : _errorCallback(std::move(errorCallback)), _progressCallback(std::move(progressCallback)),
          _successCallback(std::move(successCallback))
    {
    }
    void onError(AssetsManager::ErrorCode errorCode) override
    {
        // Calling an empty std::function throws std::bad_function_call, so the callback is tested
        // first, here and in the two methods below.
        if (_errorCallback) {
            // The callback takes a plain int, so NETWORK_ERROR arrives as 1.
            _errorCallback(static_cast<int>(errorCode));
        }
    }
    void onProgress(int percent) override
    {
        if (_progressCallback) {
            _progressCallback(percent);
        }
    }
    void onSuccess() override
    {
        if (_successCallback) {
            _successCallback();
        }
    }

private:
    AssetsManager::ErrorCallback _errorCallback;
    AssetsManager::ProgressCallback _progressCallback;
    AssetsManager::SuccessCallback _successCallback;
};

} // namespace

AssetsManager* AssetsManager::create(const char* packageUrl, const char* versionFileUrl, const char* storagePath,
                                     ErrorCallback errorCallback, ProgressCallback progressCallback,
                                     SuccessCallback successCallback)
{
    return initAutoreleased(new (std::nothrow) AssetsManager(packageUrl, versionFileUrl, storagePath),
                            [&](AssetsManager* manager) {
                                manager->_ownedDelegate = std::make_unique<DelegateProtocolImpl>(
                                    std::move(errorCallback), std::move(progressCallback), std::move(successCallback));
                                manager->_delegate = manager->_ownedDelegate.get();
                                return true;
                            });
}

AssetsManager::AssetsManager(const char* packageUrl, const char* versionFileUrl, const char* storagePath)
    : _storagePath(textOrEmpty(storagePath)), _packageUrl(textOrEmpty(packageUrl)),
      _versionFileUrl(textOrEmpty(versionFileUrl)), _downloader(std::make_unique<network::Downloader>())
{
    installDownloadHandlers();
}

// Members are destroyed in reverse order of declaration, so without the explicit reset
// _ownedDelegate would go before _downloader.
AssetsManager::~AssetsManager()
{
    // The downloader goes before the delegate it reports to.
    _downloader.reset();
}

void AssetsManager::installDownloadHandlers()
{
    // The version text is the one data task and the package the one file task, so the two done
    // handlers know which step has ended without looking at the task.
    _downloader->dataTaskDoneHandler = [this](const network::DownloadTask&, std::vector<unsigned char>& data) {
        KeepAlive keep(this);
        onVersionFile(data);
    };
    _downloader->fileTaskDoneHandler = [this](const network::DownloadTask&) {
        KeepAlive keep(this);
        downloadAndUncompress();
    };
    // Shared by both downloads: a failure of either ends the run in the same way.
    _downloader->errorHandler = [this](const network::DownloadTask&, int errorCode, int, const std::string&) {
        KeepAlive keep(this);
        onDownloadError(errorCode);
    };
    _downloader->progressHandler = [this](const network::DownloadTask& task, int64_t, int64_t totalReceived,
                                          int64_t totalExpected) {
        KeepAlive keep(this);
        onDownloadProgress(task, totalReceived, totalExpected);
    };
}

bool AssetsManager::checkUpdate()
{
    if (_versionFileUrl.empty() || _downloading) {
        return false;
    }
    _version.clear();
    // Must be set before the URL is checked. A refusal runs onDownloadError inside that call and
    // clears the flag; setting it afterwards would leave it true and block later runs.
    _downloading = true;
    if (!refuseUnlessHttps(_versionFileUrl)) {
        _downloader->createDataTask(_versionFileUrl);
    }
    // Also true when the URL was refused: that run did start, and its error has already gone to
    // the delegate.
    return true;
}

void AssetsManager::update()
{
}

// True means the URL was refused and the run is already over, with the delegate told inside this
// call; the caller must then create no task.
bool AssetsManager::refuseUnlessHttps(const std::string& url)
{
    if (isHttpsUrl(url)) {
        return false;
    }
    log("AssetsManager: refused to download %s: only https URLs are fetched", url.c_str());
    KeepAlive keep(this);
    onDownloadError(network::DownloadTask::ERROR_INVALID_ARGUMENTS);
    return true;
}

void AssetsManager::onVersionFile(std::vector<unsigned char>& data)
{
    _version.append(data.begin(), data.end());
    if (_version == getVersion()) {
        // Put the installed package in front first, so the delegate can load
        // from it and may start another run.
        applySearchPath();
        _downloading = false;
        notifyError(ErrorCode::ALREADY_UP_TO_DATE);
        return;
    }
    if (_versionFileUrl.empty() || _packageUrl.empty() || !isZipUrl(_packageUrl)) {
        _downloading = false;
        return;
    }
    _downloadedVersion = UserDefault::getInstance()->getStringForKey(
        makeVersionKey(kDownloadedVersionKeyPrefix, _packageUrl).c_str(), "");
    if (_downloadedVersion == _version) {
        downloadAndUncompress();
        return;
    }
    if (!refuseUnlessHttps(_packageUrl)) {
        _downloader->createFileTask(_packageUrl, _storagePath + kTemporaryPackage);
    }
}

void AssetsManager::onDownloadError(int errorCode)
{
    _downloading = false;
    // A refused URL comes through here with ERROR_INVALID_ARGUMENTS and so is reported as
    // NETWORK_ERROR.
    notifyError(errorCode == network::DownloadTask::ERROR_FILE_OPERATION ? ErrorCode::FILE_ERROR
                                                                         : ErrorCode::NETWORK_ERROR);
}

void AssetsManager::onDownloadProgress(const network::DownloadTask& task, int64_t totalReceived, int64_t totalExpected)
{
    // Both downloads report here; the extension test keeps the progress of a version text out of
    // the package's percentage.
    if (!_delegate || !isZipUrl(task.requestURL)) {
        return;
    }
    // A server that does not say the size gives no percentage.
    int64_t percent = totalExpected > 0 ? totalReceived * 100 / totalExpected : 0;
    // The integer division rounds down: 1999 of 2000 bytes gives 99, so 100 is not shown early.
    _delegate->onProgress(static_cast<int>(percent));
}

void AssetsManager::downloadAndUncompress()
{
    // A copy for the worker and its completion, since setStoragePath may change the member while
    // the unpack runs.
    const std::string storagePath = _storagePath;
    // Resolved before the thread starts. An empty result skips the unpack and ends the run as
    // UNZIP_FAILED.
    const std::string package = network::downloadDestination(storagePath + kTemporaryPackage);
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // The worker and its queued completion hold the manager until the
    // completion has run.
    retain();
    auto unpack = [this, scheduler, storagePath, package] {
        bool unpacked = !package.empty() && unzipArchive(package, EmptyEntryNames::Skip);
        // User defaults, search paths and the delegate are left to the engine thread; the worker
        // touches just the archive and its own copies.
        scheduler->performFunctionInEngineThread([this, unpacked, storagePath] {
            // Runs before the release, which may delete the manager if the delegate has let go of
            // it.
            onUnpacked(unpacked, storagePath);
            release();
        });
    };
    try {
        std::thread(unpack).detach();
    } catch (const std::system_error& error) {
        log("AssetsManager: cannot start the unpack: %s", error.what());
        // The completion is queued here too, not called directly, so a failed start reports later,
        // as a failed unpack does, and its release balances the retain above.
        scheduler->performFunctionInEngineThread([this, storagePath] {
            onUnpacked(false, storagePath);
            release();
        });
    }
}

void AssetsManager::onUnpacked(bool unpacked, const std::string& storagePath)
{
    UserDefault* userDefault = UserDefault::getInstance();
    const std::string downloadedKey = makeVersionKey(kDownloadedVersionKeyPrefix, _packageUrl);
    if (!unpacked) {
        // With the record empty, a later run with a non-empty version text finds no match in
        // onVersionFile and downloads the package again, instead of unpacking the same file.
        userDefault->setStringForKey(downloadedKey.c_str(), "");
        userDefault->flush();
        _downloading = false;
        notifyError(ErrorCode::UNZIP_FAILED);
        return;
    }
    // Stored as text, up to a zero byte the version file may hold.
    userDefault->setStringForKey(makeVersionKey(kVersionKeyPrefix, _packageUrl).c_str(), std::string(_version.c_str()));
    // The package file is removed below, so no record may claim that it is still there to unpack.
    userDefault->setStringForKey(downloadedKey.c_str(), "");
    userDefault->flush();
    applySearchPath();
    std::remove(network::downloadDestination(storagePath + kTemporaryPackage).c_str());
    _downloading = false;
    if (_delegate) {
        _delegate->onSuccess();
    }
}

void AssetsManager::applySearchPath()
{
    FileUtils* fileUtils = FileUtils::getInstance();
    std::vector<std::string> searchPaths = fileUtils->getSearchPaths();
    // setSearchPaths takes the whole list, so the current paths are read first and keep their
    // order behind the storage folder.
    searchPaths.insert(searchPaths.begin(), _storagePath);
    fileUtils->setSearchPaths(searchPaths);
}

void AssetsManager::notifyError(ErrorCode code)
{
    if (_delegate) {
        _delegate->onError(code);
    }
}

void AssetsManager::setPackageUrl(const char* packageUrl)
{
    _packageUrl = textOrEmpty(packageUrl);
}

void AssetsManager::setVersionFileUrl(const char* versionFileUrl)
{
    _versionFileUrl = textOrEmpty(versionFileUrl);
}

void AssetsManager::setStoragePath(const char* storagePath)
{
    _storagePath = textOrEmpty(storagePath);
    // "data" becomes "data/", while an empty path stays empty and does not turn into the root
    // folder.
    if (!_storagePath.empty() && _storagePath.back() != '/') {
        _storagePath += '/';
    }
}

std::string AssetsManager::getVersion()
{
    // Looked up by the current package URL: after setPackageUrl this answers for the new URL, with
    // "" if nothing was recorded for it.
    return UserDefault::getInstance()->getStringForKey(makeVersionKey(kVersionKeyPrefix, _packageUrl).c_str(), "");
}

void AssetsManager::deleteVersion()
{
    // An empty text is also what getVersion returns for a missing key, so the package then counts
    // as not installed.
    UserDefault::getInstance()->setStringForKey(makeVersionKey(kVersionKeyPrefix, _packageUrl).c_str(), "");
}

void AssetsManager::setDelegate(AssetsManagerDelegateProtocol* delegate)
{
    _delegate = delegate;
}

std::string AssetsManager::makeVersionKey(const char* prefix, const std::string& packageUrl)
{
    // The cast keeps the 64 bits and reads them as signed: a hash with all bits set becomes -1,
    // giving "current-version-code-1". Changing the hash, seed or sign would orphan the records
    // already stored.
    const auto hash = static_cast<int64_t>(XXH64(packageUrl.data(), packageUrl.size(), 0));
    // Ample for the two prefixes: the longer has 23 characters and a signed 64-bit number at most
    // 20, so 44 bytes with the terminator. snprintf would cut a longer prefix instead of
    // overrunning.
    char key[256];
    std::snprintf(key, sizeof key, "%s%" PRId64, prefix, hash);
    return key;
}

} // namespace fw::extension
