// Sends one request to the publisher's servers and turns the answer into the
// reply every caller works with: a dictionary whose "code" is a text ("1000"
// success, "2011" the session is no longer valid) and whose "message" is
// always there, decorated on failure with the URL id and code; or an error.
// A transport failure is sent once more, silently, unless the request is
// marked oneRequest; every unsuccessful call logs one line (its URL id, what
// went wrong and the server's scheme and host) and leaves a failure record
// for the error log, written after the caller's completion has run; a "2011"
// reply (to anything but the automatic sign-in) posts "corvanel_logout_noti".
// A cancelled request calls nothing and records nothing.
//
// Each request runs on a URL session of its own whose callbacks (and so the
// completion) come on the main loop. The object lives until its work is
// done; callers keep it only to cancel.
//
// It also downloads a file to a path, checking the free space as it goes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Core/CVValue.h"
#include "Log/BQLogMessage.h"
#include "Network/BQRequest.h"
#include "plat/Error.h"
#include "plat/URLSession.h"

namespace cv {

class BQURLSession : public plat::URLSessionDelegate, public std::enable_shared_from_this<BQURLSession> {
public:
    // Exactly one of the two is given.
    using Completion = std::function<void(const Value* reply, const plat::Error* error)>;
    using Progress = std::function<void(int64_t bytesWritten, int64_t bytesExpected)>;
    using DownloadCompletion = std::function<void(bool saved, const plat::Error* error)>;
    // Where failure records go: the error log installs its upload here when
    // the SDK starts. Until one is installed, records are dropped.
    using ErrorLogSink = std::function<void(const BQLogMessage& record)>;

    static const char* const kLogoutNotification; // "corvanel_logout_noti"
    static const char* const kNoSpaceDomain;      // "Device has not enough space"
    static constexpr int64_t kNoSpaceCode = 1111;
    static constexpr int64_t kServerWrongCode = 500;

    // Starts the request and answers the object that runs it.
    static std::shared_ptr<BQURLSession> sessionWithRequestComplete(const BQRequest& request, Completion complete);
    // (Re)starts a request on this object, on a new URL session.
    void startSessionWithRequestComplete(const BQRequest& request, Completion complete);

    // Downloads to the path (a file there is replaced); the progress hears
    // the bytes written so far and the bytes expected.
    static std::shared_ptr<BQURLSession>
    downloadSessionWithRequestToPathProgressComplete(const plat::URLRequest& request, const std::string& path,
                                                     Progress progress, DownloadCompletion complete);

    // Cancels whichever task runs.
    void cancelSession();
    void suspendSession();
    void resumeSession();

    // The reply of a body: a JSON object whose "code" is a text (a number is
    // turned into one) and whose "message" is "message", else "errorMsg",
    // else empty, followed on failure by "\n(error:" URL id, code and ")".
    // Nothing for a body that is not a JSON object.
    static std::optional<Value> decodeReply(const std::string& bytes, const std::string& urlID);
    // A transport failure in the publisher's words: the code is the URL id's
    // digits followed by those of the error's code, with its sign; the domain
    // is the "serverConnectFail" text with that number.
    static plat::Error convertedError(const plat::Error& error, const std::string& urlID);
    // A transport failure for the log: the system's words, its domain and
    // code and the server (scheme and host), never the address's user,
    // path or query, which may carry tokens.
    static std::string describeFailure(const plat::Error& error);

    static void setErrorLogSink(ErrorLogSink sink);

    const BQRequest& sessionRequest() const { return _sessionRequest; }
    const std::string& sessionUrlID() const { return _sessionUrlID; }
    const Text& sessionURL() const { return _sessionURL; }

    // The URL session's callbacks.
    void didReceiveResponse(plat::URLSessionTask& task, const plat::HTTPURLResponse& response) override;
    void didReceiveData(plat::URLSessionTask& task, const std::string& bytes) override;
    void didWriteData(plat::URLSessionTask& task, int64_t bytesWritten, int64_t totalBytesWritten,
                      int64_t totalBytesExpectedToWrite) override;
    void didFinishDownloadingToURL(plat::URLSessionTask& task, const std::string& location) override;
    void didCompleteWithError(plat::URLSessionTask& task, const plat::Error* error) override;

    BQURLSession() = default;

private:
    void dataTaskCompleted(const plat::Error* error);
    void downloadTaskCompleted(const plat::Error* error);
    void logSessionResultAndError(const Value* reply, const plat::Error* error);

    BQRequest _sessionRequest;
    Completion _sessionBlock;
    // Set by cancelSession: an answer or failure already on its way to the
    // main loop is dropped too, and a failed attempt is not sent again.
    bool _cancelled = false;
    std::string _sessionUrlID;
    Text _sessionURL;
    std::string _sessionBody; // never filled: the record of a question with photos carries no body
    std::optional<plat::HTTPURLResponse> _httpResponse;
    std::string _receiveData;
    // The tasks are only watched: while one runs, its URL session keeps this
    // object as its delegate, and a strong hold back would make a cycle that
    // only the task's end breaks, so a cancelled task whose end is never
    // delivered (the main loop dropping its work) would leave both behind.
    std::weak_ptr<plat::URLSessionTask> _dataTask;

    std::weak_ptr<plat::URLSessionTask> _downloadTask;
    std::string _downloadPath;
    Progress _progressBlock;
    DownloadCompletion _completeBlock;
    std::optional<plat::Error> _downloadError;
};

} // namespace cv
