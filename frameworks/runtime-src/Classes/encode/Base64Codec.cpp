#include "Base64Codec.h"

#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kGroupsPerLine = 19; // 76 characters

// The six-bit value of a kept character, -1 for one that is skipped. "=" is
// marked as fill above the six bits; where it is not fill it decodes as its
// character code, 61 (which "9" also has, so the mark tells them apart).
constexpr int kFill = 0x100 | '=';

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
    if (c == '=') {
        return kFill;
    }
    return -1;
}

} // namespace

size_t Base64Codec::encodedLength(size_t n)
{
    const size_t characters = (n + 2) / 3 * 4;
    return characters + characters / 76 * 2 + 1;
}

void Base64Codec::encode(const unsigned char* bytes, size_t count, char* out)
{
    std::memset(out, 0, encodedLength(count));
    size_t groups = 0;
    size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        const unsigned value = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        *out++ = kAlphabet[(value >> 18) & 63];
        *out++ = kAlphabet[(value >> 12) & 63];
        *out++ = kAlphabet[(value >> 6) & 63];
        *out++ = kAlphabet[value & 63];
        // Only whole groups count toward a line, so a short last group never
        // ends with a break.
        if (++groups == kGroupsPerLine) {
            *out++ = '\r';
            *out++ = '\n';
            groups = 0;
        }
    }
    const size_t left = count - i;
    if (left == 0) {
        return;
    }
    const unsigned value = (bytes[i] << 16) | (left == 2 ? bytes[i + 1] << 8 : 0);
    *out++ = kAlphabet[(value >> 18) & 63];
    *out++ = kAlphabet[(value >> 12) & 63];
    *out++ = left == 2 ? kAlphabet[(value >> 6) & 63] : '=';
    *out++ = '=';
}

size_t Base64Codec::decode(const char* text, unsigned char* out)
{
    size_t written = 0;
    int group[4];
    int held = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c) {
        const int value = sextet(*c);
        if (value < 0) {
            continue;
        }
        group[held++] = value;
        if (held < 4) {
            continue;
        }
        held = 0;
        const unsigned bits =
            ((group[0] & 63u) << 18) | ((group[1] & 63u) << 12) | ((group[2] & 63u) << 6) | (group[3] & 63u);
        out[written++] = static_cast<unsigned char>(bits >> 16);
        if (group[3] == kFill) {
            if (group[2] != kFill) {
                out[written++] = static_cast<unsigned char>(bits >> 8);
            }
            continue;
        }
        out[written++] = static_cast<unsigned char>(bits >> 8);
        out[written++] = static_cast<unsigned char>(bits);
    }
    return written;
}
