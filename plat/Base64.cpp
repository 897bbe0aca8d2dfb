/*
 * Encodes by packing three bytes into a 24-bit number and cutting it into four 6-bit indexes into
 * the alphabet; decoding shifts the indexes back together and takes the bytes out from the top.
 * Both directions handle the last, incomplete group on its own after the main loop.
 */
#include "plat/Base64.h"

#include <cstdint>

namespace plat {

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of an alphabet character, or -1 for anything else, which the decoder skips.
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
} // namespace

std::string base64Encode(const std::string& bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Testing i + 2 against the size keeps an empty text from wrapping below zero, as size() - 2
    // would.
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t v =
            (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) | uint8_t(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    size_t rest = bytes.size() - i;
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

bool base64Decode(const std::string& text, std::string* bytes)
{
    std::string out;
    out.reserve(text.size() / 4 * 3);
    // Holds the sextets of the current group, the latest in the low six bits.
    uint32_t group = 0;
    int count = 0;
    for (unsigned char c : text) {
        if (c == '=') {
            break;
        }
        int v = sextet(c);
        if (v < 0) {
            continue;
        }
        group = (group << 6) | static_cast<uint32_t>(v);
        if (++count == 4) {
            out += static_cast<char>((group >> 16) & 0xff);
            out += static_cast<char>((group >> 8) & 0xff);
            out += static_cast<char>(group & 0xff);
            group = 0;
            count = 0;
        }
    }
    // Two or three sextets carry one or two bytes; one carries none.
    if (count == 1) {
        return false;
    }
    if (count >= 2) {
        // Shifts a short group to where a full one would stand: "TQ==" gives 19 and 16, so 1232,
        // which moved up by 12 bits is 0x4D0000 and yields the one byte "M".
        group <<= 6 * (4 - count);
        out += static_cast<char>((group >> 16) & 0xff);
        if (count == 3) {
            out += static_cast<char>((group >> 8) & 0xff);
        }
    }
    *bytes = std::move(out);
    return true;
}

} // namespace plat
