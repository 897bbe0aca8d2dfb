/*
 * Gathers helpers for digests, encodings, dates, the layout scale and text checks, along with a
 * few values kept in the user defaults. The checks walk UTF-8 by code point and use ICU's
 * character classes, so letters of other scripts count as letters. replaceUnicode rewrites its
 * input into a quoted property-list string and lets readQuotedString resolve the escapes. The
 * setters share storeValue, which synchronizes at once; getSDKSteps differs from the other getters
 * in that reading clears its value.
 */
#include "Foundation/BQPublicFunction.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include <openssl/evp.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "Foundation/FileMD5Hash.h"
#include "plat/DefaultsStore.h"
#include "plat/Log.h"
#include "plat/ScreenSettings.h"
#include "plat/TextCodec.h"

namespace cv {

namespace {

const char* const kPhoneAreasKey = "OStrelPhoneAreas";
const char* const kQATypeKey = "OStrelQAType";
const char* const kStepsKey = "OstrelSDKSteps";
const char* const kStoreKey = "Brisqa_store_key";

std::string hexDigest(const EVP_MD* type, const std::string& bytes)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // EVP_Digest answers 1 on success; a failure becomes an empty string. MD5 gives 32 characters
    // and SHA-256 gives 64.
    if (EVP_Digest(bytes.data(), bytes.size(), md, &length, type, nullptr) != 1) {
        return std::string();
    }
    return plat::hexText(md, length);
}

// Letters, marks and numbers of every script: the platform's alphanumerics.
bool isAlphanumeric(UChar32 c)
{
    const int8_t type = u_charType(c);
    // The range works because ICU numbers its letter, mark and number categories in one unbroken
    // run; unassigned characters lie below it, punctuation and symbols above.
    return type >= U_UPPERCASE_LETTER && type <= U_OTHER_NUMBER;
}

// Blanks and line breaks of every script.
bool isBlank(UChar32 c)
{
    const int8_t type = u_charType(c);
    // ICU classes tab, the line breaks and U+0085 as control characters, not as spaces, so they
    // are named by code.
    return (c >= 0x09 && c <= 0x0d) || c == 0x85 || type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR ||
           type == U_PARAGRAPH_SEPARATOR;
}

// A piece of an address: not empty, and only alphanumerics, "_" and "-".
bool isAddressPiece(const std::string& piece)
{
    if (piece.empty()) {
        return false;
    }
    int32_t i = 0;
    const int32_t length = static_cast<int32_t>(piece.size());
    while (i < length) {
        UChar32 c;
        U8_NEXT(piece.data(), i, length, c);
        // U8_NEXT moves i past a whole sequence and sets c below zero for malformed UTF-8, which
        // makes the piece invalid.
        if (c < 0 || !(isAlphanumeric(c) || c == '_' || c == '-')) {
            return false;
        }
    }
    return true;
}

bool allPieces(const std::string& text)
{
    size_t start = 0;
    for (;;) {
        size_t dot = text.find('.', start);
        // Every part between dots is checked, the last one too. A leading, trailing or double dot
        // leaves an empty part, so "a..b" fails on its second piece.
        if (!isAddressPiece(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start))) {
            return false;
        }
        if (dot == std::string::npos) {
            return true;
        }
        start = dot + 1;
    }
}

// Skips blanks from byte i on; answers the index of the first other byte.
int32_t skipBlanks(const std::string& text, int32_t i)
{
    const int32_t length = static_cast<int32_t>(text.size());
    while (i < length) {
        int32_t next = i;
        UChar32 c;
        U8_NEXT(text.data(), next, length, c);
        // A malformed byte is no blank and stops the walk, so isPureInt then refuses the text.
        if (c < 0 || !isBlank(c)) {
            break;
        }
        i = next;
    }
    return i;
}

void appendUtf8(uint32_t cp, std::string* out)
{
    // The length of the sequence follows from the size of the code point: U+20AC falls in the
    // third range and becomes e2 82 ac.
    if (cp < 0x80) {
        *out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out += static_cast<char>(0xc0 | (cp >> 6));
        *out += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        *out += static_cast<char>(0xe0 | (cp >> 12));
        *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        *out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        *out += static_cast<char>(0xf0 | (cp >> 18));
        *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        *out += static_cast<char>(0x80 | (cp & 0x3f));
    }
}

// Reads a quoted string in the old property-list text form, starting at the
// opening quote: escapes \a \b \f \n \r \t \v, \UXXXX (UTF-16 units), \ooo
// (octal) and a backslash before any other character. False when it is not
// closed, or when anything but blanks follows it.
bool readQuotedString(const std::string& in, std::string* out)
{
    std::string result;
    std::u16string units; // pending UTF-16 units of \U escapes
    // A character beyond U+FFFF arrives as two \U escapes, so units are held back until something
    // else follows. The pair d83d de00 becomes 0x10000 + (0x3d << 10) + 0x200, which is U+1F600.
    auto flushUnits = [&] {
        for (size_t k = 0; k < units.size(); ++k) {
            uint32_t u = units[k];
            if (u >= 0xd800 && u < 0xdc00 && k + 1 < units.size() && units[k + 1] >= 0xdc00 && units[k + 1] < 0xe000) {
                appendUtf8(0x10000 + ((u - 0xd800) << 10) + (units[k + 1] - 0xdc00), &result);
                ++k;
            } else if (u >= 0xd800 && u < 0xe000) {
                // Half a pair has no UTF-8 form, so the replacement character takes its place.
                appendUtf8(0xfffd, &result);
            } else {
                appendUtf8(u, &result);
            }
        }
        units.clear();
    };
    size_t i = 1;
    bool closed = false;
    while (i < in.size()) {
        char c = in[i++];
        if (c == '"') {
            closed = true;
            break;
        }
        if (c != '\\') {
            // Pending units come before this character in the text and must be written out first.
            flushUnits();
            result += c;
            continue;
        }
        if (i >= in.size()) {
            return false;
        }
        char e = in[i++];
        if (e == 'U') {
            uint32_t v = 0;
            // Takes up to four digits and stops at the first character that is not one: "\U41"
            // before a blank gives 0x41, and no digit at all gives 0.
            for (int k = 0; k < 4 && i < in.size() && plat::hexDigitValue(in[i]) >= 0; ++k, ++i) {
                v = v * 16 + static_cast<uint32_t>(plat::hexDigitValue(in[i]));
            }
            units.push_back(static_cast<char16_t>(v));
            continue;
        }
        flushUnits();
        if (e >= '0' && e <= '7') {
            uint32_t v = static_cast<uint32_t>(e - '0');
            // With the digit already read this makes three at most: "\101" is 64 + 1 = 65, the
            // letter A. Values above 0x7f are written as UTF-8 and not as a single byte.
            for (int k = 0; k < 2 && i < in.size() && in[i] >= '0' && in[i] <= '7'; ++k, ++i) {
                v = v * 8 + static_cast<uint32_t>(in[i] - '0');
            }
            appendUtf8(v, &result);
            continue;
        }
        switch (e) {
        case 'a':
            result += '\a';
            break;
        case 'b':
            result += '\b';
            break;
        case 'f':
            result += '\f';
            break;
        case 'n':
            result += '\n';
            break;
        case 'r':
            result += '\r';
            break;
        case 't':
            result += '\t';
            break;
        case 'v':
            result += '\v';
            break;
        default:
            result += e;
            break;
        }
    }
    // The string may end right after a \U escape, with units still pending.
    flushUnits();
    // At this point i stands just past the closing quote, so the search sees what follows the
    // string and not its content.
    if (!closed || in.find_first_not_of(" \t\r\n", i) != std::string::npos) {
        return false;
    }
    *out = std::move(result);
    return true;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text. Without that, replacing a quote by a backslash
    // and a quote would find the new quote again and never end. from must not be empty.
    for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
    }
    return text;
}

void storeValue(const char* key, const std::optional<Value>& value)
{
    plat::DefaultsStore& defaults = plat::DefaultsStore::standard();
    defaults.set(key, value);
    defaults.synchronize();
}

} // namespace

std::string BQPublicFunction::md5(const std::string& text)
{
    return hexDigest(EVP_md5(), text);
}

Text BQPublicFunction::getFileMD5WithPath(const std::string& path)
{
    return FileMD5HashCreateWithPath(path, 8192);
}

std::string BQPublicFunction::base64Encoding(const std::string& text)
{
    return plat::base64Encode(text);
}

std::string BQPublicFunction::base64EncodingWithData(const std::vector<uint8_t>& bytes)
{
    return plat::base64Encode(std::string(bytes.begin(), bytes.end()));
}

Text BQPublicFunction::hashedValueForAccountName(const std::string& name)
{
    if (name.size() >= (size_t(1) << 32)) {
        // The name is cut in the log line: the whole of it would not fit one.
        plat::log("Account name too long to hash: %.64s", name.c_str());
        return std::nullopt;
    }
    const std::string hex = hexDigest(EVP_sha256(), name);
    std::string grouped;
    // The 64 digits become eight groups of eight with seven hyphens, 71 characters in all. If the
    // digest failed, the result is an empty text and not nothing.
    for (size_t i = 0; i < hex.size(); i += 8) {
        if (i > 0) {
            grouped += '-';
        }
        grouped += hex.substr(i, 8);
    }
    return grouped;
}

std::string BQPublicFunction::getCurrentTimestamp()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // Counts whole seconds, while dateFromTimestamp expects milliseconds, so this text cannot be
    // passed to it unconverted.
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

std::string BQPublicFunction::dateFromTimestamp(const std::string& milliseconds)
{
    // Rounds down and not towards zero: "1500" gives second 1, and "-500" gives -1, the last
    // second before the epoch.
    const double seconds = std::floor(Value(milliseconds).doubleValue() / 1000.0);
    // Past what the calendar functions take, there is no date to print.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e15) {
        return std::string();
    }
    // The range check has to come first, as converting a double that does not fit the integer type
    // is undefined.
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // Fills the caller's own struct, so threads do not share a result. The date is in the device's
    // time zone; null means the year does not fit.
    if (::localtime_r(&t, &local) == nullptr) {
        return std::string();
    }
    char buf[64];
    return std::string(buf, std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local));
}

double BQPublicFunction::proportion()
{
    const plat::Size bounds = plat::ScreenSettings::getBounds().size;
    // The shorter side gives the same scale in portrait and landscape.
    const double shorter = std::min(bounds.width, bounds.height);
    if (plat::ScreenSettings::getIdiom() == plat::DeviceIdiom::Phone) {
        // A phone 375 points wide has the scale 1, and one 414 wide has 1.104.
        return shorter / 375.0;
    }
    // On other devices four fifths of the shorter side is measured against 348.75: 768 points give
    // 614.4 / 348.75, about 1.76.
    return shorter * 0.8 / 348.75;
}

bool BQPublicFunction::validateEmail(const std::string& text)
{
    // The dot may stand on either side of the "@"; "a@b" has none and fails here.
    if (text.find('@') == std::string::npos || text.find('.') == std::string::npos) {
        return false;
    }
    const size_t at = text.find('@');
    // A second "@" after the first is a forbidden character of the domain.
    return allPieces(text.substr(0, at)) && allPieces(text.substr(at + 1));
}

bool BQPublicFunction::isPureInt(const std::string& text)
{
    const int32_t length = static_cast<int32_t>(text.size());
    int32_t i = skipBlanks(text, 0);
    if (i < length && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    const int32_t digits = i;
    while (i < length && text[i] >= '0' && text[i] <= '9') {
        ++i;
    }
    // Blanks or a sign without a digit are not a number.
    if (i == digits) {
        return false;
    }
    // Blanks may surround the number but not divide it: " +12 " passes, "12 3" does not. No value
    // is computed, so a run of digits of any length passes without overflow.
    return skipBlanks(text, i) == length;
}

bool BQPublicFunction::isPhoneNumber(const std::string& text)
{
    // The sign and outer blanks that isPureInt allows are allowed here too, so "+4930" passes.
    return !text.empty() && isPureInt(text);
}

Text BQPublicFunction::replaceUnicode(const std::string& text)
{
    std::string escaped = replaceAll(text, "\\u", "\\U");
    // Quotes inside the text are escaped before the outer pair goes on; otherwise the first of
    // them would close the string early.
    escaped = "\"" + replaceAll(escaped, "\"", "\\\"") + "\"";
    std::string parsed;
    if (!readQuotedString(escaped, &parsed)) {
        return std::nullopt;
    }
    // What is replaced here is the four visible characters backslash, r, backslash, n, left over
    // when the input had doubled backslashes. A real carriage return and line feed stay as they
    // are.
    return replaceAll(parsed, "\\r\\n", "\n");
}

std::string BQPublicFunction::encodeToPercentEscapeString(const std::string& text)
{
    return plat::percentEncode(text, plat::kUnreservedPunctuation);
}

std::string BQPublicFunction::encodeURLString(const std::string& text)
{
    // Separators such as "/", "?" and "&" are on the list, so a whole address keeps its structure.
    // The percent sign is not, so text that is already encoded gets encoded a second time.
    return plat::percentEncode(text, "-._~!$&'()*+,;=:@/?");
}

void BQPublicFunction::setPhoneAreas(const std::optional<Value>& areas)
{
    storeValue(kPhoneAreasKey, areas);
}
std::optional<Value> BQPublicFunction::getPhoneAreas()
{
    return plat::DefaultsStore::standard().get(kPhoneAreasKey);
}
void BQPublicFunction::setQAquestionType(const std::optional<Value>& types)
{
    storeValue(kQATypeKey, types);
}
std::optional<Value> BQPublicFunction::getQAquestionType()
{
    return plat::DefaultsStore::standard().get(kQATypeKey);
}

void BQPublicFunction::setSDKSteps(const Text& steps)
{
    storeValue(kStepsKey, steps ? std::optional<Value>(Value(*steps)) : std::nullopt);
}

Text BQPublicFunction::getSDKSteps()
{
    auto steps = plat::DefaultsStore::standard().get(kStepsKey);
    if (steps) {
        // Steps are handed out once: the entry is cleared after the read, and the next call gives
        // nothing until setSDKSteps stores new ones.
        storeValue(kStepsKey, std::nullopt);
    }
    return steps ? textOf(&*steps) : std::nullopt;
}

void BQPublicFunction::set_store_ing(bool purchasing)
{
    storeValue(kStoreKey, Value(purchasing));
}

bool BQPublicFunction::get_store_ing()
{
    auto v = plat::DefaultsStore::standard().get(kStoreKey);
    // A flag that was never stored reads as false.
    return v && v->boolValue();
}

} // namespace cv
