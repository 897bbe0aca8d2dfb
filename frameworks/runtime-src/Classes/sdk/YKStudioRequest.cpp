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
#include "plat/URLSession.h"

const char* const YKStudioRequest::kVerifyPath = "JUAvQVBJL3ZlcmlmeVNkLmFzaHg=";
const char* const YKStudioRequest::kOrderIdPath = "JUAvQVBJL2dlbmVyYXRlT3JkZXJJZA==";
const char* const YKStudioRequest::kGameInfoPath = "JUAvQVBJL3NhdmVVc2VyR2FtZUluZm8=";

namespace {

std::optional<std::string>& baseOverride()
{
    static std::optional<std::string> base;
    return base;
}

// A reply body as a log line: JSON with its secrets masked, else its size.
std::string loggableBody(const std::string& body)
{
    if (std::optional<plat::Value> value = cv::parseJson(body)) {
        if (std::optional<std::string> text = cv::writeJson(cv::BQRedaction::redactValue(*value))) {
            return *text;
        }
    }
    return "(" + std::to_string(body.size()) + " bytes, not JSON)";
}

// Collects one task's answer and hands the verdict over when it ends.
class StudioTask : public plat::URLSessionDelegate {
public:
    explicit StudioTask(YKStudioRequest::Completion completion) : _completion(std::move(completion)) {}

    void didReceiveResponse(plat::URLSessionTask&, const plat::HTTPURLResponse& response) override
    {
        _status = response.statusCode;
        _url = response.URL;
    }
    void didReceiveData(plat::URLSessionTask& task, const std::string& bytes) override
    {
        if (_tooLarge) {
            return;
        }
        if (_body.size() + bytes.size() > YKStudioRequest::kMaxReplyBytes) {
            _tooLarge = true;
            _body.clear();
            task.cancel();
            return;
        }
        _body += bytes;
    }
    void didCompleteWithError(plat::URLSessionTask&, const plat::Error* error) override { finish(error); }

    void finish(const plat::Error* error)
    {
        YKStudioReply reply;
        if (_tooLarge) {
            reply.description =
                "The studio's reply is larger than " + std::to_string(YKStudioRequest::kMaxReplyBytes) + " bytes";
        } else if (error) {
            reply.description = error->localizedDescription();
        }
        fw::log("error:%s", reply.description.empty() ? "(null)" : reply.description.c_str());
        fw::log("response:%s %ld", _url.c_str(), _status);
        fw::log("body:%s", loggableBody(_body).c_str());
        if (!_tooLarge && !error) {
            reply = YKStudioRequest::judge(_status, _body);
        }
        if (_completion) {
            YKStudioRequest::Completion completion = std::move(_completion);
            completion(reply);
        }
    }

private:
    YKStudioRequest::Completion _completion;
    long _status = 0;
    std::string _url;
    std::string _body;
    bool _tooLarge = false;
};

} // namespace

YKStudioReply YKStudioRequest::judge(long status, const std::string& body)
{
    YKStudioReply reply;
    if (status < 200 || status > 299) {
        reply.outcome = YKStudioReply::Outcome::BadStatus;
        return reply;
    }
    std::optional<plat::Value> value = cv::parseJson(body);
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
    return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && code->integerValue() == 0;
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
    if (size_t at = address.find("%@"); at != std::string::npos) {
        address.replace(at, 2, base);
    }
    const std::string body = formBody(fields);
    fw::log("request:%s", address.c_str());
    fw::log("body:%s", cv::BQRedaction::redactFormBody(body).c_str());

    auto task = std::make_shared<StudioTask>(std::move(completion));
    if (base.compare(0, 8, "https://") != 0) {
        // The session id and token travel in these requests: never in the clear.
        plat::MainLoop::post([task] {
            plat::Error error{"YKSDK", -1,
                              plat::Value::dict({{"NSLocalizedDescription", "The studio's address is not https"}})};
            task->finish(&error);
        });
        return;
    }
    plat::URLRequest request;
    request.setURL(address);
    request.setHTTPMethod("POST");
    request.setHTTPBody(body);
    // The transport sends a POST body with its length and the form type.
    auto session =
        plat::URLSession::sessionWithConfiguration(plat::URLSessionConfiguration::defaultSessionConfiguration(), task);
    session->dataTaskWithRequest(request)->resume();
    session->finishTasksAndInvalidate();
}
