// The start-up's network work and its stored results. It fetches the
// publisher's remote configuration with a signed GET and keeps its "data"
// in the user defaults; it downloads the resource package the configuration
// names, checks its size and MD5 and unpacks it into Documents/Corvanel,
// where the downloaded CorvanelResources.bundle then takes the place of the
// shipped one. It reports to its delegate (the start screen) on the main
// loop. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Core/CVValue.h"
#include "Network/BQAnswerLimits.h"
#include "plat/URLSession.h"

namespace cv {

class BQStartHandleDelegate {
public:
    virtual ~BQStartHandleDelegate() = default;
    virtual void getconfigSuccess() = 0;
    virtual void getconfigFault() = 0;
    virtual void totalBytesWrittenExpected(int64_t written, int64_t expected) = 0;
    virtual void updateSuccess() = 0;
    virtual void updatefault() = 0;
};

class BQStartHandle : public plat::URLSessionDelegate, public std::enable_shared_from_this<BQStartHandle> {
public:
    // The user-defaults key of the remote configuration.
    static const char* const kConfigInfoKey; // "Ostrel_configInfo"

    static std::shared_ptr<BQStartHandle> create();

    // Not owned.
    void setDelegate(std::weak_ptr<BQStartHandleDelegate> delegate) { _delegate = std::move(delegate); }

    // The signed configuration fetch; nothing while one runs.
    void getConfigInfo();
    // The most bytes and seconds the configuration's answer may take
    // (BQAnswerLimits unless set).
    void setConfigLimits(int64_t maximumBytes, double deadlineSeconds)
    {
        _configBytes = maximumBytes;
        _configSeconds = deadlineSeconds;
    }
    bool loading() const { return _loading; }
    // The configuration's address with its query, signed now; nothing when
    // there is no https configuration address.
    static Text configRequestURL();

    // Downloads the stored configuration's package (sdkUpdateUrl, https
    // only); a refused address reports the failure at once.
    void update();
    // Whether the free space is more than three times the package's size.
    static bool checkDeviceFreeSpace();

    // Documents/Corvanel, made when missing.
    static std::string corvanelFolderPath();
    static std::string resourceFolderPath() { return corvanelFolderPath(); }
    // Documents/Corvanel/CorvanelResources.bundle (not made).
    static std::string downloadedBundlePath();
    // The folder and the address's last path component; empty when the
    // address names no file.
    static std::string compressedPackagePath(const std::string& packageURL);
    static void deletePackage(const std::string& path);
    // Unpacks the zip archive into the folder, replacing files of the same
    // name. The archive is refused whole, before anything is written, when
    // an entry is absolute, climbs with "..", or is a link; it is unpacked
    // into a staging folder first and moved in only when every entry came
    // out. False, with the reason, when it is missing, refused or broken.
    static bool unpack(const std::string& archive, const std::string& folder, std::string* error = nullptr);

    // Checks the downloaded file at location against the stored
    // configuration's size and MD5, keeps it as the package packageURL names
    // and unpacks it; answers success. The downloaded file is removed when
    // its size or MD5 is not the announced one, the kept package always.
    static bool installPackage(const std::string& location, const std::string& packageURL);

    // Cancels the fetch and the download; nothing more is reported.
    void closehandle();

    // Keeps the configuration reply's "data" dictionary when the reply's
    // "code" reads as the integer 1000 (a number or a text); anything else
    // stores nothing. Answers whether it stored.
    static bool storeConfigReply(const Value& reply);
    // The stored configuration, an empty dictionary without one.
    static Value configInfo();

    // The URL session's calls.
    void didReceiveResponse(plat::URLSessionTask& task, const plat::HTTPURLResponse& response) override;
    void didReceiveData(plat::URLSessionTask& task, const std::string& bytes) override;
    void didWriteData(plat::URLSessionTask& task, int64_t bytesWritten, int64_t totalBytesWritten,
                      int64_t totalBytesExpectedToWrite) override;
    void didFinishDownloadingToURL(plat::URLSessionTask& task, const std::string& location) override;
    void didCompleteWithError(plat::URLSessionTask& task, const plat::Error* error) override;

    BQStartHandle() = default;

private:
    void configFetched(const plat::Error* error);
    template <class Report>
    void report(Report report);

    std::weak_ptr<BQStartHandleDelegate> _delegate;
    bool _loading = false;
    bool _closed = false;
    std::shared_ptr<plat::URLSession> _session;
    std::shared_ptr<plat::URLSessionTask> _dataTask;
    std::shared_ptr<plat::URLSessionTask> _downloadTask;
    long _status = 0;
    std::string _body;
    std::string _sdkUpdateStr;
    bool _downloadReported = false;
    int64_t _configBytes = BQAnswerLimits::kConfigBytes;
    double _configSeconds = BQAnswerLimits::kConfigSeconds;
};

} // namespace cv
