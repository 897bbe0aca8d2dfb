/*
 * Drives a manifest-based update as a state machine: _state moves from IDLE through fetching the
 * version file and the manifest to CURRENT or NEEDS_UPDATE, from where beginPass takes over.
 * Downloads are told apart by task name, and the task handlers set the next state before calling
 * the next step, because the steps return at once in a state they do not expect. Events and
 * refused downloads call back before the sending method returns, so the state may have changed by
 * then. _waitToUpdate decides whether a finished check goes on into the update or just reports it.
 */
#include "extensions/assets-manager/AssetsManagerEx.h"

#include <new>

#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "base/fwUtils.h"
#include "extensions/assets-manager/HttpsUrl.h"
#include "extensions/assets-manager/KeepAlive.h"
#include "extensions/assets-manager/Manifest.h"
#include "extensions/assets-manager/ZipArchive.h"
#include "network/Downloader.h"
#include "platform/FileUtils.h"

namespace fw::extension {

namespace {

// Task names of the manifest downloads. The handlers look a name up in _downloading first and
// compare it with these afterwards.
const char* const kVersionId = "@version";
const char* const kManifestId = "@manifest";
const char* const kZipManifestId = "@manifest.zip";

// Takes off one slash, so that "/a/b" joins a base ending in "/" as "a/b" without doubling it.
std::string withoutLeadingSlash(const std::string& path)
{
    return !path.empty() && path[0] == '/' ? path.substr(1) : path;
}

} // namespace

long AssetsManagerEx::nowInSeconds()
{
    return static_cast<long>(utils::gettime());
}

AssetsManagerEx* AssetsManagerEx::create(const std::string& manifestUrl, const std::string& storagePath,
                                         uint32_t concurrency)
{
    return createAutoreleased<AssetsManagerEx>(manifestUrl, storagePath, concurrency);
}

AssetsManagerEx::AssetsManagerEx(const std::string& manifestUrl, const std::string& storagePath, uint32_t concurrency)
    : _eventName(EventAssetsManagerEx::eventNameFor(this)),
      _eventDispatcher(Director::getInstance()->getEventDispatcher()), _fileUtils(FileUtils::getInstance()),
      // The downloader's defaults run kDownloaderTasks at once.
      _downloader(std::make_shared<network::Downloader>()), _manifestUrl(manifestUrl), _concurrency(concurrency)
{
    installDownloadHandlers();

    // Relative storage lies where the downloader puts relative files, and
    // every path built from it is absolute, so no lookup through the search
    // paths can land elsewhere.
    _storagePath = _fileUtils->isAbsolutePath(storagePath) ? storagePath : _fileUtils->getWritablePath() + storagePath;
    if (_storagePath.empty() || _storagePath.back() != '/') {
        _storagePath += '/';
    }
    _fileUtils->createDirectory(_storagePath);
    // These paths must be set before openManifests, which already reads the temporary manifest.
    _cacheVersionPath = _storagePath + "version.manifest";
    _cacheManifestPath = _storagePath + "project.manifest";
    _tempManifestPath = _storagePath + "project.manifest.temp";
    _zipManifestPath = _storagePath + "project.manifest.zip";

    openManifests(manifestUrl);
}

// The downloader is shared and may outlive this object, and its handlers hold a bare this, so they
// are cleared first. The manifest pointers may name the same object; the comparisons make sure
// that it is released once.
AssetsManagerEx::~AssetsManagerEx()
{
    _downloader->errorHandler = nullptr;
    _downloader->fileTaskDoneHandler = nullptr;
    _downloader->progressHandler = nullptr;
    if (_tempManifest && _tempManifest != _localManifest && _tempManifest != _remoteManifest) {
        _tempManifest->release();
    }
    if (_localManifest) {
        _localManifest->release();
    }
    if (_remoteManifest && _remoteManifest != _localManifest) {
        _remoteManifest->release();
    }
}

void AssetsManagerEx::installDownloadHandlers()
{
    _downloader->errorHandler = [this](const network::DownloadTask& task, int errorCode, int errorCodeInternal,
                                       const std::string& message) {
        // Listeners called from the handler may let go of the manager, so the guard spans the
        // whole call, as in the other handlers.
        KeepAlive keep(this);
        handleTaskError(task, errorCode, errorCodeInternal, message);
    };
    _downloader->progressHandler = [this](const network::DownloadTask& task, int64_t, int64_t totalBytesReceived,
                                          int64_t totalBytesExpected) {
        KeepAlive keep(this);
        handleTaskProgress(static_cast<double>(totalBytesExpected), static_cast<double>(totalBytesReceived),
                           task.requestURL, task.identifier);
    };
    _downloader->fileTaskDoneHandler = [this](const network::DownloadTask& task) {
        KeepAlive keep(this);
        handleTaskSuccess(task.requestURL, task.storagePath, task.identifier);
    };
}

void AssetsManagerEx::openManifests(const std::string& manifestUrl)
{
    _inited = true;
    _localManifest = new (std::nothrow) Manifest();
    if (_localManifest) {
        loadLocalManifest(manifestUrl);
    }
    _tempManifest = new (std::nothrow) Manifest();
    if (_tempManifest) {
        _tempManifest->readManifestFile(_tempManifestPath);
        // A stored manifest that cannot be read is of no use to a resume.
        if (!_tempManifest->isLoaded() && _fileUtils->isFileExist(_tempManifestPath)) {
            _fileUtils->removeFile(_tempManifestPath);
        }
    }
    // Starts out empty: isLoaded stays false until readRemote or a resume puts a manifest here.
    _remoteManifest = new (std::nothrow) Manifest();
    // All three or none: after a failure the pointers are null and _inited is false, which is why
    // the public methods test _inited before they touch _localManifest.
    if (!_localManifest || !_tempManifest || !_remoteManifest) {
        _inited = false;
        for (Manifest** manifest : {&_localManifest, &_tempManifest, &_remoteManifest}) {
            if (*manifest) {
                (*manifest)->release();
                *manifest = nullptr;
            }
        }
    }
}

void AssetsManagerEx::loadLocalManifest(const std::string& manifestUrl)
{
    log("loadLocalManifest begin %ld", nowInSeconds());
    // Resolved through the search paths: a copy stored by an earlier update
    // stands in front of the bundle's.
    _localManifest->readManifestFile(manifestUrl);
    if (_localManifest->isLoaded()) {
        _localManifest->applySearchPaths();
    } else {
        // Sent while the constructor is still running. checkUpdate, preDownloadManifest and update
        // send it again when called, so a listener added later still learns of it.
        sendUpdateEvent(Code::LOCAL_MANIFEST_MISSING);
    }
    log("loadLocalManifest end %ld", nowInSeconds());
}

// Keeps the base folder and the version apart, so that fetchManifest can join them again.
// "files/game/1.2/" with version "1.2" loses its last slash, then the version, and leaves
// "files/game/". With an empty version the URL just gets its closing slash.
void AssetsManagerEx::setPackageUrl(const std::string& url, const std::string& version)
{
    _version = version;
    _packageUrl = url;
    if (!_version.empty()) {
        // Without this, removing "1.2" from "files/game/1.2/" would leave two slashes at the end.
        if (!_packageUrl.empty() && _packageUrl.back() == '/') {
            _packageUrl.pop_back();
        }
        // The version is the URL's last folder; a host or folder name that
        // merely contains the same text further left stays as it is.
        size_t found = _packageUrl.rfind(_version);
        if (found != std::string::npos) {
            _packageUrl.erase(found, _version.size());
        }
    }
    if (_packageUrl.empty() || _packageUrl.back() != '/') {
        _packageUrl += '/';
    }
}

// The event takes _percent, _percentByFile and _totalToDownload as they are now, so set them
// before the call. It lives on the stack, so listeners must not keep its address. They may call
// back into the manager; recheck _state after this if more work follows.
void AssetsManagerEx::sendUpdateEvent(Code code, const std::string& assetId, const std::string& message,
                                      int32_t curleCode, int32_t curlmCode)
{
    EventAssetsManagerEx event(_eventName, this, code, _percent, static_cast<double>(_totalToDownload), _percentByFile,
                               assetId, message, curleCode, curlmCode);
    _eventDispatcher->dispatchEvent(&event);
}

// A refused URL is passed to handleTaskError within this call, just like a failed download.
// Callers must therefore set _state first and do nothing afterwards that relies on it.
void AssetsManagerEx::startDownload(const std::string& url, const std::string& storagePath, const std::string& name,
                                    int64_t maxBytes)
{
    // An empty URL is the downloader's to refuse, in its own words.
    if (!url.empty() && !isHttpsUrl(url)) {
        network::DownloadTask refused;
        // handleTaskError picks its branch by this name, so the refused task must carry it.
        refused.identifier = name;
        refused.requestURL = url;
        refused.storagePath = storagePath;
        std::string message = "Refused to download " + url + ": only https URLs are fetched";
        log("AssetsManagerEx: %s", message.c_str());
        handleTaskError(refused, network::DownloadTask::ERROR_INVALID_ARGUMENTS, 0, message);
        return;
    }
    // The downloader may be replaced by a report that arrives at once.
    std::shared_ptr<network::Downloader> downloader = _downloader;
    downloader->createFileTask(url, storagePath, name, maxBytes);
}

bool AssetsManagerEx::isManifestTask(const std::string& name) const
{
    return name == kVersionId || name == kManifestId || name == kZipManifestId;
}

void AssetsManagerEx::checkUpdate()
{
    if (!_inited || !_localManifest->isLoaded()) {
        sendUpdateEvent(Code::LOCAL_MANIFEST_MISSING);
        return;
    }
    switch (_state) {
    case State::IDLE:
    case State::VERSION_DUE:
        fetchVersionFile();
        break;
    // The outcome is already known, so it is reported again without a new fetch.
    case State::NEEDS_UPDATE:
    case State::FAILED:
        sendUpdateEvent(Code::UPDATE_AVAILABLE);
        break;
    case State::CURRENT:
        sendUpdateEvent(Code::ALREADY_CURRENT);
        break;
    default:
        break;
    }
}

void AssetsManagerEx::fetchVersionFile()
{
    if (_state != State::IDLE && _state != State::VERSION_DUE) {
        return;
    }
    std::string url = _packageUrl + withoutLeadingSlash(_localManifest->getVersionFileUrl());
    // Empty just when there is neither a base URL nor a version file; the manifest itself then has
    // to show the version.
    if (url.empty()) {
        _state = State::MANIFEST_DUE;
        fetchManifest(true);
        return;
    }
    // Set before the download starts, since a refusal moves the state on inside startDownload and
    // a later assignment would undo that.
    _state = State::FETCHING_VERSION;
    startDownload(url, _cacheVersionPath, kVersionId);
}

bool AssetsManagerEx::readRemote(const std::string& path, bool versionOnly)
{
    // A manifest object keeps what it read before when its file is empty;
    // an answer with no content must read as nothing, not as the last file.
    if (_remoteManifest && _remoteManifest != _tempManifest) {
        // If _tempManifest names the same object it still holds the reference, so the pointer is
        // replaced without a release.
        _remoteManifest->release();
    }
    _remoteManifest = new (std::nothrow) Manifest();
    if (!_remoteManifest) {
        return false;
    }
    // After a version-only read the object knows its version but isLoaded is not what was asked
    // for; update tests isLoaded before it starts a pass.
    if (versionOnly) {
        _remoteManifest->readVersionFile(path);
        return _remoteManifest->isVersionLoaded();
    }
    _remoteManifest->readManifestFile(path);
    return _remoteManifest->isLoaded();
}

void AssetsManagerEx::readFetchedVersion()
{
    if (_state != State::VERSION_FETCHED) {
        return;
    }
    // An unreadable version file is not reported as an error: the full manifest also holds the
    // version and is fetched instead.
    if (!readRemote(_cacheVersionPath, true)) {
        _state = State::MANIFEST_DUE;
        fetchManifest(true);
    } else if (_localManifest->sameVersionAs(_remoteManifest)) {
        _state = State::CURRENT;
        sendUpdateEvent(Code::ALREADY_CURRENT);
    } else {
        _state = State::NEEDS_UPDATE;
        sendUpdateEvent(Code::UPDATE_AVAILABLE);
        // A listener may have called update during the event. That sets _waitToUpdate but also
        // moves _state on by starting the manifest fetch, so the state test prevents a second one.
        if (_waitToUpdate && _state == State::NEEDS_UPDATE) {
            _state = State::MANIFEST_DUE;
            fetchManifest(true);
        }
    }
}

void AssetsManagerEx::fetchManifest(bool zipped)
{
    if (_state != State::MANIFEST_DUE) {
        return;
    }
    std::string path = _localManifest->getManifestFileUrl();
    if (zipped && !_localManifest->getZipManifestFileUrl().empty()) {
        path = _localManifest->getZipManifestFileUrl();
    }
    // With no manifest path there is nothing to ask for, and the run goes back to its start.
    if (path.empty()) {
        sendUpdateEvent(Code::MANIFEST_DOWNLOAD_FAILED);
        _state = State::IDLE;
        return;
    }
    // The version folder, if any, goes between base and path: "files/game/", "1.2" and
    // "/project.manifest" give "files/game/1.2/project.manifest". The version file is fetched from
    // the base itself, without that folder.
    std::string url = _packageUrl + (_version.empty() ? "" : _version + "/") + withoutLeadingSlash(path);
    if (zipped && _fileUtils->isFileExist(_zipManifestPath)) {
        _fileUtils->removeFile(_zipManifestPath);
    }
    _state = State::FETCHING_MANIFEST;
    startDownload(url, zipped ? _zipManifestPath : _tempManifestPath, zipped ? kZipManifestId : kManifestId);
}

void AssetsManagerEx::parseManifest()
{
    log("parseManifest begin %ld", nowInSeconds());
    if (_state == State::MANIFEST_FETCHED) {
        // A manifest that cannot be read sends the run back to IDLE, so a later call starts
        // afresh.
        if (!readRemote(_tempManifestPath, false)) {
            sendUpdateEvent(Code::MANIFEST_PARSE_FAILED);
            _state = State::IDLE;
        } else if (_localManifest->sameVersionAs(_remoteManifest)) {
            _state = State::CURRENT;
            sendUpdateEvent(Code::ALREADY_CURRENT);
        } else {
            _state = State::NEEDS_UPDATE;
            // The flag is read when the manifest has arrived, so an update call made during the
            // fetch still counts.
            if (_waitToUpdate) {
                beginPass();
            } else {
                sendUpdateEvent(Code::UPDATE_AVAILABLE);
            }
        }
    }
    log("parseManifest end %ld", nowInSeconds());
}

// Gets the manifest without starting the update: the run ends with UPDATE_AVAILABLE, and a later
// update call finds the loaded manifest and goes straight to beginPass.
void AssetsManagerEx::preDownloadManifest()
{
    if (!_inited || !_localManifest->isLoaded()) {
        sendUpdateEvent(Code::LOCAL_MANIFEST_MISSING);
        return;
    }
    // Cleared in any state, so a fetch already running also stops at the report.
    _waitToUpdate = false;
    if (_state != State::IDLE) {
        return;
    }
    // A stored manifest of the wanted version saves the download; parseManifest reads it from the
    // same path a fetch would have written.
    if (_tempManifest && _tempManifest->isLoaded() && _tempManifest->getVersion() == _version) {
        _state = State::MANIFEST_FETCHED;
        parseManifest();
    } else {
        if (_fileUtils->isFileExist(_tempManifestPath)) {
            _fileUtils->removeFile(_tempManifestPath);
        }
        _state = State::MANIFEST_DUE;
        fetchManifest(true);
    }
}

void AssetsManagerEx::update()
{
    if (!_inited || !_localManifest->isLoaded()) {
        sendUpdateEvent(Code::LOCAL_MANIFEST_MISSING);
        return;
    }
    // Set ahead of the switch so that a fetch already running picks it up in readFetchedVersion or
    // parseManifest.
    _waitToUpdate = true;
    switch (_state) {
    case State::IDLE:
        if (_tempManifest && _tempManifest->isLoaded() && _tempManifest->getVersion() == _version) {
            // An earlier attempt at this version was cut short: go on from
            // the files it verified.
            _state = State::NEEDS_UPDATE;
            if (_remoteManifest && _remoteManifest != _tempManifest) {
                _remoteManifest->release();
            }
            // The reference moves over with the pointer, so there is no retain, and _tempManifest
            // must become null. Later code has to expect it to be null.
            _remoteManifest = _tempManifest;
            _tempManifest = nullptr;
            beginPass();
        } else {
            if (_fileUtils->isFileExist(_tempManifestPath)) {
                _fileUtils->removeFile(_tempManifestPath);
            }
            _state = State::MANIFEST_DUE;
            fetchManifest(true);
        }
        break;
    // Reached after the manifest download has failed for good: calling update again is the retry.
    case State::MANIFEST_DUE:
        fetchManifest(true);
        break;
    case State::MANIFEST_FETCHED:
        parseManifest();
        break;
    case State::NEEDS_UPDATE:
    case State::FAILED:
        // After a version-file check _remoteManifest may hold just the version, which is not
        // enough for a pass, so the full manifest is fetched first.
        if (_remoteManifest && _remoteManifest->isLoaded()) {
            beginPass();
        } else {
            _state = State::MANIFEST_DUE;
            fetchManifest(true);
        }
        break;
    case State::DOWNLOADING:
    case State::UNPACKING:
    case State::CURRENT:
        // A pass is already running or the version is current, so no fetch is left that should act
        // on the flag.
        _waitToUpdate = false;
        break;
    default:
        // A fetch is running; it goes on into the update.
        break;
    }
}

void AssetsManagerEx::handleTaskProgress(double totalBytesExpected, double totalBytesReceived, const std::string& url,
                                         const std::string& name)
{
    (void)url;
    // Asset files go to fileProgress; the code below writes _percent directly, which suits a
    // manifest, as it is a single download.
    if (_downloading.count(name) != 0) {
        fileProgress(totalBytesReceived, name);
        return;
    }
    // Names that are neither in _downloading nor one of the manifest names are ignored.
    if (!isManifestTask(name)) {
        return;
    }
    // A server that does not say how much it sends gives no percent.
    _percent = totalBytesExpected > 0 ? static_cast<float>(totalBytesReceived * 100 / totalBytesExpected) : 0.0f;
    sendUpdateEvent(Code::PROGRESS, name);
}

void AssetsManagerEx::handleTaskSuccess(const std::string& url, const std::string& storagePath, const std::string& name)
{
    (void)url;
    if (_downloading.count(name) != 0) {
        fileSuccess(storagePath, name);
        return;
    }
    // The state is set first because readFetchedVersion returns at once in any other.
    if (name == kVersionId) {
        _state = State::VERSION_FETCHED;
        readFetchedVersion();
        return;
    }
    if (name == kZipManifestId) {
        // The archive must bring the manifest itself: one left from another
        // attempt does not count.
        if (_fileUtils->isFileExist(_tempManifestPath)) {
            _fileUtils->removeFile(_tempManifestPath);
        }
        // The archive counts only if unpacking it puts project.manifest.temp into the storage
        // folder. Otherwise the plain manifest is fetched, without an error event.
        if (!unzipArchive(_zipManifestPath) || !_fileUtils->isFileExist(_tempManifestPath)) {
            if (_fileUtils->isFileExist(_zipManifestPath)) {
                _fileUtils->removeFile(_zipManifestPath);
            }
            _state = State::MANIFEST_DUE;
            fetchManifest(false);
            return;
        }
    } else if (name != kManifestId) {
        return;
    }
    // A manifest has arrived, so the next failure gets its retry again.
    _manifestRetries = 0;
    // Set by hand, since a server that names no size has kept the percentage at 0 until now.
    _percent = 100;
    sendUpdateEvent(Code::PROGRESS, name);
    _state = State::MANIFEST_FETCHED;
    parseManifest();
}

void AssetsManagerEx::handleTaskError(const network::DownloadTask& task, int errorCode, int errorCodeInternal,
                                      const std::string& message)
{
    const std::string& name = task.identifier;
    if (_downloading.count(name) != 0) {
        fileError(errorCode, errorCodeInternal, message, name);
        return;
    }
    // A missing version file is no failure of the run; the manifest answers the same question.
    // Likewise a failed zip falls back to the plain manifest.
    if (name == kVersionId) {
        _state = State::MANIFEST_DUE;
        fetchManifest(true);
    } else if (name == kZipManifestId) {
        _state = State::MANIFEST_DUE;
        fetchManifest(false);
    } else if (name == kManifestId) {
        // The first failure sees 0 and tries again; the second sees 1, resets the count and
        // reports. A base URL that is not https therefore gets the zip refused once and the plain
        // manifest twice before MANIFEST_DOWNLOAD_FAILED, all within one call.
        if (_manifestRetries++ <= 0) {
            _state = State::MANIFEST_DUE;
            fetchManifest(false);
        } else {
            _manifestRetries = 0;
            // Left here, not at IDLE, so that update asks for the manifest again; checkUpdate does
            // nothing in this state.
            _state = State::MANIFEST_DUE;
            sendUpdateEvent(Code::MANIFEST_DOWNLOAD_FAILED, name, message, errorCode, errorCodeInternal);
        }
    }
}

} // namespace fw::extension
