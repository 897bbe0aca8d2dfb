/*
 * Writes bytes as hexadecimal, percent-escaped and Base64 text and reads the last two back, with
 * no state kept between calls. The percent codec rests on the hexadecimal helpers for reading and
 * writing its digits. Base64 decoding maps characters to six-bit values, gathers four of them into
 * 24 bits and lets one helper cut those into bytes; the readings differ in how they treat "=" and
 * leftover characters. The decoded bytes grow in a local string that is handed over at the end,
 * which is how a rejected text leaves the caller's string alone.
 */
#include "plat/TextCodec.h"

#include <cstdint>

namespace plat {

// ---------------------------------------------------------------- hexadecimal

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

void appendHex(std::string* out, unsigned char byte, HexCase letters)
{
    const char* digits = letters == HexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // The high four bits pick the first digit: 0xAF gives the indexes 10 and 15. As the byte is
    // unsigned, neither index can be negative.
    out->push_back(digits[byte >> 4]);
    out->push_back(digits[byte & 15]);
}

std::string hexText(const void* bytes, size_t count, HexCase letters)
{
    std::string out;
    out.reserve(count * 2);
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < count; ++i) {
        appendHex(&out, p[i], letters);
    }
    return out;
}

// ------------------------------------------------------------ percent escapes

std::string percentDecode(std::string_view text, PlusSign plus)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        int high = -1;
        int low = -1;
        // Both digits must lie inside the text: for "%41" the last index is 2, below the size 3,
        // while "%4" fails the test and is copied unchanged.
        if (c == '%' && i + 2 < text.size()) {
            high = hexDigitValue(text[i + 1]);
            low = hexDigitValue(text[i + 2]);
        }
        if (high >= 0 && low >= 0) {
            out += static_cast<char>(high * 16 + low);
            // Skips the two digits; the loop's own step passes the "%". Decoded bytes are not read
            // again, so "%2541" gives "%41".
            i += 2;
        } else if (c == '+' && plus == PlusSign::Blank) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::string percentEncode(std::string_view text, std::string_view kept)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Fixed ASCII ranges do not depend on the locale. The bytes of a UTF-8 character fall
        // outside them and are escaped one by one: 0xC3 0xA9 becomes "%C3%A9" unless kept.
        const bool alphanumeric = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (alphanumeric || (c != '\0' && kept.find(c) != std::string_view::npos)) {
            out += c;
        } else {
            out += '%';
            appendHex(&out, static_cast<unsigned char>(c), HexCase::Upper);
        }
    }
    return out;
}

// ---------------------------------------------------------------------- Base64

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kAlphabet, so the two must change together. -1 marks a byte outside the alphabet,
// "=" included, which callers handle first.
int sextet(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

// Writes the top one to three bytes of a 24-bit group, high byte first. Lower bits are dropped, so
// a short group must be shifted up before the call.
void appendGroup(uint32_t bits, int bytes, std::string* out)
{
    out->push_back(static_cast<char>((bits >> 16) & 0xff));
    if (bytes > 1) {
        out->push_back(static_cast<char>((bits >> 8) & 0xff));
    }
    if (bytes > 2) {
        out->push_back(static_cast<char>(bits & 0xff));
    }
}

// Standard and DropUnpadded: the first "=" ends the text.
bool decodeToPadding(std::string_view text, bool dropUnpadded, std::string* out)
{
    uint32_t group = 0;
    int count = 0;
    bool padded = false;
    for (const char c : text) {
        if (c == '=') {
            padded = true;
            break;
        }
        const int v = sextet(static_cast<unsigned char>(c));
        if (v < 0) {
            continue;
        }
        group = (group << 6) | static_cast<uint32_t>(v);
        if (++count == 4) {
            appendGroup(group, 3, out);
            group = 0;
            count = 0;
        }
    }
    // Whole groups were written inside the loop, so returning here loses at most the last three
    // characters.
    if (dropUnpadded && !padded) {
        return true;
    }
    // Two or three characters carry one or two bytes; one carries none.
    if (count == 1) {
        return false;
    }
    if (count >= 2) {
        // Moves a short group to the top of the 24 bits. "QQ==" leaves count 2 and group 1040;
        // shifted by 12 that is 0x410000, whose top byte is 0x41, "A".
        appendGroup(group << (6 * (4 - count)), count - 1, out);
    }
    return true;
}

// Groups: "=" is a member of its group; as padding only in the last places.
void decodeGroups(std::string_view text, std::string* out)
{
    // Above the six bits, so that "=" and "9" (both 61 as values) differ.
    constexpr int kFill = 0x100 | '=';
    int group[4];
    int held = 0;
    for (const char c : text) {
        const int value = c == '=' ? kFill : sextet(static_cast<unsigned char>(c));
        if (value < 0) {
            continue;
        }
        group[held++] = value;
        if (held < 4) {
            continue;
        }
        held = 0;
        // The mask removes kFill's marker bit, which leaves 61 for a misplaced "=".
        const uint32_t bits =
            ((group[0] & 63u) << 18) | ((group[1] & 63u) << 12) | ((group[2] & 63u) << 6) | (group[3] & 63u);
        // The last place decides first: "QQ==" gives one byte, but "QQ=A" gives three, its "="
        // read as data.
        appendGroup(bits, group[3] != kFill ? 3 : group[2] != kFill ? 2 : 1, out);
    }
}

// Accepts the empty text. Whole groups with at most two "=" at the end leave two or three
// characters before the padding, so decodeToPadding cannot then fail on a single one.
bool isStrictBase64(std::string_view text)
{
    if (text.size() % 4 != 0) {
        return false;
    }
    size_t padding = 0;
    for (const char c : text) {
        if (c == '=') {
            ++padding;
        } else if (padding > 0 || sextet(static_cast<unsigned char>(c)) < 0) {
            return false;
        }
    }
    return padding <= 2;
}

} // namespace

std::string base64Encode(std::string_view bytes, size_t lineLength)
{
    // Rounds down to whole groups: 76 and 78 both give 19, and a length below 4 gives 0, which
    // means no line breaks.
    const size_t groupsPerLine = lineLength / 4;
    const size_t characters = (bytes.size() + 2) / 3 * 4;
    std::string out;
    // For 58 bytes at 76 a line: 80 characters, one full line, so 82 in all.
    out.reserve(characters + (groupsPerLine > 0 ? characters / (groupsPerLine * 4) * 2 : 0));
    size_t groups = 0;
    size_t i = 0;
    // Adding to i avoids the wrap-around that size() - 2 would have for inputs under two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v =
            (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) | uint8_t(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
        if (groupsPerLine > 0 && ++groups == groupsPerLine) {
            out += "\r\n";
            groups = 0;
        }
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (rest == 2) {
            v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        }
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

bool base64Decode(std::string_view text, std::string* bytes, Base64Reading reading)
{
    std::string out;
    out.reserve(text.size() / 4 * 3 + 2);
    switch (reading) {
    case Base64Reading::Standard:
        if (!decodeToPadding(text, false, &out)) {
            return false;
        }
        break;
    case Base64Reading::DropUnpadded:
        if (!decodeToPadding(text, true, &out)) {
            return false;
        }
        break;
    case Base64Reading::Groups:
        decodeGroups(text, &out);
        break;
    case Base64Reading::Strict:
        // The check has to come first, because decodeToPadding silently skips characters outside
        // the alphabet.
        if (!isStrictBase64(text) || !decodeToPadding(text, false, &out)) {
            return false;
        }
        break;
    }
    *bytes = std::move(out);
    return true;
}

} // namespace plat
