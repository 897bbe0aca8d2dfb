/*
 * Runs one network call per object, either a data request whose answer is parsed as a JSON object
 * or a download saved to a path, and reports through a completion block. The factory methods
 * create the object and start a task with the object as its delegate; the callbacks then ignore
 * tasks other than the watched one. Answer bytes gather until the task completes. A transport
 * failure is tried once more unless the request forbids it, and a final failure goes to the caller
 * first and then to the error log sink, which all sessions share behind a mutex.
 */
#include "Network/BQURLSession.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "Core/BQDebugLog.h"
#include "Core/BQRedaction.h"
#include "Core/CVFormat.h"
#include "Core/CVJson.h"
#include "Foundation/BQDeviceInfo.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BRisqaSingleID.h"
#include "plat/Log.h"
#include "plat/NotificationCenter.h"
#include "plat/URLError.h"

namespace cv {

const char* const BQURLSession::kLogoutNotification = "corvanel_logout_noti";
const char* const BQURLSession::kNoSpaceDomain = "Device has not enough space";

namespace {

// Whether the task calling is the watched one (alive while it calls).
bool isTask(const plat::URLSessionTask& task, const std::weak_ptr<plat::URLSessionTask>& watched)
{
    // An expired handle locks to null, which never equals the address of a calling task. After a
    // retry the handle points to the new task, so late callbacks of the old one are dropped.
    return watched.lock().get() == &task;
}

const char* const kSuccessCode = "1000";
const char* const kSessionInvalidCode = "2011";
const char* const kAutomaticSignInID = "104";
const char* const kQuestionWithPhotosID = "305";

std::mutex& sinkMutex()
{
    // A static inside a function is built on first use, so a sink may be set even while other
    // globals are still being initialised.
    static std::mutex mutex;
    return mutex;
}

BQURLSession::ErrorLogSink& errorLogSink()
{
    // Hold sinkMutex() while reading or replacing this object.
    static BQURLSession::ErrorLogSink sink;
    return sink;
}

uint64_t magnitude(int64_t code)
{
    // Subtracting as unsigned avoids the overflow that negating the smallest int64_t would cause.
    // For example, -1009 gives 1009.
    return code < 0 ? 0 - static_cast<uint64_t>(code) : static_cast<uint64_t>(code);
}

std::string describeError(const plat::Error& error)
{
    return "Error Domain=" + error.domain + " Code=" + std::to_string(error.code) + " \"" +
           error.localizedDescription() + "\"";
}

// A reply's text for a debug line, with its secrets masked.
std::string redactedJson(const Value& value)
{
    return writeJson(BQRedaction::redactValue(value)).value_or(value.description());
}

// A failed file copy as the file system kit reports one.
plat::Error copyError(const std::error_code& failure, const std::string& path)
{
    plat::Error error;
    error.domain = "NSCocoaErrorDomain";
    switch (failure.value()) {
    case ENOENT:
        error.code = 4;
        break; // no such file
    case EACCES:
    case EPERM:
        error.code = 513;
        break; // no permission to write
    case ENOSPC:
        error.code = 640;
        break; // out of space
    default:
        error.code = 512;
        break; // could not write
    }
    error.userInfo = Value::dict(
        {{"NSLocalizedDescription", "The file could not be saved: " + failure.message()}, {"NSFilePath", path}});
    return error;
}

// Puts the file at the path whole or not at all: a copy beside it, then a
// rename over whatever was there.
std::optional<plat::Error> saveFile(const std::string& from, const std::string& path)
{
    namespace fs = std::filesystem;
    // The copy sits in the same directory because a rename cannot cross file systems. Until the
    // rename, an existing file at the path stays intact.
    const std::string partial = path + ".partial";
    std::error_code failure;
    fs::copy_file(from, partial, fs::copy_options::overwrite_existing, failure);
    // Both steps share one error code, so the check below catches a failed copy as well as a
    // failed rename.
    if (!failure) {
        fs::rename(partial, path, failure);
    }
    if (failure) {
        // Cleaning up uses its own error code, otherwise its result would overwrite the failure
        // about to be reported.
        std::error_code ignored;
        fs::remove(partial, ignored);
        return copyError(failure, path);
    }
    return std::nullopt;
}

} // namespace

std::shared_ptr<BQURLSession> BQURLSession::sessionWithRequestComplete(const BQRequest& request, Completion complete)
{
    // The object must already be owned by a shared_ptr, because starting the call uses
    // shared_from_this().
    auto session = std::make_shared<BQURLSession>();
    session->_sessionURL = request.URL();
    session->startSessionWithRequestComplete(request, std::move(complete));
    return session;
}

void BQURLSession::startSessionWithRequestComplete(const BQRequest& request, Completion complete)
{
    _cancelled = false;
    _sessionBlock = std::move(complete);
    _sessionRequest = request;
    _sessionUrlID = request.urlID();
    // A new attempt starts from nothing: bytes of a failed one are not part
    // of this answer.
    _receiveData.clear();
    _httpResponse.reset();
    const auto session = plat::URLSession::sessionWithConfiguration(
        plat::URLSessionConfiguration::defaultSessionConfiguration(), shared_from_this());
    const auto task = session->dataTaskWithRequest(request);
    // The handle is stored before the task resumes. A callback arriving earlier would fail the
    // isTask check and be lost.
    _dataTask = task;
    task->resume();
    session->finishTasksAndInvalidate();
}

std::shared_ptr<BQURLSession>
BQURLSession::downloadSessionWithRequestToPathProgressComplete(const plat::URLRequest& request, const std::string& path,
                                                               Progress progress, DownloadCompletion complete)
{
    auto session = std::make_shared<BQURLSession>();
    session->_sessionURL = request.URL();
    // Path and blocks are set before the task starts, since the callbacks read them.
    session->_downloadPath = path;
    session->_progressBlock = std::move(progress);
    session->_completeBlock = std::move(complete);
    plat::URLSessionConfiguration configuration = plat::URLSessionConfiguration::defaultSessionConfiguration();
    configuration.allowsCellularAccess = true;
    const auto urlSession = plat::URLSession::sessionWithConfiguration(configuration, session);
    const auto task = urlSession->downloadTaskWithRequest(request);
    session->_downloadTask = task;
    task->resume();
    urlSession->finishTasksAndInvalidate();
    return session;
}

void BQURLSession::cancelSession()
{
    // The flag is raised before the tasks are cancelled, so a completion that arrives at once
    // already sees it. It silences data calls only: a cancelled download still reports through its
    // completion block.
    _cancelled = true;
    if (auto task = _dataTask.lock()) {
        task->cancel();
    }
    if (auto task = _downloadTask.lock()) {
        task->cancel();
    }
}

void BQURLSession::suspendSession()
{
    // Only downloads can be paused; for a data call this does nothing.
    if (auto task = _downloadTask.lock()) {
        task->suspend();
    }
}

void BQURLSession::resumeSession()
{
    if (auto task = _downloadTask.lock()) {
        task->resume();
    }
}

void BQURLSession::setErrorLogSink(ErrorLogSink sink)
{
    std::lock_guard<std::mutex> lock(sinkMutex());
    errorLogSink() = std::move(sink);
}

std::optional<Value> BQURLSession::decodeReply(const std::string& bytes, const std::string& urlID)
{
    std::optional<Value> parsed = parseJson(bytes);
    // Valid JSON that is not an object, such as "[1]", is refused too, and the caller then reports
    // a wrong server answer.
    if (!parsed || !parsed->isDict()) {
        return std::nullopt;
    }
    Value reply = std::move(*parsed);
    // Callers compare the code as text; a server that sends it as a number
    // means the same code.
    const Text code = textOf(reply.find("code"));
    if (code) {
        reply.set("code", *code);
    }
    std::string message;
    // "errorMsg" is consulted only when there is no "message" key at all. A "message" that yields
    // no text still wins and leaves the message empty.
    if (const Value* text = reply.find("message")) {
        message = textOf(text).value_or(std::string());
    } else if (const Value* text = reply.find("errorMsg")) {
        message = textOf(text).value_or(std::string());
    }
    // A missing code also counts as a failure. Call "403" with code "2011" adds "(error:4032011)"
    // on a new line, and without a code it adds "(error:403(null))".
    if (code != kSuccessCode) {
        message += "\n(error:" + urlID + describe(code) + ")";
    }
    reply.set("message", message);
    return reply;
}

std::string BQURLSession::describeFailure(const plat::Error& error)
{
    std::string text = error.localizedDescription() + " (" + error.domain + " " + std::to_string(error.code) + ")";
    const std::string* url = error.userInfo.findString("NSErrorFailingURLStringKey");
    // Only the server part of the URL goes into the text, which keeps the path and query out of
    // the log.
    if (url != nullptr && url->find("://") != std::string::npos) {
        text += " from " + BQRedaction::serverOf(*url);
    }
    return text;
}

plat::Error BQURLSession::convertedError(const plat::Error& error, const std::string& urlID)
{
    // Read back as an integer the way a text's integer value reads: leading
    // digits only, and the largest integer when there are too many.
    const std::string digits = urlID + std::to_string(magnitude(error.code));
    long long number = std::strtoll(digits.c_str(), nullptr, 10);
    if (number < 0) {
        number = 0; // an id with a sign of its own is no number of ours
    }
    plat::Error converted;
    converted.code = error.code < 0 ? -number : number;
    // The domain carries a message in the user's language with the new code in it, so it cannot be
    // used to tell kinds of error apart.
    converted.domain =
        formatWithObject(BQLanguage::languageStringWithKey("serverConnectFail"), std::to_string(converted.code));
    converted.userInfo = error.userInfo;
    return converted;
}

void BQURLSession::didReceiveResponse(plat::URLSessionTask& task, const plat::HTTPURLResponse& response)
{
    if (isTask(task, _dataTask)) {
        _httpResponse = response;
    }
}

void BQURLSession::didReceiveData(plat::URLSessionTask& task, const std::string& bytes)
{
    if (isTask(task, _dataTask)) {
        // An answer may arrive in several pieces, so each is appended and nothing is parsed before
        // completion.
        _receiveData += bytes;
    }
}

void BQURLSession::didCompleteWithError(plat::URLSessionTask& task, const plat::Error* error)
{
    // The completion block may release the caller's last reference, so this one keeps the object
    // alive until the callback has returned.
    auto keep = shared_from_this();
    if (isTask(task, _downloadTask)) {
        downloadTaskCompleted(error);
    } else if (isTask(task, _dataTask)) {
        dataTaskCompleted(error);
    }
}

void BQURLSession::dataTaskCompleted(const plat::Error* error)
{
    static const char* const method = "BQURLSession::didCompleteWithError";
    if (!_sessionBlock) {
        return;
    }
    // A cancelled call never reaches its completion block, so callers must not wait for it after
    // cancelling. This check comes before the retry, which would otherwise start the call again.
    if (_cancelled || (error && error->code == plat::URLErrorCancelled)) {
        BQDebugLog::write(method, "cancelled: " + describe(_sessionURL));
        return;
    }
    Completion complete = _sessionBlock;
    if (error) {
        // The flag marks the last attempt. A first transport failure restarts the call with it
        // set, and a second one is reported. Replies with an error code are not retried, since
        // they arrive without a transport error.
        if (!_sessionRequest.oneRequest()) {
            BQRequest again = _sessionRequest;
            again.setOneRequest(true);
            startSessionWithRequestComplete(again, complete);
            return;
        }
        const plat::Error converted = convertedError(*error, _sessionUrlID);
        plat::log("BQURLSession: call %s failed: %s", _sessionUrlID.c_str(), describeFailure(*error).c_str());
        // The converted error is a local, so the pointer is valid only during the call.
        complete(nullptr, &converted);
        BQDebugLog::write(method, describeError(converted));
        // The log gets the unconverted error because it puts the URL id in front itself. The
        // converted one would carry the id twice, as in "4034031009".
        logSessionResultAndError(nullptr, error);
        return;
    }

    // A status of 0 means that no response was recorded.
    const long status = _httpResponse ? _httpResponse->statusCode : 0;
    const std::string server = BQRedaction::serverOf(_sessionURL.value_or(std::string()));
    std::optional<Value> reply = decodeReply(_receiveData, _sessionUrlID);
    if (reply) {
        BQDebugLog::write(method, redactedJson(*reply));
        const Text code = textOf(reply->find("code"));
        if (code != kSuccessCode) {
            plat::log("BQURLSession: call %s answered code %s (HTTP %ld) from %s", _sessionUrlID.c_str(),
                      BQRedaction::loggableCode(code).c_str(), status, server.c_str());
        }
        // A reply with a failure code is still handed over as a reply, not as an error. The caller
        // runs before the logging, so a logout notification comes after the completion block.
        complete(&*reply, nullptr);
        if (code != kSuccessCode) {
            logSessionResultAndError(&*reply, nullptr);
        }
        return;
    }
    // Not a reply at all: the bytes themselves may hold anything, so only
    // their size and the status go to the debug line.
    const std::string what = "HTTP " + std::to_string(status) + ", " + std::to_string(_receiveData.size()) +
                             " bytes that are not a JSON object";
    plat::log("BQURLSession: call %s got no reply: %s from %s", _sessionUrlID.c_str(), what.c_str(), server.c_str());
    BQDebugLog::write(method, what);
    plat::Error wrong;
    wrong.code = kServerWrongCode;
    wrong.domain = formatWithObject(BQLanguage::languageStringWithKey("serverWrong"),
                                    _sessionUrlID + std::to_string(kServerWrongCode));
    BQDebugLog::write(method, describeError(wrong));
    complete(nullptr, &wrong);
    // With neither reply nor error the record has no errorid or result content, only the details
    // of the call and the device.
    logSessionResultAndError(nullptr, nullptr);
}

void BQURLSession::logSessionResultAndError(const Value* reply, const plat::Error* error)
{
    BQLogMessage record;
    if (reply) {
        const Text code = textOf(reply->find("code"));
        // An invalid session signs the user out through the notification, except on call 104,
        // whose own failure only goes to the log.
        if (code == kSessionInvalidCode && _sessionUrlID != kAutomaticSignInID) {
            plat::NotificationCenter::defaultCenter().post(kLogoutNotification);
        }
        record.errorid = _sessionUrlID + describe(code);
        record.resultContent = BQRedaction::redactValue(*reply);
    } else if (error) {
        // The id drops the sign, so -1009 on call "403" becomes "4031009"; the result content
        // keeps the signed code.
        record.errorid = _sessionUrlID + std::to_string(magnitude(error->code));
        record.resultContent =
            Value::dict({{"code", std::to_string(error->code)}, {"description", error->localizedDescription()}});
    }
    record.type = std::string("3");
    record.modelOSVersion = BQDeviceInfo::deviceSystemVersion();
    record.url = _sessionURL;
    record.urlid = _sessionUrlID;
    record.modelIDFA = BRisqaSingleID::singleID();
    record.postContent =
        _sessionUrlID == kQuestionWithPhotosID ? _sessionBody : BQRedaction::redactFormBody(_sessionRequest.HTTPBody());
    if (_sessionRequest.paySteps()) {
        record.steps = _sessionRequest.paySteps();
    }
    // The sink is copied under the lock but called outside it. A sink that calls setErrorLogSink
    // would otherwise deadlock, and a slow one would hold up other sessions.
    ErrorLogSink sink;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        sink = errorLogSink();
    }
    if (sink) {
        sink(record);
    }
}

void BQURLSession::didWriteData(plat::URLSessionTask& task, int64_t, int64_t totalBytesWritten,
                                int64_t totalBytesExpectedToWrite)
{
    if (!isTask(task, _downloadTask)) {
        return;
    }
    // The check runs on each progress report and compares free space with the whole file, not with
    // what remains. Exactly equal space also stops the download.
    if (BQDeviceInfo::deviceFreeSpace() <= static_cast<double>(totalBytesExpectedToWrite)) {
        plat::Error noSpace;
        noSpace.domain = kNoSpaceDomain;
        noSpace.code = kNoSpaceCode;
        // The error is stored before cancelling, because the completion that follows prefers it to
        // the plain cancellation error.
        _downloadError = noSpace;
        cancelSession();
        return;
    }
    if (_progressBlock) {
        _progressBlock(totalBytesWritten, totalBytesExpectedToWrite);
    }
}

void BQURLSession::didFinishDownloadingToURL(plat::URLSessionTask& task, const std::string& location)
{
    static const char* const method = "BQURLSession::didFinishDownloadingToURL";
    if (!isTask(task, _downloadTask) || _downloadPath.empty()) {
        return;
    }
    // The file must be saved before this callback returns: as with Apple's URLSession, the one at
    // the location is only temporary.
    const std::optional<plat::Error> failed = saveFile(location, _downloadPath);
    if (failed) {
        BQDebugLog::write(method, "保存下载文件失败");
        if (_completeBlock) {
            _completeBlock(false, &*failed);
        }
        return;
    }
    BQDebugLog::write(method, "保存下载文件成功");
    if (_completeBlock) {
        _completeBlock(true, nullptr);
    }
}

void BQURLSession::downloadTaskCompleted(const plat::Error* error)
{
    if (!_completeBlock) {
        return;
    }
    // The stored space error comes first, since the task itself only knows it was cancelled. With
    // no error at all nothing is called, because didFinishDownloadingToURL has already reported
    // the result and a second call would repeat it.
    if (_downloadError) {
        const plat::Error stored = *_downloadError;
        _completeBlock(false, &stored);
    } else if (error) {
        _completeBlock(false, error);
    }
}

} // namespace cv
