// Base64 with the standard alphabet and "=" fill, written with a CR LF after
// every 76 characters; reading skips everything outside the alphabet.
#pragma once

#include <cstddef>

class Base64Codec {
public:
    // The output buffer encode needs for n bytes: the characters, two per full
    // 76-character line and the terminating zero.
    static size_t encodedLength(size_t n);
    // Clears `out` (encodedLength(count) bytes) and writes the text into it.
    static void encode(const unsigned char* bytes, size_t count, char* out);
    // Writes the decoded bytes of a zero-terminated text into `out` (at least
    // three bytes per four characters of the text); returns how many.
    static size_t decode(const char* text, unsigned char* out);
};
