/*
 * Sends a studio API call as a POST and turns its answer into a verdict. post decodes the path,
 * puts the base address into it, encodes the fields and hands the request to a session whose
 * delegate is a StudioTask. That task gathers the status, address and bytes; its finish asks judge
 * for the verdict, logs the outcome and runs the completion. A base address that is not https
 * skips the network but ends in the same finish. The base override and the reply bounds are
 * process-wide and read when post is called, so they must be set before it.
 */
#include "YKStudioRequest.h"

#include <cctype>
#include <memory>
#include <optional>

#include "AppBuildSettings.h"
#include "Core/BQRedaction.h"
#include "Core/CVJson.h"
#include "YKSDK.h"
#include "base/fwLog.h"
#include "plat/MainLoop.h"
#include "plat/TextCodec.h"
#include "plat/URLError.h"
#include "plat/URLSession.h"

const char* const YKStudioRequest::kVerifyPath = "JUAvQVBJL3ZlcmlmeVNkLmFzaHg=";
const char* const YKStudioRequest::kOrderIdPath = "JUAvQVBJL2dlbmVyYXRlT3JkZXJJZA==";
const char* const YKStudioRequest::kGameInfoPath = "JUAvQVBJL3NhdmVVc2VyR2FtZUluZm8=";

namespace {

std::optional<std::string>& baseOverride()
{
    // Optional rather than a plain string, so an address set to empty text still counts as set;
    // baseAddress then returns it and post fails the call.
    static std::optional<std::string> base;
    return base;
}

struct ReplyLimits {
    int64_t bytes = YKStudioRequest::kMaxReplyBytes;
    double seconds = YKStudioRequest::kReplySeconds;
};

ReplyLimits& replyLimits()
{
    static ReplyLimits limits;
    return limits;
}

// A reply body as a log line: JSON with its secrets masked, else its size.
std::string loggableBody(const std::string& body)
{
    // Parsed and written again instead of logged raw, because the masking works on the decoded
    // value. Text that does not parse, or a value that cannot be written back, shows only its
    // size, so a body cut short in transfer does not put its raw text in the log.
    if (std::optional<plat::Value> value = cv::parseJson(body)) {
        if (std::optional<std::string> text = cv::writeJson(cv::BQRedaction::redactValue(*value))) {
            return *text;
        }
    }
    return "(" + std::to_string(body.size()) + " bytes, not JSON)";
}

// The call a path stands for, as its failure line names it.
const char* callName(const char* encodedPathFormat)
{
    // A std::string, so the comparisons below look at the characters; == on two char pointers
    // would compare addresses.
    const std::string path = encodedPathFormat;
    if (path == YKStudioRequest::kVerifyPath) {
        return "sign-in check";
    }
    if (path == YKStudioRequest::kOrderIdPath) {
        return "order id";
    }
    if (path == YKStudioRequest::kGameInfoPath) {
        return "player information";
    }
    return "studio";
}

// What went wrong, for the failure line: never the studio's message or
// data, which the player's screens show.
std::string failureOf(const YKStudioReply& reply, long status, const plat::Error* error)
{
    switch (reply.outcome) {
    case YKStudioReply::Outcome::TransportFailure:
        // The domain and code tell apart errors with similar texts, as in "The studio's address is
        // not https (YKSDK -1)".
        return error != nullptr ? reply.description + " (" + error->domain + " " + std::to_string(error->code) + ")"
                                : reply.description;
    case YKStudioReply::Outcome::BadStatus:
        return "answered HTTP " + std::to_string(status);
    case YKStudioReply::Outcome::Refused:
        // judge leaves the value null when the body held no JSON object. That separates a reply in
        // the wrong form from a real refusal such as {"Code":5}, logged as "refused with Code 5".
        if (reply.reply.isNull()) {
            return "answered HTTP " + std::to_string(status) + " without a JSON object";
        }
        if (const plat::Value* code = reply.reply.find("Code"); code && code->isNumber()) {
            return "refused with Code " + std::to_string(code->integerValue());
        }
        return "refused without a numeric Code";
    case YKStudioReply::Outcome::Succeeded:
        break;
    }
    return std::string();
}

// Collects one task's answer and hands the verdict over when it ends.
class StudioTask : public plat::URLSessionDelegate {
public:
    StudioTask(std::string call, std::string server, int64_t maximumBytes, YKStudioRequest::Completion completion)
        : _call(std::move(call)), _server(std::move(server)), _maximumBytes(maximumBytes),
          _completion(std::move(completion))
    {
    }

    void didReceiveResponse(plat::URLSessionTask&, const plat::HTTPURLResponse& response) override
    {
        // Stays 0, with an empty address, when the transfer fails before a response arrives; the
        // response log line then shows that 0.
        _status = response.statusCode;
        _url = response.URL;
    }
    // The session ends the transfer at the bound: what arrives fits.
    void didReceiveData(plat::URLSessionTask&, const std::string& bytes) override { _body += bytes; }
    void didCompleteWithError(plat::URLSessionTask&, const plat::Error* error) override { finish(error); }

    void finish(const plat::Error* error)
    {
        YKStudioReply reply;
        // An error leaves the outcome at its default, TransportFailure, even if a 200 had already
        // arrived. The oversize error gets its own text, naming the bound this task was created
        // with.
        if (error && error->domain == plat::kURLErrorDomain && error->code == plat::URLErrorDataLengthExceedsMaximum) {
            reply.description = "The studio's reply is larger than " + std::to_string(_maximumBytes) + " bytes";
        } else if (error) {
            reply.description = error->localizedDescription();
        }
        fw::log("error:%s", reply.description.empty() ? "(null)" : reply.description.c_str());
        fw::log("response:%s %ld", _url.c_str(), _status);
        fw::log("body:%s", loggableBody(_body).c_str());
        if (!error) {
            // Replaces the whole reply, so judge alone decides the outcome of an answer that came
            // in without an error.
            reply = YKStudioRequest::judge(_status, _body);
        }
        if (reply.outcome != YKStudioReply::Outcome::Succeeded) {
            fw::log("YKStudioRequest: the %s call failed: %s from %s", _call.c_str(),
                    failureOf(reply, _status, error).c_str(), _server.c_str());
        }
        if (_completion) {
            // Moved to a local first, so the callable stays alive through its own run even if that
            // run releases this task. No member is touched afterwards.
            YKStudioRequest::Completion completion = std::move(_completion);
            completion(reply);
        }
    }

private:
    std::string _call;
    std::string _server;
    int64_t _maximumBytes;
    YKStudioRequest::Completion _completion;
    long _status = 0;
    std::string _url;
    std::string _body;
};

} // namespace

YKStudioReply YKStudioRequest::judge(long status, const std::string& body)
{
    YKStudioReply reply;
    // The status is decided before the body is looked at: a 500 carrying {"Code":0} is still
    // BadStatus, and its reply stays null.
    if (status < 200 || status > 299) {
        reply.outcome = YKStudioReply::Outcome::BadStatus;
        return reply;
    }
    std::optional<plat::Value> value = cv::parseJson(body);
    // Only an object is kept. For a 200 with the body [0] the reply stays null, no "Code" is found
    // and the outcome is Refused.
    if (value && value->isDict()) {
        reply.reply = std::move(*value);
    }
    reply.outcome =
        codeIsZero(reply.reply.find("Code")) ? YKStudioReply::Outcome::Succeeded : YKStudioReply::Outcome::Refused;
    return reply;
}

plat::Value YKStudioReply::data() const
{
    const plat::Value* found = reply.find("Data");
    return found ? *found : plat::Value();
}

std::string YKStudioRequest::fieldText(const plat::Value& value)
{
    return value.isString() ? value.string() : value.description();
}

std::string YKStudioRequest::formBody(const Fields& fields)
{
    std::string body;
    for (const auto& field : fields) {
        // Each pair adds at least its "=", so an empty body means the first pair. (a, "1&2") and
        // (b, 6.0) become a=1%262&b=6.
        if (!body.empty()) {
            body += '&';
        }
        body += plat::percentEncode(field.first) + "=" + plat::percentEncode(fieldText(field.second));
    }
    return body;
}

bool YKStudioRequest::codeIsZero(const plat::Value* code)
{
    if (!code) {
        return false;
    }
    if (code->isInteger() || code->isReal()) {
        return code->integerValue() == 0;
    }
    if (!code->isString()) {
        return false;
    }
    // A text counts only when it starts with digits (after blanks and a
    // sign), so "abc" is no success.
    const std::string& text = code->string();
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        ++at;
    }
    // For " -0" the scan stops at index 2, on the digit, and the text counts as zero. An empty
    // text or a lone "+" runs to the end, which the size test catches before the character is
    // read.
    return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && code->integerValue() == 0;
}

void YKStudioRequest::setReplyLimits(int64_t maximumBytes, double deadlineSeconds)
{
    // Calls already posted keep the bounds they were given, since post copies these values into
    // the request and the task.
    replyLimits() = ReplyLimits{maximumBytes, deadlineSeconds};
}

void YKStudioRequest::resetReplyLimits()
{
    replyLimits() = ReplyLimits();
}

int64_t YKStudioRequest::maximumReplyBytes()
{
    return replyLimits().bytes;
}

double YKStudioRequest::replyDeadline()
{
    return replyLimits().seconds;
}

void YKStudioRequest::setBaseAddress(const std::string& base)
{
    baseOverride() = base;
}

void YKStudioRequest::clearBaseAddress()
{
    baseOverride().reset();
}

std::string YKStudioRequest::baseAddress()
{
    if (baseOverride()) {
        return *baseOverride();
    }
    // An empty entry counts as missing and falls through to the build's address, unlike an empty
    // override.
    if (std::optional<std::string> game = YKSDK::readConfig(kBaseAddressKey); game && !game->empty()) {
        return *game;
    }
    return AppBuildSettings::studioApiBase();
}

void YKStudioRequest::post(const char* encodedPathFormat, const Fields& fields, Completion completion)
{
    std::string format;
    plat::base64Decode(encodedPathFormat, &format);
    const std::string base = baseAddress();
    std::string address = format;
    // Only the first "%@" is replaced, so "%@/x" with a base B gives B/x. A format without the
    // mark is used as it is.
    if (size_t at = address.find("%@"); at != std::string::npos) {
        address.replace(at, 2, base);
    }
    const std::string body = formBody(fields);
    fw::log("request:%s", address.c_str());
    fw::log("body:%s", cv::BQRedaction::redactFormBody(body).c_str());

    // Built before the address check, so that a refused address and a real transfer end in the
    // same finish, with the same log lines and completion.
    auto task = std::make_shared<StudioTask>(callName(encodedPathFormat), cv::BQRedaction::serverOf(address),
                                             maximumReplyBytes(), std::move(completion));
    // Compares the first eight characters, case included; a shorter base simply does not match.
    if (base.compare(0, 8, "https://") != 0) {
        // The session id and token travel in these requests: never in the clear.
        plat::MainLoop::post([task] {
            plat::Error error{"YKSDK", -1,
                              plat::Value::dict({{"NSLocalizedDescription", "The studio's address is not https"}})};
            // The pointer to the local error is enough: finish uses it before returning and does
            // not keep it.
            task->finish(&error);
        });
        return;
    }
    plat::URLRequest request;
    request.setURL(address);
    request.setHTTPMethod("POST");
    request.setHTTPBody(body);
    request.setMaximumAnswerBytes(maximumReplyBytes());
    request.setDeadlineInterval(replyDeadline());
    // The session id and token stay with the studio's server.
    request.setRedirectPolicy(plat::URLRequest::RedirectPolicy::SameServer);
    // The transport sends a POST body with its length and the form type.
    auto session =
        plat::URLSession::sessionWithConfiguration(plat::URLSessionConfiguration::defaultSessionConfiguration(), task);
    session->dataTaskWithRequest(request)->resume();
    // This session serves the one task above, so it is closed to new work right after the start;
    // the running task still completes.
    session->finishTasksAndInvalidate();
}
