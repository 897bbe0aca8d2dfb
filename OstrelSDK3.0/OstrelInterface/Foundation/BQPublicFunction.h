// The SDK's toolbox: digests and encodings for signatures and uploads, the
// request timestamp and date texts, input checks for e-mail addresses and
// phone numbers, percent-escaping, the layout scale every view multiplies its
// sizes by, and four small values kept in the user defaults.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Core/CVValue.h"

namespace cv {

class BQPublicFunction {
public:
    // 32 lower-case hexadecimal digits of the MD5 of the text's bytes.
    static std::string md5(const std::string& text);
    // The MD5 of a file, read in chunks of 8192 bytes; nothing when the file
    // cannot be read.
    static Text getFileMD5WithPath(const std::string& path);
    static std::string base64Encoding(const std::string& text);
    static std::string base64EncodingWithData(const std::vector<uint8_t>& bytes);
    // The SHA-256 of the account name as eight groups of eight lower-case
    // hexadecimal digits joined by "-" (71 characters); nothing for a name of
    // 4 GiB or more.
    static Text hashedValueForAccountName(const std::string& name);
    // Whole seconds since 1970 (UTC), in decimal.
    static std::string getCurrentTimestamp();
    // Milliseconds since 1970 as the local "yyyy-MM-dd HH:mm:ss".
    static std::string dateFromTimestamp(const std::string& milliseconds);
    // The layout scale: the screen's shorter side in points over 375 on a
    // phone, times 0.8 over 348.75 on anything else.
    static double proportion();
    static bool validateEmail(const std::string& text);
    // One integer (blanks around it, an optional sign, any number of digits).
    static bool isPureInt(const std::string& text);
    static bool isPhoneNumber(const std::string& text);
    // Turns "\uXXXX" escapes of a server's answer into characters; nothing
    // when the text does not read as an escaped string.
    static Text replaceUnicode(const std::string& text);
    // Percent-escapes (UTF-8, upper-case hexadecimal) every byte except
    // letters, digits and "-", "_", ".", "~".
    static std::string encodeToPercentEscapeString(const std::string& text);
    // Percent-escapes (UTF-8, upper-case hexadecimal) what may not stand in
    // an address: letters, digits, "-._~" and "!$&'()*+,;=:@/?" stay; "%"
    // and "#" are escaped too, so that the text arrives as written.
    static std::string encodeURLString(const std::string& text);

    static void setPhoneAreas(const std::optional<Value>& areas);
    static std::optional<Value> getPhoneAreas();
    static void setQAquestionType(const std::optional<Value>& types);
    static std::optional<Value> getQAquestionType();
    static void setSDKSteps(const Text& steps);
    // The stored trail, once: reading it removes it.
    static Text getSDKSteps();
    static void set_store_ing(bool purchasing);
    static bool get_store_ing();
};

// A length in the windows' design points at the screen's layout scale.
inline double scaled(double points)
{
    return points * BQPublicFunction::proportion();
}

} // namespace cv
