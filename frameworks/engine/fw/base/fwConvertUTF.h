// Conversions between UTF-8, UTF-16 and UTF-32 following the Unicode
// reference conversions, plus UTF-8 sequence checks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fw {

enum class ConversionResult {
    OK = 0,               // everything converted
    SOURCE_EXHAUSTED = 1, // a sequence runs past the end of the input
    TARGET_EXHAUSTED = 2, // no room in the output
    SOURCE_ILLEGAL = 3,   // malformed input
};

enum class ConversionFlags {
    STRICT = 0,  // malformed input stops the conversion
    LENIENT = 1, // malformed code points become U+FFFD
};

// Each converts from sourceStart up to sourceEnd into targetStart up to
// targetEnd and leaves both start pointers just after what was converted.
ConversionResult convertUtf8ToUtf16(const uint8_t*& sourceStart, const uint8_t* sourceEnd, char16_t*& targetStart,
                                    char16_t* targetEnd, ConversionFlags flags);
ConversionResult convertUtf8ToUtf32(const uint8_t*& sourceStart, const uint8_t* sourceEnd, char32_t*& targetStart,
                                    char32_t* targetEnd, ConversionFlags flags);
ConversionResult convertUtf32ToUtf8(const char32_t*& sourceStart, const char32_t* sourceEnd, uint8_t*& targetStart,
                                    uint8_t* targetEnd, ConversionFlags flags);

// Length of the sequence a lead byte starts, 1 to 6 (only 1 to 4 can be legal).
int utf8SequenceLength(uint8_t leadByte);
// Whether the length bytes at source form one legal sequence.
bool isLegalUtf8Sequence(const uint8_t* source, int length);
// Number of characters of a NUL-terminated text, or 0 when the text is empty
// or holds an incomplete or illegal sequence.
int utf8CharacterCount(const uint8_t* text);

} // namespace fw
