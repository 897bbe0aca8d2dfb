// The download pass of the hot-update manager: from the diff of the two
// manifests to the files in place, or to the failed files kept for a retry.
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "base/AsyncTaskPool.h"
#include "base/fwLog.h"
#include "base/fwUtils.h"
#include "extensions/assets-manager/AssetsManagerEx.h"
#include "extensions/assets-manager/FileDigest.h"
#include "extensions/assets-manager/Manifest.h"
#include "extensions/assets-manager/ZipArchive.h"
#include "extensions/assets-manager/ZipEntryPath.h"
#include "network/Downloader.h"
#include "platform/FileUtils.h"

namespace fw::extension {

namespace {

const char* const kTempEnding = ".t";
constexpr size_t kMd5Length = 32;

// Where an asset's file lives below the storage folder; "" for a path that
// would leave it or names a folder. Manifests come from a server.
std::string assetDestination(const std::string& storagePath, const std::string& path)
{
    if (!path.empty() && (path.back() == '/' || path.back() == '\\')) {
        return "";
    }
    return zipEntryDestination(storagePath, path);
}

// The archives to unpack after a successful pass and the first that failed.
struct UnpackJob {
    std::vector<std::string> archives;
    std::string errorPath;
};

} // namespace

size_t AssetsManagerEx::downloadLimit() const
{
    // One below the concurrency value, as the manager has always counted,
    // but always one; and no more than the downloader runs at once, whose
    // own limit holds only for the tasks of one burst.
    size_t limit = _concurrency > 1 ? _concurrency - 1 : 1;
    return std::min<size_t>(limit, kDownloaderTasks);
}

bool AssetsManagerEx::beginPass()
{
    // A failed pass is begun again by update.
    if (_state != State::NEEDS_UPDATE && _state != State::FAILED) {
        return false;
    }
    _waitToUpdate = false;
    _percent = 100;
    // Downloading already, so that a listener's update only clears waiting.
    _state = State::DOWNLOADING;
    sendUpdateEvent(Code::PROGRESS, "@manifest");
    {
        std::lock_guard<std::mutex> lock(_unitsMutex);
        _failedUnits.clear();
        _units.clear();
        _pendingUnits.clear();
        _downloading.clear();
        _downloadedSize.clear();
        _downloadedSum = 0;
    }
    _archives.clear();
    _archiveNames.clear();
    // Files of an earlier pass, perhaps of another manifest, are not this
    // pass's to move into place.
    _renameList.clear();
    _totalUnits = 0;
    _unitsWaiting = 0;
    _totalToDownload = 0;
    _percent = 0;
    _percentByFile = 0;

    const std::string filePrefix =
        _packageUrl + (!_remoteManifest->getPackageUrl().empty() && _remoteManifest->getPackageUrl()[0] == '/'
                           ? _remoteManifest->getPackageUrl().substr(1)
                           : _remoteManifest->getPackageUrl());
    if (_tempManifest && _tempManifest != _remoteManifest) {
        _tempManifest->release();
    }
    _tempManifest = _remoteManifest;

    log("[%d-%lu] genDiff begin %ld", static_cast<int>(getpid()), static_cast<unsigned long>(pthread_self()),
        nowInSeconds());
    std::unordered_map<std::string, Manifest::AssetChange> diff = _localManifest->genDiff(_remoteManifest);
    log("genDiff end %ld", nowInSeconds());
    if (diff.empty()) {
        updateSucceed();
        return false;
    }

    const std::unordered_map<std::string, Manifest::Asset>& assets = _tempManifest->getAssetMap();
    log("generate task begin %ld", nowInSeconds());
    std::unordered_map<std::string, UpdateUnit> units;
    for (const auto& entry : diff) {
        const Manifest::Asset& asset = entry.second.asset;
        std::string storagePath = assetDestination(_storagePath, asset.path);
        if (storagePath.empty()) {
            // Never downloaded or moved: its unit fails when it starts.
            log("AssetsManagerEx: the asset %s has the path \"%s\", which leaves %s", entry.first.c_str(),
                asset.path.c_str(), _storagePath.c_str());
        } else {
            _renameList.push_back(storagePath);
        }
        auto stored = assets.find(entry.first);
        if (!storagePath.empty() && stored != assets.end() && stored->second.downloadState == Manifest::DONE) {
            continue;
        }
        _totalToDownload += asset.size;
        UpdateUnit unit;
        unit.size = static_cast<int64_t>(asset.size);
        unit.srcUrl = filePrefix;
        if (!asset.version.empty()) {
            unit.srcUrl += asset.version + "/";
        } else if (!_version.empty()) {
            unit.srcUrl += _version + "/";
        }
        unit.srcUrl += asset.path;
        unit.md5 = asset.md5;
        unit.storagePath = storagePath;
        unit.tempPath = storagePath.empty() ? "" : storagePath + kTempEnding;
        unit.name = entry.first;
        units.emplace(entry.first, std::move(unit));
    }
    log("generate task end %ld", nowInSeconds());

    if (units.empty()) {
        // Every changed file was verified in an earlier attempt.
        finishPass();
        return false;
    }
    _totalUnits = _unitsWaiting = static_cast<int>(units.size());
    {
        std::lock_guard<std::mutex> lock(_unitsMutex);
        _units = std::move(units);
    }
    startUnits();
    log("genDiff end %ld", nowInSeconds());
    return true;
}

void AssetsManagerEx::startUnits()
{
    {
        std::lock_guard<std::mutex> lock(_unitsMutex);
        _pendingUnits.clear();
        for (const auto& entry : _units) {
            _pendingUnits.push_back(entry.first);
        }
    }
    startPending();
}

void AssetsManagerEx::startPending()
{
    // A download the downloader refuses reports before its start returns,
    // and that report asks for the next unit: the loop that is already
    // running starts it, so a pass of refused files is a loop, not a
    // recursion as deep as the pass.
    if (_startingUnits) {
        return;
    }
    _startingUnits = true;
    for (;;) {
        UpdateUnit unit;
        {
            std::lock_guard<std::mutex> lock(_unitsMutex);
            if (_state != State::DOWNLOADING || _pendingUnits.empty() || _downloading.size() >= downloadLimit()) {
                break;
            }
            std::string name = std::move(_pendingUnits.front());
            _pendingUnits.pop_front();
            auto found = _units.find(name);
            if (found == _units.end()) {
                continue;
            }
            unit = found->second;
            _downloading.insert(name);
        }
        if (unit.tempPath.empty()) {
            network::DownloadTask refused;
            refused.identifier = unit.name;
            refused.requestURL = unit.srcUrl;
            handleTaskError(refused, network::DownloadTask::ERROR_INVALID_ARGUMENTS, 0,
                            "The asset's path leaves the storage folder");
        } else {
            // Never more than the manifest says the file holds.
            startDownload(unit.srcUrl, unit.tempPath, unit.name, unit.size);
        }
    }
    _startingUnits = false;
}

void AssetsManagerEx::continuePass()
{
    if (_state != State::DOWNLOADING) {
        return;
    }
    bool noneLeft = false;
    {
        std::lock_guard<std::mutex> lock(_unitsMutex);
        noneLeft = _units.empty();
    }
    if (noneLeft) {
        finishPass();
    } else {
        startPending();
    }
}

void AssetsManagerEx::fileProgress(double totalBytesReceived, const std::string& name)
{
    double sum = 0;
    bool known = false;
    {
        std::lock_guard<std::mutex> lock(_unitsMutex);
        auto entry = _downloadedSize.find(name);
        known = entry != _downloadedSize.end();
        // A file's first report counts too: a small file may have no other.
        if (known) {
            _downloadedSum += totalBytesReceived - entry->second;
            entry->second = totalBytesReceived;
        } else {
            _downloadedSize.emplace(name, totalBytesReceived);
            _downloadedSum += totalBytesReceived;
        }
        sum = _downloadedSum;
    }
    if (!known) {
        _tempManifest->markAssetState(name, Manifest::IN_PROGRESS);
    }
    if (_totalToDownload == 0) {
        return;
    }
    auto percent = static_cast<float>(sum * 100 / static_cast<double>(_totalToDownload));
    // Only a new whole percent is news.
    if (std::floor(percent) != std::floor(_percent)) {
        _percent = percent;
        sendUpdateEvent(Code::PROGRESS, name);
    }
}

bool AssetsManagerEx::endDownload(const std::string& name, UpdateUnit* unit)
{
    std::lock_guard<std::mutex> lock(_unitsMutex);
    _downloading.erase(name);
    auto found = _units.find(name);
    if (found == _units.end()) {
        return false;
    }
    *unit = found->second;
    return true;
}

void AssetsManagerEx::fileSuccess(const std::string& storagePath, const std::string& name)
{
    UpdateUnit unit;
    const bool isUnit = endDownload(name, &unit);
    if (isUnit) {
        if (_fileUtils->getFileSize(unit.tempPath) != unit.size) {
            recordFailedUnit(unit);
            sendUpdateEvent(Code::FILE_FAILED, name, "size not eq", EventAssetsManagerEx::SIZE_MISMATCH,
                            EventAssetsManagerEx::SIZE_MISMATCH);
        } else if (unit.md5.size() < kMd5Length || unit.md5.compare(0, kMd5Length, fileMd5(unit.tempPath)) != 0) {
            recordFailedUnit(unit);
            sendUpdateEvent(Code::FILE_FAILED, name, "md5 not eq", EventAssetsManagerEx::MD5_MISMATCH,
                            EventAssetsManagerEx::MD5_MISMATCH);
        } else {
            {
                std::lock_guard<std::mutex> lock(_unitsMutex);
                _units.erase(name);
                // Verified on a retry: no longer a failure of the pass.
                _failedUnits.erase(name);
            }
            --_unitsWaiting;
            _percentByFile =
                _totalUnits > 0 ? static_cast<float>(_totalUnits - _unitsWaiting) * 100.0f / _totalUnits : 0.0f;
            sendUpdateEvent(Code::PROGRESS);
            const Manifest::Asset* asset = nullptr;
            if (_remoteManifest) {
                auto found = _remoteManifest->getAssetMap().find(name);
                asset = found == _remoteManifest->getAssetMap().end() ? nullptr : &found->second;
            }
            if (asset) {
                _tempManifest->markAssetState(name, Manifest::DONE);
                if (asset->compressed) {
                    _archives.push_back(storagePath);
                    _archiveNames.push_back(name);
                }
            }
        }
    }
    continuePass();
}

void AssetsManagerEx::fileError(int errorCode, int errorCodeInternal, const std::string& message,
                                const std::string& name)
{
    UpdateUnit unit;
    const bool isUnit = endDownload(name, &unit);
    if (isUnit) {
        recordFailedUnit(unit);
    }
    if (errorCode == network::DownloadTask::ERROR_PLATFORM &&
        errorCodeInternal == network::DownloadTask::ERROR_INTERNAL_TOO_LARGE) {
        // Stopped at the size the manifest gives: the size check's failure.
        sendUpdateEvent(Code::FILE_FAILED, name, "size not eq", EventAssetsManagerEx::SIZE_MISMATCH,
                        EventAssetsManagerEx::SIZE_MISMATCH);
    } else {
        sendUpdateEvent(Code::FILE_FAILED, name, message, errorCode, errorCodeInternal);
    }
    continuePass();
}

void AssetsManagerEx::recordFailedUnit(const UpdateUnit& unit)
{
    std::lock_guard<std::mutex> lock(_unitsMutex);
    _failedUnits[unit.name] = unit;
    _units.erase(unit.name);
}

void AssetsManagerEx::finishPass()
{
    bool failed = false;
    {
        std::lock_guard<std::mutex> lock(_unitsMutex);
        failed = !_failedUnits.empty();
    }
    if (!failed) {
        updateSucceed();
        return;
    }
    // The files' states survive for the next attempt; an archive counts as
    // downloaded there only once it is unpacked.
    const bool unpacking = !_archives.empty();
    saveWithArchivesPending(_tempManifest, _archiveNames);
    unzipPending();
    if (unpacking) {
        _tempManifest->save(_tempManifestPath);
    }
    _state = State::FAILED;
    sendUpdateEvent(Code::UPDATE_INCOMPLETE);
}

void AssetsManagerEx::saveWithArchivesPending(Manifest* manifest, const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        manifest->markAssetState(name, Manifest::NOT_STARTED);
    }
    manifest->save(_tempManifestPath);
    for (const std::string& name : names) {
        manifest->markAssetState(name, Manifest::DONE);
    }
}

void AssetsManagerEx::updateSucceed()
{
    // Until every file is in place the installed manifest on disk stays the
    // old one, and the stored temporary manifest is the record of the pass:
    // a run that stops anywhere before the end finds the update still due,
    // with the archives to fetch and unpack again.
    saveWithArchivesPending(_remoteManifest, _archiveNames);
    _archiveNames.clear();
    for (const std::string& path : _renameList) {
        // A file verified in an attempt whose renames ran already is in
        // place; its rename fails and that is fine.
        _fileUtils->renameFile(path + kTempEnding, path);
    }

    if (_localManifest != _remoteManifest) {
        _localManifest->release();
    }
    _localManifest = _remoteManifest;
    _remoteManifest = nullptr;
    _localManifest->applySearchPaths();

    _state = State::UNPACKING;
    // The files are in place under their final names now.
    auto job = std::make_shared<UnpackJob>();
    job->archives.reserve(_archives.size());
    const std::string tempEnding = kTempEnding;
    for (const std::string& archive : _archives) {
        bool temporary = archive.size() > tempEnding.size() &&
                         archive.compare(archive.size() - tempEnding.size(), tempEnding.size(), tempEnding) == 0;
        job->archives.push_back(temporary ? archive.substr(0, archive.size() - tempEnding.size()) : archive);
    }
    _archives.clear();
    FileUtils* fileUtils = _fileUtils;
    // The job keeps the manager until its main-thread step has run.
    retain();
    AsyncTaskPool::getInstance()->enqueue(
        AsyncTaskPool::TaskQueue::BACKGROUND,
        [this, job](void*) {
            if (job->errorPath.empty() && !_localManifest->save(_tempManifestPath)) {
                // What was saved before stays, naming the archives still to
                // unpack: the next run finishes the update.
                _state = State::FAILED;
                sendUpdateEvent(Code::UNPACK_FAILED, "", "Unable to save the manifest " + _tempManifestPath);
            } else if (job->errorPath.empty()) {
                // Everything is in place: the new manifest becomes the
                // installed one, in one rename.
                _fileUtils->renameFile(_storagePath, "project.manifest.temp", "project.manifest");
                _state = State::CURRENT;
                sendUpdateEvent(Code::UPDATE_DONE);
            } else {
                _state = State::FAILED;
                sendUpdateEvent(Code::UNPACK_FAILED, "", "Unable to decompress file " + job->errorPath);
            }
            release();
        },
        nullptr,
        [job, fileUtils]() {
            for (const std::string& archive : job->archives) {
                if (!unzipArchive(archive)) {
                    job->errorPath = archive;
                    break;
                }
                fileUtils->removeFile(archive);
            }
        });
}

void AssetsManagerEx::unzipPending()
{
    std::vector<std::string> archives;
    archives.swap(_archives);
    std::vector<std::string> names;
    names.swap(_archiveNames);
    for (size_t i = 0; i < archives.size(); ++i) {
        const std::string& archive = archives[i];
        if (!unzipArchive(archive)) {
            // Fetched again by the next attempt rather than lost.
            if (i < names.size()) {
                _tempManifest->markAssetState(names[i], Manifest::NOT_STARTED);
            }
            sendUpdateEvent(Code::UNPACK_FAILED, "", "Unable to decompress file " + archive);
        }
        _fileUtils->removeFile(archive);
    }
}

bool AssetsManagerEx::canRetry() const
{
    // Only a pass that ended with failed files has files to retry. In any
    // other state a retry would declare an update done that never ran, and
    // a new downloader would silence the downloads still running.
    return _state == State::FAILED && _localManifest && _remoteManifest && _localManifest->isLoaded() &&
           _remoteManifest->isLoaded();
}

void AssetsManagerEx::downloadFailedAssets(unsigned timeoutInSeconds)
{
    if (!_inited) {
        sendUpdateEvent(Code::LOCAL_MANIFEST_MISSING);
        return;
    }
    if (!canRetry()) {
        return;
    }
    _downloader->errorHandler = nullptr;
    _downloader->fileTaskDoneHandler = nullptr;
    _downloader->progressHandler = nullptr;
    network::DownloaderHints hints;
    hints.countOfMaxProcessingTasks = kDownloaderTasks;
    hints.timeoutInSeconds = timeoutInSeconds;
    hints.tempFileNameSuffix = ".tmp";
    _downloader = std::make_shared<network::Downloader>(hints);
    installDownloadHandlers();

    std::unordered_map<std::string, UpdateUnit> failed;
    {
        std::lock_guard<std::mutex> lock(_unitsMutex);
        // The old downloader's tasks report nothing more.
        _downloading.clear();
        for (const auto& entry : _failedUnits) {
            auto bytes = _downloadedSize.find(entry.first);
            if (bytes != _downloadedSize.end()) {
                _downloadedSum -= bytes->second;
                bytes->second = 0;
            }
        }
        failed = _failedUnits;
    }
    retryUnits(failed);
}

void AssetsManagerEx::retryUnits(const std::unordered_map<std::string, UpdateUnit>& units)
{
    if (!_inited) {
        sendUpdateEvent(Code::LOCAL_MANIFEST_MISSING);
        return;
    }
    if (!canRetry()) {
        return;
    }
    if (!units.empty()) {
        _state = State::DOWNLOADING;
        {
            std::lock_guard<std::mutex> lock(_unitsMutex);
            _units = units;
        }
        startUnits();
    } else if (_unitsWaiting == 0) {
        updateSucceed();
    }
}

uint64_t AssetsManagerEx::getDownloadSize() const
{
    if (!_localManifest || !_remoteManifest) {
        return 0;
    }
    const Manifest* stored = _tempManifest ? _tempManifest : _remoteManifest;
    const auto& assets = stored->getAssetMap();
    uint64_t size = 0;
    for (const auto& entry : _localManifest->genDiff(_remoteManifest)) {
        auto found = assets.find(entry.first);
        if (found == assets.end() || found->second.downloadState != Manifest::DONE) {
            size += entry.second.asset.size;
        }
    }
    return size;
}

} // namespace fw::extension
