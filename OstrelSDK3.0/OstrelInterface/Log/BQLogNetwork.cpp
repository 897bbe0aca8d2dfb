/*
 * Builds one signed log upload, posts it and turns its outcome into a completion call.
 * sendNormalLog and sendErrorLog choose the log type and address, then sendLogWithURL stores the
 * completion, address and body and starts the task. didReceiveData gathers the answer and
 * didCompleteWithError judges it once the task has ended. A refused address, a failed task and a
 * parsed reply all end in finish, which hands over the stored address and body and lets go of the
 * object. Between the start and finish, _self holds the object, so a caller may drop the returned
 * pointer.
 */
#include "Log/BQLogNetwork.h"

#include <cstdlib>

#include "Categories/BQMatchingURL.h"
#include "Core/BQDebugLog.h"
#include "Core/BQRedaction.h"
#include "Core/CVBuildSettings.h"
#include "Core/CVJson.h"
#include "Foundation/BQPublicFunction.h"
#include "Network/BQAnswerLimits.h"
#include "Network/BQRequest.h"
#include "plat/Log.h"
#include "plat/MainLoop.h"
#include "plat/URLRequest.h"

namespace cv {

namespace {

const char* const kErrorDomain = "BQLogNetwork";

bool isHttps(const Text& url)
{
    return url && url->rfind("https://", 0) == 0 && url->size() > 8;
}

plat::Error localError(int64_t code, const std::string& description)
{
    return plat::Error{kErrorDomain, code, Value::dict({{"NSLocalizedDescription", description}})};
}

} // namespace

std::shared_ptr<BQLogNetwork> BQLogNetwork::sendNormalLog(const Value& log, Completion complete)
{
    auto upload = std::make_shared<BQLogNetwork>(kNormalLogType);
    upload->sendLogWithURL(log, BQMatchingURL::matchingURLOfType(1002), std::move(complete));
    return upload;
}

std::shared_ptr<BQLogNetwork> BQLogNetwork::sendErrorLog(const Value& log, Completion complete)
{
    auto upload = std::make_shared<BQLogNetwork>(kErrorLogType);
    upload->sendLogWithURL(log, BQMatchingURL::matchingURLOfType(1001), std::move(complete));
    return upload;
}

// A text skips the JSON writer, so it gets no quotes or escapes around it. A value that cannot be
// written as JSON is sent as the Base64 of an empty string; the upload still goes ahead.
std::string BQLogNetwork::handleLogContent(const Value& log)
{
    if (log.isString()) {
        return BQPublicFunction::base64Encoding(log.string());
    }
    const std::optional<std::string> json = writeJson(log);
    return BQPublicFunction::base64Encoding(json ? *json : std::string());
}

std::string BQLogNetwork::signatureWithKeyAndTimestamp(const std::string& key, const std::string& timestamp)
{
    return BQPublicFunction::md5(timestamp + key);
}

std::string BQLogNetwork::bodyWithContent(const std::string& content, const std::string& timestamp,
                                          const std::string& signature)
{
    return BQRequest::formEncode({{"content", content}, {"timestamp", timestamp}, {"signature", signature}});
}

void BQLogNetwork::sendLogWithURL(const Value& log, const Text& url, Completion complete)
{
    _completeBlock = std::move(complete);
    _url = url.value_or(std::string());
    // One reading of the clock serves both the signature and the body. With two readings the
    // timestamp sent could differ from the one that was hashed.
    const std::string timestamp = BQPublicFunction::getCurrentTimestamp();
    const std::string signature = signatureWithKeyAndTimestamp(CVBuildSettings::signingKey(), timestamp);
    _body = bodyWithContent(handleLogContent(log), timestamp, signature);
    // Set before the address check because both ways out end in finish, which clears it.
    // shared_from_this needs an object already owned by a shared_ptr; for one on the stack it
    // throws.
    _self = shared_from_this();
    if (!isHttps(url)) {
        const plat::Error error = localError(-1002, "The log service's address is not an https address.");
        logFailure("failed: " + failureText(error));
        // Posted so that the completion does not run inside the caller's own call. The error is
        // captured by value, as the local one is gone by then.
        plat::MainLoop::post([self = shared_from_this(), error] { self->finish(nullptr, &error, std::nullopt); });
        return;
    }
    plat::URLRequest request;
    request.setURL(url);
    request.setHTTPMethod("POST");
    request.setHTTPBody(_body);
    request.setMaximumAnswerBytes(BQAnswerLimits::kReplyBytes);
    request.setDeadlineInterval(BQAnswerLimits::kReplySeconds);
    request.setRedirectPolicy(plat::URLRequest::RedirectPolicy::SameServer);
    _session = plat::URLSession::sessionWithConfiguration(plat::URLSessionConfiguration::defaultSessionConfiguration(),
                                                          shared_from_this());
    _dataTask = _session->dataTaskWithRequest(request);
    _dataTask->resume();
    _session->finishTasksAndInvalidate();
}

// An answer may come in several pieces, so they are only joined here; parsing waits until the task
// has completed.
void BQLogNetwork::didReceiveData(plat::URLSessionTask& /*task*/, const std::string& bytes)
{
    _receiptData += bytes;
}

void BQLogNetwork::didCompleteWithError(plat::URLSessionTask& task, const plat::Error* error)
{
    const char* method = "-[BQLogNetwork handleTask:data:error:complete:]";
    BQDebugLog::write(method, _url);
    BQDebugLog::write(method, _body);
    // A transport error outranks any bytes that came before it: a half-received answer is not
    // parsed.
    if (error) {
        BQDebugLog::write(method, error->localizedDescription());
        logFailure("failed: " + failureText(*error));
        finish(nullptr, error, std::nullopt);
        return;
    }
    // 0 stands for a task that has no response. The status only fills the log lines; the reply's
    // "code" decides whether the log was accepted.
    const long status = task.response() ? task.response()->statusCode : 0;
    std::string parseError;
    const std::optional<Value> reply = parseJson(_receiptData, &parseError);
    // Text that does not parse and JSON of another kind both fail here. "[]" parses but is no
    // object and gets the first message; "<html>" gets the second, with the parser's reason added
    // to that one alone.
    if (!reply || !reply->isDict()) {
        // An answer that is not an object cannot say the log was accepted.
        const plat::Error unreadable = localError(3840, reply ? "The log service's answer is not a JSON object."
                                                              : "The log service's answer "
                                                                "is not JSON: " +
                                                                    parseError);
        BQDebugLog::write(method, unreadable.localizedDescription());
        // The bytes may hold anything: only their size goes to the line.
        logFailure("got no reply: HTTP " + std::to_string(status) + ", " + std::to_string(_receiptData.size()) +
                   " bytes that are not a JSON object");
        finish(nullptr, &unreadable, std::nullopt);
        return;
    }
    BQDebugLog::write(method, describe(textOf(reply->find("message"))));
    const Text code = textOf(reply->find("code"));
    // A refusal is only logged: the completion still gets the reply and no error, so its receiver
    // must look at the code itself. A missing code is unequal to the accepted one and counts as a
    // refusal.
    if (code != std::string(kAcceptedCode)) {
        logFailure("answered code " + BQRedaction::loggableCode(code) + " (HTTP " + std::to_string(status) + ")");
    }
    // The reply lives in this function, so the completion must copy whatever it wants to keep.
    finish(&*reply, nullptr, logSessionResultAndError(&*reply, nullptr));
}

std::string BQLogNetwork::failureText(const plat::Error& error)
{
    return error.localizedDescription() + " (" + error.domain + " " + std::to_string(error.code) + ")";
}

void BQLogNetwork::logFailure(const std::string& what) const
{
    plat::log("BQLogNetwork: the %s log upload %s from %s", _URLType == kErrorLogType ? "error" : "activity",
              what.c_str(), BQRedaction::serverOf(_url).c_str());
}

// The completion is moved out before it is called, so a second finish would find nothing to call.
// The local pointer takes over from _self and keeps the object, and with it the address and body
// passed by reference, alive until the completion returns.
void BQLogNetwork::finish(const Value* reply, const plat::Error* error, const Text& errorID)
{
    Completion complete = std::move(_completeBlock);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly.
    _completeBlock = nullptr;
    std::shared_ptr<BQLogNetwork> keep = std::move(_self);
    _dataTask.reset();
    _session.reset();
    if (complete) {
        complete(reply, _url, _body, error, errorID, _URLType);
    }
}

Text BQLogNetwork::logSessionResultAndError(const Value* reply, const plat::Error* error) const
{
    if (reply) {
        return _URLType + describe(textOf(reply->find("code")));
    }
    if (error) {
        return errorIDWithError(*error);
    }
    return std::nullopt;
}

// Type "501" with code -1002 gives "5011002". The subtraction is done unsigned because negating
// the lowest int64_t would overflow.
std::string BQLogNetwork::errorIDWithError(const plat::Error& error) const
{
    const int64_t code = error.code;
    const uint64_t magnitude = code < 0 ? uint64_t(0) - uint64_t(code) : uint64_t(code);
    return _URLType + std::to_string(magnitude);
}

} // namespace cv
