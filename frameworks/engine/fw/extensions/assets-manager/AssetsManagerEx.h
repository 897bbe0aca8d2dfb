// Brings the game's files up to the version a server offers: compares the
// installed project manifest with the server's, downloads the new and
// changed files into a storage folder under temporary names, checks each
// one's size and MD5, moves them into place, unpacks the ones marked as
// archives in the background and puts the storage folder's search paths in
// front of the engine's. An interrupted update resumes without fetching the
// files it already verified. Everything it does is reported as an
// EventAssetsManagerEx under its own event name. Main thread only.
//
// Only https URLs are fetched, and servers are always verified: the files
// include scripts, and their digests come from the same server.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/Ref.h"
#include "extensions/assets-manager/EventAssetsManagerEx.h"

namespace fw {
class EventDispatcher;
class FileUtils;
} // namespace fw

namespace fw::network {
class DownloadTask;
class Downloader;
} // namespace fw::network

namespace fw::extension {

class Manifest;

// One file of a download pass.
struct UpdateUnit {
    int64_t size = 0; // as the manifest gives it
    std::string srcUrl;
    std::string md5;
    std::string tempPath;    // where it downloads to: storagePath + ".t"
    std::string storagePath; // where it goes when the update succeeds
    std::string name;        // the asset's name, also its download's identifier
};

class AssetsManagerEx : public Ref {
public:
    enum class State : int {
        IDLE = 0,
        VERSION_DUE = 1, // never entered; checkUpdate treats it as IDLE
        FETCHING_VERSION = 2,
        VERSION_FETCHED = 3,
        MANIFEST_DUE = 4,
        FETCHING_MANIFEST = 5,
        MANIFEST_FETCHED = 6,
        NEEDS_UPDATE = 7,
        DOWNLOADING = 8,
        UNPACKING = 9,
        CURRENT = 10,
        FAILED = 11,
    };

    static constexpr uint32_t kDefaultConcurrency = 8;
    // How many tasks the manager's downloaders run at once (the downloader's
    // default).
    static constexpr uint32_t kDownloaderTasks = 6;

    // Autoreleased. A local manifest that cannot be read is reported
    // (LOCAL_MANIFEST_MISSING) before this returns. A relative storage path
    // lies below the writable folder.
    static AssetsManagerEx* create(const std::string& manifestUrl, const std::string& storagePath,
                                   uint32_t concurrency = kDefaultConcurrency);
    AssetsManagerEx(const std::string& manifestUrl, const std::string& storagePath,
                    uint32_t concurrency = kDefaultConcurrency);
    ~AssetsManagerEx() override;

    // The server prefix every URL starts with, and the version folder that
    // manifest and file URLs get. A URL whose last folder is the version
    // gives the parent folder as the prefix.
    void setPackageUrl(const std::string& url, const std::string& version = "");
    // Looks for a new version through the version file.
    void checkUpdate();
    // Fetches and reads the project manifest without updating, so that
    // getDownloadSize can answer.
    void preDownloadManifest();
    // Runs the update from wherever it stands.
    void update();
    // Fetches the files that failed in the last pass again, through a new
    // downloader with this time-out; the pass's totals go on. Nothing
    // happens unless the last pass ended with failed files.
    void downloadFailedAssets(unsigned timeoutInSeconds = 30);
    // Bytes an update would still download; 0 before the server's project
    // manifest was read.
    uint64_t getDownloadSize() const;

    State getState() const { return _state; }
    const std::string& getStoragePath() const { return _storagePath; }
    const std::string& getEventName() const { return _eventName; }
    // Not retained for the caller. The remote one is null after an update.
    const Manifest* getLocalManifest() const { return _localManifest; }
    const Manifest* getRemoteManifest() const { return _remoteManifest; }

protected:
    // The downloader's reports. Names "@version", "@manifest" and
    // "@manifest.zip" are the manifest stage's downloads; any other name is
    // a file of the pass.
    virtual void handleTaskError(const network::DownloadTask& task, int errorCode, int errorCodeInternal,
                                 const std::string& message);
    // Keeps a unit for a later retry and takes it out of the pass.
    virtual void recordFailedUnit(const UpdateUnit& unit);
    virtual void handleTaskProgress(double totalBytesExpected, double totalBytesReceived, const std::string& url,
                                    const std::string& name);
    virtual void handleTaskSuccess(const std::string& url, const std::string& storagePath, const std::string& name);

private:
    using Code = EventAssetsManagerEx::EventCode;

    // The clock the stages' log lines carry, in whole seconds.
    static long nowInSeconds();

    // The manifest stage.
    void openManifests(const std::string& manifestUrl);
    void loadLocalManifest(const std::string& manifestUrl);
    void installDownloadHandlers();
    void fetchVersionFile();
    void readFetchedVersion();
    void fetchManifest(bool zipped);
    void parseManifest();
    // A fresh remote manifest read from a downloaded file; false when it
    // could not be read (a missing or empty file reads as nothing).
    bool readRemote(const std::string& path, bool versionOnly);
    // Fetches an https URL into the storage path; anything else, and the
    // downloader's own refusals, report at once.
    // maxBytes: the most the file may hold (-1: no bound).
    void startDownload(const std::string& url, const std::string& storagePath, const std::string& name,
                       int64_t maxBytes = -1);
    void sendUpdateEvent(Code code, const std::string& assetId = "", const std::string& message = "",
                         int32_t curleCode = 0, int32_t curlmCode = 0);
    bool isManifestTask(const std::string& name) const;

    // The download pass.
    bool beginPass();
    void startUnits();
    // Starts pending units while fewer than the limit download.
    void startPending();
    // After a file's report: the next unit, or the end of the pass.
    void continuePass();
    void fileProgress(double totalBytesReceived, const std::string& name);
    void fileSuccess(const std::string& storagePath, const std::string& name);
    void fileError(int errorCode, int errorCodeInternal, const std::string& message, const std::string& name);
    void finishPass();
    void updateSucceed();
    void unzipPending();
    // Stores the manifest being installed as the temporary manifest with the
    // named archives marked as not downloaded, so that a run which stops
    // before they are unpacked fetches and unpacks them again.
    void saveWithArchivesPending(Manifest* manifest, const std::vector<std::string>& names);
    bool canRetry() const;
    void retryUnits(const std::unordered_map<std::string, UpdateUnit>& units);
    size_t downloadLimit() const;
    // Takes name off the files being downloaded; when it is a unit of the
    // pass, copies the unit into *unit and answers true.
    bool endDownload(const std::string& name, UpdateUnit* unit);

    std::string _eventName;
    EventDispatcher* _eventDispatcher = nullptr;
    FileUtils* _fileUtils = nullptr;
    State _state = State::IDLE;
    std::shared_ptr<network::Downloader> _downloader;

    std::string _storagePath; // S, ending with "/"
    std::string _cacheVersionPath;
    std::string _cacheManifestPath;
    std::string _tempManifestPath;
    std::string _zipManifestPath;
    std::string _manifestUrl;
    std::string _packageUrl; // P, ending with "/" once set
    std::string _version;    // V

    Manifest* _localManifest = nullptr;
    // During a pass the same object as the remote manifest; after a
    // successful one the same as the local manifest.
    Manifest* _tempManifest = nullptr;
    Manifest* _remoteManifest = nullptr;

    bool _waitToUpdate = false;
    bool _inited = false;
    uint32_t _concurrency = kDefaultConcurrency;
    int _manifestRetries = 0;

    // Everything below belongs to the pass. The maps are only changed on the
    // main thread, under the lock, which is never held across an event or a
    // download's start: either may come back into the manager.
    std::mutex _unitsMutex;
    std::unordered_map<std::string, UpdateUnit> _units; // not yet verified
    std::deque<std::string> _pendingUnits;              // not yet started
    std::unordered_map<std::string, UpdateUnit> _failedUnits;
    std::unordered_set<std::string> _downloading; // started, not yet reported
    std::unordered_map<std::string, double> _downloadedSize;
    double _downloadedSum = 0; // of _downloadedSize
    bool _startingUnits = false;

    std::vector<std::string> _renameList;   // storage paths of the pass's files
    std::vector<std::string> _archives;     // downloaded files to unpack
    std::vector<std::string> _archiveNames; // their assets' names, in the same order
    float _percent = 0;
    float _percentByFile = 0;
    uint64_t _totalToDownload = 0;
    int _totalUnits = 0;
    int _unitsWaiting = 0;
};

} // namespace fw::extension
