// The simple hot-update manager: one zip package per package URL. A run
// fetches a short version text; when it differs from the version recorded
// in user defaults, the package is downloaded into the storage folder,
// unpacked there on a worker thread, and the folder is put in front of the
// search paths so its files shadow the bundle's. The outcome goes to a
// delegate. A node only so that scripts can hold it; it draws nothing.
//
// Both URLs must be https (the package holds scripts; the downloader always
// verifies the server); any other URL ends the run with NETWORK_ERROR.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "2d/Node.h"

namespace fw::network {
class DownloadTask;
class Downloader;
} // namespace fw::network

namespace fw::extension {

class AssetsManagerDelegateProtocol;

class AssetsManager : public Node {
public:
    enum class ErrorCode : int {
        FILE_ERROR = 0,         // the downloader could not write its file
        NETWORK_ERROR = 1,      // any other download failure
        ALREADY_UP_TO_DATE = 2, // the version text equals the recorded one
        UNZIP_FAILED = 3,
    };

    using ErrorCallback = std::function<void(int errorCode)>;
    using ProgressCallback = std::function<void(int percent)>;
    using SuccessCallback = std::function<void()>;

    // Where the package is kept between its download and its unpack.
    static constexpr const char* kTemporaryPackage = "fw-update-temp-package.zip";
    static constexpr const char* kVersionKeyPrefix = "current-version-code";
    static constexpr const char* kDownloadedVersionKeyPrefix = "downloaded-version-code";

    // Autoreleased, with a delegate calling the callbacks (an empty one is
    // skipped) that the manager owns. Null strings are taken as empty.
    static AssetsManager* create(const char* packageUrl, const char* versionFileUrl, const char* storagePath,
                                 ErrorCallback errorCallback, ProgressCallback progressCallback,
                                 SuccessCallback successCallback);
    // Not autoreleased. The texts are stored as given: every file name is the
    // storage path directly followed by a name, so it should end in "/"
    // (setStoragePath adds it).
    explicit AssetsManager(const char* packageUrl = nullptr, const char* versionFileUrl = nullptr,
                           const char* storagePath = nullptr);
    ~AssetsManager() override;

    // Starts a run; false, doing nothing, without a version-file URL or while
    // a run is under way.
    virtual bool checkUpdate();
    // Does nothing: checkUpdate drives the whole run.
    using Node::update;
    virtual void update();

    const char* getPackageUrl() const { return _packageUrl.c_str(); }
    void setPackageUrl(const char* packageUrl);
    const char* getVersionFileUrl() const { return _versionFileUrl.c_str(); }
    void setVersionFileUrl(const char* versionFileUrl);
    const char* getStoragePath() const { return _storagePath.c_str(); }
    void setStoragePath(const char* storagePath);

    // The version installed from the package URL; "" before the first.
    std::string getVersion();
    // Forgets it (written with the next flush of user defaults), so the next
    // run downloads again.
    void deleteVersion();

    // Not owned. A delegate the manager made in create stays its own until
    // the manager ends, whatever is set here.
    void setDelegate(AssetsManagerDelegateProtocol* delegate);
    AssetsManagerDelegateProtocol* getDelegate() const { return _delegate; }

    // Kept for callers; no download uses it.
    void setConnectionTimeout(uint32_t timeout) { _connectionTimeout = timeout; }
    uint32_t getConnectionTimeout() const { return _connectionTimeout; }

    // The user-default key of a package URL: the prefix followed by the
    // URL's 64-bit hash as a signed decimal number. The hash is XXH64 with
    // seed 0, fixed so that keys stay the same across builds and runs.
    static std::string makeVersionKey(const char* prefix, const std::string& packageUrl);

private:
    void installDownloadHandlers();
    void onVersionFile(std::vector<unsigned char>& data);
    void onDownloadError(int errorCode);
    void onDownloadProgress(const network::DownloadTask& task, int64_t totalReceived, int64_t totalExpected);
    void onUnpacked(bool unpacked, const std::string& storagePath);
    // Fetches an https URL; anything else ends the run as a download error.
    bool refuseUnlessHttps(const std::string& url);
    void downloadAndUncompress();
    void applySearchPath();
    void notifyError(ErrorCode code);

    std::string _storagePath;
    std::string _version;
    std::string _packageUrl;
    std::string _versionFileUrl;
    std::string _downloadedVersion;
    std::unique_ptr<network::Downloader> _downloader;
    uint32_t _connectionTimeout = 0;
    AssetsManagerDelegateProtocol* _delegate = nullptr;
    // The delegate create made; deleted with the manager, exactly once.
    std::unique_ptr<AssetsManagerDelegateProtocol> _ownedDelegate;
    // From checkUpdate until the run's outcome is known on the main thread.
    std::atomic<bool> _downloading{false};
};

// The outcome of a run of an AssetsManager, on the main thread.
class AssetsManagerDelegateProtocol {
public:
    virtual ~AssetsManagerDelegateProtocol() = default;
    virtual void onError(AssetsManager::ErrorCode errorCode) {}
    virtual void onProgress(int percent) {}
    virtual void onSuccess() {}
};

} // namespace fw::extension
