/*
 * Turns Base64 text into bytes in two stages. base64Decode sizes and allocates the output, then
 * hands it to decode, which looks each character up in a table built once and packs four 6-bit
 * values into three bytes. A negative answer from decode makes base64Decode free the buffer and
 * report 0.
 */
#include "base/base64.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "base/fwLog.h"

namespace fw {

namespace {

// Value of each alphabet byte, -1 for bytes that carry none.
struct DecodeTable {
    signed char value[256];
    DecodeTable()
    {
        for (int i = 0; i < 256; ++i) {
            value[i] = -1;
        }
        // A character's position is its 6-bit value: 'A' is 0, 'a' is 26, '0' is 52 and '/' is 63.
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) {
            value[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
        }
    }
};

const DecodeTable kTable;

// Answers the bytes written, or -1 for an incomplete group. The output holds
// at least length / 4 * 3 + 1 bytes, which no input can outgrow.
long decode(const unsigned char* in, unsigned int length, unsigned char* out)
{
    // group gathers values six bits at a time and pending counts them; both restart after four, so
    // group never holds more than 24 bits.
    unsigned int group = 0;
    int pending = 0;
    long written = 0;
    for (unsigned int i = 0; i < length; ++i) {
        const unsigned char c = in[i];
        if (c == '=') {
            switch (pending) {
            case 1:
                std::fprintf(stderr, "base64Decode: encoding incomplete: at least 2 bits missing\n");
                return -1;
            case 2:
                // Two values hold 12 bits, of which the low 4 are padding: "TQ==" gives 19 and 16,
                // so group is 1232, and 1232 >> 4 is 77, 'M'.
                out[written++] = static_cast<unsigned char>(group >> 4);
                break;
            case 3:
                out[written++] = static_cast<unsigned char>(group >> 10);
                out[written++] = static_cast<unsigned char>(group >> 2);
                break;
            default:
                break;
            }
            return written;
        }
        const int v = kTable.value[c];
        if (v < 0) {
            continue;
        }
        group = (group << 6) | static_cast<unsigned int>(v);
        if (++pending == 4) {
            out[written++] = static_cast<unsigned char>(group >> 16);
            out[written++] = static_cast<unsigned char>(group >> 8);
            out[written++] = static_cast<unsigned char>(group);
            group = 0;
            pending = 0;
        }
    }
    // Values left over without '=' are dropped.
    return written;
}

} // namespace

int base64Decode(const unsigned char* in, unsigned int length, unsigned char** out)
{
    if (out == nullptr) {
        return 0;
    }
    *out = nullptr;
    if (in == nullptr) {
        length = 0;
    }
    const size_t capacity = static_cast<size_t>(length) / 4 * 3 + 1;
    if (capacity > static_cast<size_t>(INT_MAX)) {
        // The answer could not express the decoded length.
        fw::log("Base64Utils: error decoding");
        return 0;
    }
    *out = static_cast<unsigned char*>(std::malloc(capacity));
    if (*out == nullptr) {
        fw::log("Base64Utils: error decoding");
        return 0;
    }
    // Empty or null input still succeeds: the answer is 0 but *out is a one-byte buffer the caller
    // must free, so a null *out, not the 0, marks failure.
    const long written = length > 0 ? decode(in, length, *out) : 0;
    if (written < 0) {
        fw::log("Base64Utils: error decoding");
        std::free(*out);
        *out = nullptr;
        return 0;
    }
    return static_cast<int>(written);
}

} // namespace fw
