// Carries one batch of log records to the publisher's log service: the
// records (or a text) become Base64 of their compact JSON, sent with a
// timestamp and the MD5 of the timestamp and the signing key; every outcome
// comes back in one completion, on the main loop, exactly once. An upload
// that fails or that the service does not accept (code 1000) logs one line
// naming the log and the service's scheme and host. It knows nothing of
// files: the log handle decides what to send and what to do with the
// answer. One object serves one upload and lives until it has answered.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Core/CVValue.h"
#include "plat/Error.h"
#include "plat/URLSession.h"

namespace cv {

class BQLogNetwork : public plat::URLSessionDelegate, public std::enable_shared_from_this<BQLogNetwork> {
public:
    static constexpr const char* kNormalLogType = "502"; // activity logs, URL id 1002
    static constexpr const char* kErrorLogType = "501";  // error and crash logs, URL id 1001
    // The reply's "code" when the service accepted the log.
    static constexpr const char* kAcceptedCode = "1000";

    // Reply (a JSON object) or nothing, the request's address, the body sent,
    // the error or nothing, the error id or nothing, the log type.
    using Completion = std::function<void(const Value* reply, const std::string& url, const std::string& body,
                                          const plat::Error* error, const Text& errorID, const std::string& logType)>;

    // The log is an array of record dictionaries or a text.
    static std::shared_ptr<BQLogNetwork> sendNormalLog(const Value& log, Completion complete);
    static std::shared_ptr<BQLogNetwork> sendErrorLog(const Value& log, Completion complete);

    explicit BQLogNetwork(std::string logType) : _URLType(std::move(logType)) {}

    // Builds the signed body and posts it to the address (https only; any
    // other address fails at once with an error).
    void sendLogWithURL(const Value& log, const Text& url, Completion complete);

    // Base64 of the text, or of the compact JSON of anything else.
    static std::string handleLogContent(const Value& log);
    // 32 lower-case hex digits: MD5 of the timestamp followed by the key.
    static std::string signatureWithKeyAndTimestamp(const std::string& key, const std::string& timestamp);
    // "content=…&timestamp=…&signature=…", each value form-encoded so that
    // Base64's "+", "/" and "=" reach the server intact.
    static std::string bodyWithContent(const std::string& content, const std::string& timestamp,
                                       const std::string& signature);

    // The log type followed by the reply's "code", else by the error's
    // absolute code; nothing without both.
    Text logSessionResultAndError(const Value* reply, const plat::Error* error) const;
    std::string errorIDWithError(const plat::Error& error) const;

    const std::string& URLType() const { return _URLType; }

    void didReceiveData(plat::URLSessionTask& task, const std::string& bytes) override;
    void didCompleteWithError(plat::URLSessionTask& task, const plat::Error* error) override;

private:
    void finish(const Value* reply, const plat::Error* error, const Text& errorID);
    static std::string failureText(const plat::Error& error);
    // One line for an upload that failed or was refused: the log, what went
    // wrong and the service's scheme and host, never its path or the body.
    void logFailure(const std::string& what) const;

    std::string _URLType;
    std::string _receiptData;
    Completion _completeBlock;
    std::string _url;
    std::string _body;
    std::shared_ptr<plat::URLSession> _session;
    std::shared_ptr<plat::URLSessionTask> _dataTask;
    std::shared_ptr<BQLogNetwork> _self; // keeps the upload alive until it has answered
};

} // namespace cv
