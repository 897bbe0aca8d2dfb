// The studio's HTTP API: a form-encoded POST to a path under one HTTPS base
// address, answered with a JSON object holding "Code" (0 means success),
// "Message" and "Data". The completion runs once, on the main loop, with the
// road's verdict. Request and reply are logged with their secrets masked,
// and a call that does not succeed logs one line more: the call, what went
// wrong and the server's scheme and host.
//
// The answers are bounded as the publisher SDK's JSON calls are: 1 MB and
// 60 s from the start, however slowly the bytes come; the transfer stops at
// either. A redirect is followed on the studio's server only, so the session
// id and token never reach another one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Network/BQAnswerLimits.h"
#include "plat/Value.h"

struct YKStudioReply {
    enum class Outcome {
        TransportFailure, // no answer: `description` says why
        BadStatus,        // an HTTP status outside 200 to 299: ends the road without an event
        Refused,          // "Code" missing or not 0, or a body that is not a JSON object
        Succeeded,
    };
    Outcome outcome = Outcome::TransportFailure;
    std::string description;
    plat::Value reply; // the decoded JSON object (Refused and Succeeded), else null

    // "Message" when it is a text.
    const std::string* message() const { return reply.findString("Message"); }
    // "Data", or null.
    plat::Value data() const;
};

class YKStudioRequest {
public:
    // The three paths, with "%@" where the base address goes, kept as
    // standard Base64.
    static const char* const kVerifyPath;   // sign-in verification
    static const char* const kOrderIdPath;  // order id
    static const char* const kGameInfoPath; // player information
    // A longer reply, or one still arriving after the deadline, is refused
    // as a transport failure.
    static constexpr int64_t kMaxReplyBytes = cv::BQAnswerLimits::kReplyBytes;
    static constexpr double kReplySeconds = cv::BQAnswerLimits::kReplySeconds;
    // Other bounds for the requests posted from now on (tests: a small
    // bound fails at once); reset puts the two above back.
    static void setReplyLimits(int64_t maximumBytes, double deadlineSeconds);
    static void resetReplyLimits();
    static int64_t maximumReplyBytes();
    static double replyDeadline();

    using Fields = std::vector<std::pair<std::string, plat::Value>>;
    using Completion = std::function<void(const YKStudioReply& reply)>;

    static void post(const char* encodedPathFormat, const Fields& fields, Completion completion);

    // key=value pairs joined by "&", each side form-encoded (everything but
    // letters, digits and "-._~" as %XX per UTF-8 byte), so a player's "&",
    // "=" or "+" arrives as typed.
    static std::string formBody(const Fields& fields);
    // A value as a field's text: texts as they are, numbers in their
    // shortest form (6 for 6.0, 0.99 for 0.99).
    static std::string fieldText(const plat::Value& value);
    // The verdict on an answer that arrived: its status, then its JSON.
    static YKStudioReply judge(long status, const std::string& body);
    // Whether "Code" reads as the integer 0 (a number, or a text of digits).
    static bool codeIsZero(const plat::Value* code);

    // The key of ykConf.plist that names the game's studio address.
    static constexpr const char* kBaseAddressKey = "StudioAPIBase";
    // The base address: the one set (the program's --studio-api, tests),
    // else the game folder's (ykConf.plist's "StudioAPIBase"), else the
    // build's. Only https addresses are used; any other fails every request.
    static void setBaseAddress(const std::string& base);
    static void clearBaseAddress();
    static std::string baseAddress();
};
