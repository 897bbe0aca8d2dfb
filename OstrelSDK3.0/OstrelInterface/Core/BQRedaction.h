// Secrets kept out of every log line and every stored or uploaded log
// record: passwords, recovery and verification codes, session ids, tokens,
// signatures and authorisations, wherever they appear by name in a form body
// or a reply.
#pragma once

#include <string>

#include "Core/CVValue.h"

namespace cv {

class BQRedaction {
public:
    // What a secret's value is replaced by.
    static const char* const kMask; // "<redacted>"

    // "password", "oldPwd", "newPwd", "randPwd", "randomPwd", "token",
    // "sdkToken", "sessionid", "signature", "authorization", "smscode",
    // "mailcode", "validCode", "LoginInfo"; letter case does not matter.
    static bool isSecretName(const std::string& name);

    // The form body with the value of every secret pair masked; the other
    // pairs, their order and their escaping as they were. Names are compared
    // decoded, so escaping a name does not hide it.
    static std::string redactFormBody(const std::string& body);

    // A copy in which every dictionary entry under a secret name, at any
    // depth, holds the mask instead of its value.
    static Value redactValue(const Value& value);

    // An address as a log line names it: "scheme://host[:port]", or
    // "scheme:" for an address without a host ("javascript:"); never its
    // user and password (all before the last "@"), path, query or fragment,
    // which may carry tokens. The host (a name of ASCII letters, digits,
    // "-", ".", "_" and "~", or an IPv6 literal in brackets) ends at the
    // first character it cannot hold, and so does the port (digits): what
    // follows is left out. "an address without a scheme" for anything else.
    static std::string serverOf(const std::string& url);

    // A reply's code as a log line names it: a short word of letters,
    // digits and "-" (at most 16) as it is, "(none)" without one; anything
    // else (a server's text, control characters) is not repeated.
    static std::string loggableCode(const Text& code);
};

} // namespace cv
