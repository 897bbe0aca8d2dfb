/*
 * Fetches the remote configuration, stores its data in the user defaults, and installs the
 * resource package that this configuration names. The calls run in that order: the download, the
 * free-space check and the installation all read the stored configuration again and are handed
 * nothing by the fetch. One object serves as delegate of both URL tasks and tells them apart by
 * comparing task pointers, so a call from a replaced task is ignored. A downloaded file passes a
 * size check, a copy, an MD5 check and a staged unpacking. Outcomes go through one reporting
 * function, which a close silences.
 */
#include "Start/BQStartHandle.h"

#include <sys/stat.h>
#include <unzip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Core/BQDebugLog.h"
#include "Core/BQRedaction.h"
#include "Core/CVBuildSettings.h"
#include "Core/CVJson.h"
#include "Foundation/BQDeviceInfo.h"
#include "Foundation/BQHostSets.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQParameters.h"
#include "Foundation/BQPublicFunction.h"
#include "Network/BQURLSession.h"
#include "plat/DefaultsStore.h"
#include "plat/DeviceDirectories.h"
#include "plat/Log.h"
#include "plat/MainLoop.h"
#include "plat/URLError.h"

namespace fs = std::filesystem;

namespace cv {

const char* const BQStartHandle::kConfigInfoKey = "Ostrel_configInfo";

namespace {

// An entry name that stays inside the folder it is unpacked into: relative,
// no ".." step, no drive, no empty name.
bool safeEntryName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\') {
        return false;
    }
    // Both kinds of slash split the name, and whole parts are compared: "a/../b" gives "a", "..",
    // "b" and is refused, while "a..b/c" passes.
    size_t start = 0;
    bool first = true;
    // The bound includes the size itself so that a trailing slash ends cleanly: for "dir/" the
    // second round starts at 4, reads an empty part and moves start to 5, which ends the loop.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) {
            end = name.size();
        }
        const std::string part = name.substr(start, end - start);
        if (part == "..") {
            return false;
        }
        // Only the first part can be a drive, so "C:/x" is refused while "x/C:" is not.
        if (first && part.size() >= 2 && part.back() == ':') {
            return false;
        }
        first = false;
        start = end + 1;
    }
    return true;
}

// The high bits are read as a file mode only for entries made on a Unix host, since other hosts
// need not store one there. A link with mode 0120777 masks to 0120000, which is S_IFLNK; a plain
// file with 0100644 masks to 0100000 and passes.
bool isLinkEntry(const unz_file_info64& info)
{
    const unsigned long madeOn = info.version >> 8; // 3: a Unix host, whose mode sits in the high bits
    const unsigned long mode = info.external_fa >> 16;
    return madeOn == 3 && (mode & S_IFMT) == S_IFLNK;
}

// The result is false in every case, so a caller can set the reason and its own result in one
// expression, as in "condition || fail(...)". A null error pointer just drops the reason.
bool fail(std::string* error, const std::string& reason)
{
    if (error) {
        *error = reason;
    }
    return false;
}

// Owns the open zip handle, so each early return in unpack closes it. Copying is deleted because
// two owners would close the same handle twice. The handle is null when the archive could not be
// opened, and unpack tests that before using it.
struct Archive {
    explicit Archive(const std::string& path) : handle(unzOpen64(path.c_str())) {}
    ~Archive()
    {
        if (handle) {
            unzClose(handle);
        }
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    unzFile handle;
};

// Answers the entry's name and also fills info, which the link check and the extraction then use
// for the same entry. A failed read gives an empty name, which safeEntryName refuses.
std::string currentName(unzFile zip, unz_file_info64& info)
{
    // The first call asks for the entry's numbers only, to learn the name's length; the second
    // fills a buffer of that size. The extra byte leaves room for the terminator and is cut off
    // again by the resize.
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        return std::string();
    }
    // The name's length is a 16-bit field of the entry.
    std::string name(info.size_filename + 1, '\0');
    if (unzGetCurrentFileInfo64(zip, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0) !=
        UNZ_OK) {
        return std::string();
    }
    name.resize(info.size_filename);
    return name;
}

// Writes the current entry to the path, no more bytes than it declares.
bool extractCurrent(unzFile zip, const unz_file_info64& info, const fs::path& target, std::string* error)
{
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        return fail(error, "an entry cannot be opened");
    }
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    std::vector<char> buffer(64 * 1024);
    uint64_t written = 0;
    bool ok = static_cast<bool>(out);
    while (ok) {
        // The reader answers the bytes it produced, 0 at the end of the entry and a negative
        // number on an error, so the sign has to be tested before the count is added.
        const int got = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (got < 0) {
            ok = fail(error, "an entry is damaged");
            break;
        }
        if (got == 0) {
            break;
        }
        written += static_cast<uint64_t>(got);
        // Tested before the write, so surplus bytes never reach the disk. An entry that declares
        // 100000 bytes comes in as 65536 and then 34464, which just fits; one byte more would
        // refuse it.
        if (written > info.uncompressed_size) {
            ok = fail(error, "an entry holds more than it declares");
            break;
        }
        out.write(buffer.data(), got);
        ok = static_cast<bool>(out) || fail(error, "an entry cannot be written");
    }
    // The CRC comparison happens on closing, after the whole entry has been read, so the result of
    // the close matters even when each read went well. The entry is closed on the failing paths
    // too, but then the earlier reason is kept.
    if (unzCloseCurrentFile(zip) != UNZ_OK && ok) {
        ok = fail(error, "an entry fails its check");
    }
    return ok;
}

// Moves every file of the staging tree to the same place under the folder,
// replacing what is there.
bool moveIn(const fs::path& staging, const fs::path& folder, std::string* error)
{
    std::error_code ec;
    // A folder is visited before what it contains, so the target folder exists by the time its
    // files are renamed into it. An error while walking also ends the loop and is picked up from
    // ec at the end. Files moved before a failure stay where they were put.
    for (auto it = fs::recursive_directory_iterator(staging, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path relative = fs::relative(it->path(), staging, ec);
        if (ec) {
            break;
        }
        const fs::path target = folder / relative;
        if (it->is_directory()) {
            // symlink_status looks at the link itself and not at what it points to. A link
            // standing where a folder belongs is therefore removed and not followed out of the
            // folder.
            if (fs::exists(fs::symlink_status(target)) && !fs::is_directory(fs::symlink_status(target))) {
                fs::remove(target, ec);
            }
            fs::create_directories(target, ec);
        } else {
            // A rename cannot put a file over a folder, so a folder of the same name is removed
            // with its contents first. An existing file needs no such step, because the rename
            // replaces it.
            if (fs::is_directory(fs::symlink_status(target))) {
                fs::remove_all(target, ec);
            }
            fs::rename(it->path(), target, ec);
        }
        if (ec) {
            break;
        }
    }
    return !ec || fail(error, "the package cannot be moved in: " + ec.message());
}

} // namespace

// The object must be held by a shared_ptr, because the fetch and the download call
// shared_from_this and weak_from_this.
std::shared_ptr<BQStartHandle> BQStartHandle::create()
{
    return std::make_shared<BQStartHandle>();
}

std::string BQStartHandle::corvanelFolderPath()
{
    const std::string folder = plat::DeviceDirectories::getDocumentsDirectory() + "/Corvanel";
    std::error_code ec;
    fs::create_directories(folder, ec);
    return folder;
}

std::string BQStartHandle::downloadedBundlePath()
{
    return plat::DeviceDirectories::getDocumentsDirectory() + "/Corvanel/CorvanelResources.bundle";
}

// The query and the fragment go first, so that a slash or a dot in them cannot be taken for part
// of the name: a path ending in "/a/pkg.zip?v=2/x" gives "pkg.zip".
std::string BQStartHandle::compressedPackagePath(const std::string& packageURL)
{
    std::string address = packageURL.substr(0, packageURL.find_first_of("?#"));
    const size_t scheme = address.find("://");
    // The search starts after "://" so that its slashes are not taken for the path. With "https"
    // the scheme ends at 5 and the search begins at 8; an address with a host and no path finds
    // nothing and gives an empty result.
    const size_t pathStart = address.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (pathStart == std::string::npos) {
        return std::string();
    }
    const std::string name = address.substr(address.rfind('/') + 1);
    // A path that ends in a slash names no file, and the dot names would point at the folder or
    // its parent instead of at something in it.
    if (name.empty() || name == "." || name == "..") {
        return std::string();
    }
    return corvanelFolderPath() + "/" + name;
}

// An empty path and a missing file are both accepted quietly; a failed removal is not reported
// either.
void BQStartHandle::deletePackage(const std::string& path)
{
    std::error_code ec;
    if (!path.empty()) {
        fs::remove(path, ec);
    }
}

// Walks the archive twice, first to check the names and kinds of all entries, then to extract
// them. One info structure is refilled for each entry on both walks.
bool BQStartHandle::unpack(const std::string& archive, const std::string& folder, std::string* error)
{
    Archive zip(archive);
    if (!zip.handle) {
        return fail(error, "the package is missing or not a zip archive");
    }
    // Every entry is checked before anything is written.
    unz_file_info64 info;
    int step = unzGoToFirstFile(zip.handle);
    while (step == UNZ_OK) {
        const std::string name = currentName(zip.handle, info);
        if (!safeEntryName(name)) {
            return fail(error, "the package holds an entry outside its folder: " + name);
        }
        if (isLinkEntry(info)) {
            return fail(error, "the package holds a link: " + name);
        }
        step = unzGoToNextFile(zip.handle);
    }
    // Running out of entries is the only good end of the walk; any other code means the directory
    // could not be read through, and nothing has been written yet.
    if (step != UNZ_END_OF_LIST_OF_FILE) {
        return fail(error, "the package's directory is damaged");
    }

    std::error_code ec;
    fs::create_directories(folder, ec);
    // The staging folder lies inside the destination, hence normally on the same file system,
    // which the renames in moveIn depend on. mkdtemp replaces the six X characters in place, so
    // pattern holds the real name afterwards.
    std::string pattern = folder + "/.unpacking-XXXXXX";
    if (ec || ::mkdtemp(pattern.data()) == nullptr) {
        return fail(error, "no staging folder can be made");
    }
    const fs::path staging(pattern);
    bool ok = true;
    for (step = unzGoToFirstFile(zip.handle); ok && step == UNZ_OK; step = unzGoToNextFile(zip.handle)) {
        const std::string name = currentName(zip.handle, info);
        // relative_path keeps the entry under staging: joining an absolute path with the "/"
        // operator would drop the left side.
        const fs::path target = staging / fs::path(name).relative_path();
        const bool folderEntry = name.back() == '/' || name.back() == '\\';
        // Parents are made for file entries as well, since an archive need not list a folder
        // before the files in it, or at all.
        fs::create_directories(folderEntry ? target : target.parent_path(), ec);
        if (ec) {
            ok = fail(error, "a folder cannot be made: " + name);
        } else if (!folderEntry) {
            ok = extractCurrent(zip.handle, info, target, error);
        }
    }
    if (ok && step != UNZ_END_OF_LIST_OF_FILE) {
        ok = fail(error, "the package's directory is damaged");
    }
    // Nothing is moved in unless each entry came out whole. The staging folder is removed after
    // success and failure alike, and a failure to remove it does not change the answer.
    ok = ok && moveIn(staging, folder, error);
    fs::remove_all(staging, ec);
    return ok;
}

// Only the inner dictionary is stored, so readers of configInfo look up "fileSize" or
// "sdkUpdateUrl" at the top level. A refused reply leaves the earlier stored configuration as it
// was.
bool BQStartHandle::storeConfigReply(const Value& reply)
{
    const Value* code = reply.find("code");
    const Value* data = reply.find("data");
    if (code == nullptr || !(code->isNumber() || code->isString()) || code->integerValue() != 1000 || data == nullptr ||
        !data->isDict()) {
        return false;
    }
    plat::DefaultsStore& defaults = plat::DefaultsStore::standard();
    defaults.set(kConfigInfoKey, *data);
    defaults.synchronize();
    return true;
}

// Anything stored under the key that is not a dictionary counts as absent, so callers can look up
// a key without testing the type first.
Value BQStartHandle::configInfo()
{
    std::optional<Value> stored = plat::DefaultsStore::standard().get(kConfigInfoKey);
    return stored && stored->isDict() ? *stored : Value(Value::Dict());
}

Text BQStartHandle::configRequestURL()
{
    const Text address = BQParameters::getConfigHttp();
    if (!address || !BQHostSets::isSecureAddress(*address)) {
        return std::nullopt;
    }
    const std::string sdkVersion = describe(BQParameters::getSDKVersion());
    const std::string version = describe(BQParameters::getAppVersion());
    const std::string platform = describe(BQParameters::platform());
    const std::string comefrom = describe(BQParameters::comefrom());
    const std::string gamecode = describe(BQParameters::getGamecode());
    const std::string timestamp = BQPublicFunction::getCurrentTimestamp();
    const std::string language = BQLanguage::localSystemLanguage();
    // The signature is taken over the raw values in this fixed order, which is not the order of
    // the query; escaping happens only afterwards. The same timestamp string goes into both, so it
    // must not be read a second time. The language is sent but not signed.
    const std::string signature = BQPublicFunction::md5(version + sdkVersion + gamecode + platform + comefrom +
                                                        timestamp + CVBuildSettings::signingKey());
    auto escape = BQPublicFunction::encodeToPercentEscapeString;
    return *address + "?sdkVersion=" + escape(sdkVersion) + "&version=" + escape(version) +
           "&platform=" + escape(platform) + "&comefrom=" + escape(comefrom) + "&gamecode=" + escape(gamecode) +
           "&signature=" + signature + "&timestamp=" + timestamp + "&language=" + escape(language);
}

// The single way to the delegate. The weak pointer is locked for the length of the call, so the
// delegate stays alive during it; a delegate that is gone or a closed handle makes this a no-op.
template <class Report>
void BQStartHandle::report(Report report)
{
    if (_closed) {
        return;
    }
    if (auto delegate = _delegate.lock()) {
        report(*delegate);
    }
}

void BQStartHandle::getConfigInfo()
{
    if (_loading) {
        return;
    }
    // A handle that was closed can be used again: a new fetch reopens reporting.
    _closed = false;
    const Text url = configRequestURL();
    if (!url) {
        plat::log("BQStartHandle: no https configuration address; the fetch fails");
        std::weak_ptr<BQStartHandle> weak = weak_from_this();
        // Posted and not called directly, so the delegate hears of the failure after this method
        // has returned, as it does with a real fetch. The weak pointer lets the handle go away in
        // between.
        plat::MainLoop::post([weak]() {
            if (auto self = weak.lock()) {
                self->report([](BQStartHandleDelegate& d) { d.getconfigFault(); });
            }
        });
        return;
    }
    BQDebugLog::write("getConfigInfo", *url);
    // Set before the task starts, and the status and body of the last fetch are cleared with it,
    // because the answer is gathered piece by piece in these members.
    _loading = true;
    _status = 0;
    _body.clear();
    plat::URLRequest request;
    request.setURL(*url);
    request.setMaximumAnswerBytes(_configBytes);
    request.setDeadlineInterval(_configSeconds);
    request.setRedirectPolicy(plat::URLRequest::RedirectPolicy::SameServer);
    // Each fetch or download makes its own session for a single task, which is why the session is
    // told to finish right after the task has been started.
    _session = plat::URLSession::sessionWithConfiguration(plat::URLSessionConfiguration::defaultSessionConfiguration(),
                                                          shared_from_this());
    _dataTask = _session->dataTaskWithRequest(request);
    _dataTask->resume();
    _session->finishTasksAndInvalidate();
}

// Works from the configuration stored last, so a fetch has to have succeeded before. The address
// is kept because the installation later takes the package's file name from it.
void BQStartHandle::update()
{
    _closed = false;
    const Value config = configInfo();
    const Text url = textOf(config.find("sdkUpdateUrl"));
    if (!url || !BQHostSets::isSecureAddress(*url)) {
        plat::log("BQStartHandle: the package address is not https; refused");
        std::weak_ptr<BQStartHandle> weak = weak_from_this();
        plat::MainLoop::post([weak]() {
            if (auto self = weak.lock()) {
                self->report([](BQStartHandleDelegate& d) { d.updatefault(); });
            }
        });
        return;
    }
    _sdkUpdateStr = *url;
    // Cleared for each download, so that exactly one of the two finishing callbacks reports its
    // outcome.
    _downloadReported = false;
    plat::URLSessionConfiguration configuration = plat::URLSessionConfiguration::defaultSessionConfiguration();
    configuration.allowsCellularAccess = true;
    plat::URLRequest request;
    request.setURL(*url);
    // No more than the announced package (which is checked against it once
    // in); without an announced size, the session's own bound.
    const Value* size = config.find("fileSize");
    if (size != nullptr && size->isNumber() && size->integerValue() > 0) {
        request.setMaximumAnswerBytes(size->integerValue());
    }
    request.setDeadlineInterval(BQAnswerLimits::kPackageSeconds);
    _session = plat::URLSession::sessionWithConfiguration(configuration, shared_from_this());
    _downloadTask = _session->downloadTaskWithRequest(request);
    _downloadTask->resume();
    _session->finishTasksAndInvalidate();
}

// A size of 40000000 needs more than 120000000 free. During installation the downloaded file, its
// copy and the unpacked files are on the disk together. A missing size counts as 0, so any free
// space above zero is enough.
bool BQStartHandle::checkDeviceFreeSpace()
{
    const double fileSize = static_cast<double>(
        configInfo().find("fileSize") != nullptr ? configInfo().find("fileSize")->integerValue() : 0);
    return BQDeviceInfo::deviceFreeSpace() > 3.0 * fileSize;
}

void BQStartHandle::closehandle()
{
    // Set before the tasks are cancelled, so that whatever their cancellation calls back is
    // already silenced. The tasks and the loading flag are not reset here but when their
    // completion arrives.
    _closed = true;
    if (_dataTask) {
        _dataTask->cancel();
    }
    if (_downloadTask) {
        _downloadTask->cancel();
    }
}

void BQStartHandle::didReceiveResponse(plat::URLSessionTask& task, const plat::HTTPURLResponse& response)
{
    if (&task == _dataTask.get()) {
        _status = response.statusCode;
    }
}

void BQStartHandle::didReceiveData(plat::URLSessionTask& task, const std::string& bytes)
{
    // The answer may come in several pieces; they are only joined here and parsed once the task
    // has completed.
    if (&task == _dataTask.get()) {
        _body += bytes;
    }
}

void BQStartHandle::didWriteData(plat::URLSessionTask& task, int64_t, int64_t totalBytesWritten,
                                 int64_t totalBytesExpectedToWrite)
{
    if (&task == _downloadTask.get()) {
        report([&](BQStartHandleDelegate& d) {
            d.totalBytesWrittenExpected(totalBytesWritten, totalBytesExpectedToWrite);
        });
    }
}

void BQStartHandle::didFinishDownloadingToURL(plat::URLSessionTask& task, const std::string& location)
{
    if (&task != _downloadTask.get() || _closed) {
        return;
    }
    // The installation runs to its end inside this callback, on the main thread.
    const bool installed = installPackage(location, _sdkUpdateStr);
    // Set before the report, because the delegate may start another update from it. That clears
    // the flag for the new download, and setting it afterwards would mark the new one as already
    // reported.
    _downloadReported = true;
    if (installed) {
        report([](BQStartHandleDelegate& d) { d.updateSuccess(); });
    } else {
        report([](BQStartHandleDelegate& d) { d.updatefault(); });
    }
}

void BQStartHandle::didCompleteWithError(plat::URLSessionTask& task, const plat::Error* error)
{
    if (&task == _dataTask.get()) {
        // Holds the object through the report, in which the delegate may let go of its last
        // reference. The task member is emptied first, so that a new fetch started from the report
        // is not wiped out.
        auto keep = shared_from_this();
        _dataTask.reset();
        configFetched(error);
        return;
    }
    if (&task == _downloadTask.get()) {
        auto keep = shared_from_this();
        _downloadTask.reset();
        if (error != nullptr && error->code != plat::URLErrorCancelled) {
            plat::log("BQStartHandle: the package could not be downloaded: %s",
                      BQURLSession::describeFailure(*error).c_str());
        }
        // Reached with the flag still clear when no file was delivered, or when the handle was
        // closed before it came; in the second case the report goes nowhere.
        if (!_downloadReported) {
            // A download that ends without a file (or on an error after the
            // server's answer) is a failed package, not a silent stop.
            _downloadReported = true;
            report([](BQStartHandleDelegate& d) { d.updatefault(); });
        }
    }
}

void BQStartHandle::configFetched(const plat::Error* error)
{
    // Cleared before any report, since the delegate may fetch again at once and getConfigInfo
    // refuses while this is set.
    _loading = false;
    const size_t received = _body.size();
    // The body is parsed only for an error-free answer with status 200. The text is dropped right
    // after, and its length is kept apart for the log line.
    std::optional<Value> reply = error == nullptr && _status == 200 ? parseJson(_body) : std::nullopt;
    _body.clear();
    // One line for each way the fetch fails; never the address (its query
    // is signed) or any value of the answer.
    if (error != nullptr) {
        if (error->code != plat::URLErrorCancelled) {
            plat::log("BQStartHandle: the configuration could not be fetched: %s",
                      BQURLSession::describeFailure(*error).c_str());
        }
        report([](BQStartHandleDelegate& d) { d.getconfigFault(); });
        return;
    }
    if (_status != 200) {
        plat::log("BQStartHandle: the configuration server answered HTTP %ld", _status);
        report([](BQStartHandleDelegate& d) { d.getconfigFault(); });
        return;
    }
    if (reply && BQDebugLog::isOn()) {
        const std::optional<std::string> text = writeJson(BQRedaction::redactValue(*reply));
        BQDebugLog::write("getConfigInfo", text.value_or(std::string()));
    }
    if (!reply || !reply->isDict()) {
        plat::log("BQStartHandle: the configuration's answer (%zu bytes) is not a JSON object", received);
        report([](BQStartHandleDelegate& d) { d.getconfigFault(); });
        return;
    }
    if (!storeConfigReply(*reply)) {
        plat::log("BQStartHandle: the configuration's answer has no code 1000 with a \"data\" dictionary");
        report([](BQStartHandleDelegate& d) { d.getconfigFault(); });
        return;
    }
    const Value* data = reply->find("data");
    const Text language = textOf(data->find("language"));
    // A language named by the server counts only when the flag is set and the text is not empty;
    // otherwise the system's language is used. It is set before success is reported, so it is in
    // place when the delegate builds its next texts.
    if (isTrueAt(*data, "isAppointLanguage") && language && !language->empty()) {
        BQLanguage::setLanguageArea(language);
    } else {
        BQLanguage::setLanguageArea(BQLanguage::localSystemLanguage());
    }
    report([](BQStartHandleDelegate& d) { d.getconfigSuccess(); });
}

// Reads the configuration anew, so the package is measured against what is stored now and not
// against what was stored when the download began.
bool BQStartHandle::installPackage(const std::string& location, const std::string& packageURL)
{
    const Value config = configInfo();
    const std::string path = compressedPackagePath(packageURL);
    if (path.empty()) {
        plat::log("BQStartHandle: the package address names no file");
        return false;
    }
    const Value* size = config.find("fileSize");
    struct stat info;
    // The cheap size test comes before the copy and the digest. A configuration without a size
    // refuses the package.
    if (::stat(location.c_str(), &info) != 0 || size == nullptr || info.st_size != size->integerValue()) {
        plat::log("BQStartHandle: the package's size is not the announced one");
        deletePackage(location);
        return false;
    }
    // copy_file without options fails on an existing target, so a package left from an earlier run
    // has to go first.
    deletePackage(path);
    std::error_code ec;
    if (!fs::copy_file(location, path, ec)) {
        plat::log("BQStartHandle: the package cannot be kept: %s", ec.message().c_str());
        deletePackage(path);
        return false;
    }
    bool installed = false;
    const Text digest = BQPublicFunction::getFileMD5WithPath(path);
    const Text key = textOf(config.find("sdkFileKey"));
    // A digest that cannot be computed and a configuration without a key are treated like a
    // mismatch. The comparison is exact, including the case of the letters.
    if (!digest || !key || *digest != *key) {
        plat::log("BQStartHandle: the package's MD5 is not the announced one");
        // Nothing of a package that is not the announced one is kept.
        deletePackage(location);
    } else {
        std::string why;
        installed = unpack(path, corvanelFolderPath(), &why);
        if (!installed) {
            plat::log("BQStartHandle: the package cannot be unpacked: %s", why.c_str());
        }
    }
    deletePackage(path);
    return installed;
}

} // namespace cv
