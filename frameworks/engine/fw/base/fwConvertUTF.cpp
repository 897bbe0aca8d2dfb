#include "base/fwConvertUTF.h"

#include <cstring>

namespace fw {

namespace {

constexpr char32_t kReplacementChar = 0xFFFD;
constexpr char32_t kMaxBmp = 0xFFFF;
constexpr char32_t kMaxLegalUtf32 = 0x10FFFF;
constexpr char32_t kSurrogateHighStart = 0xD800;
constexpr char32_t kSurrogateLowStart = 0xDC00;
constexpr char32_t kSurrogateLowEnd = 0xDFFF;

// What accumulating 6 bits per byte adds on top of the code point, by the
// number of bytes after the lead byte (the lead and continuation markers).
constexpr char32_t kOffsetsFromUtf8[6] = {0x00000000u, 0x00003080u, 0x000E2080u, 0x03C82080u, 0xFA082080u, 0x82082080u};
// Marker bits of a lead byte, by sequence length.
constexpr uint8_t kFirstByteMark[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

bool isSurrogate(char32_t ch)
{
    return ch >= kSurrogateHighStart && ch <= kSurrogateLowEnd;
}

// Reads one legal sequence of length bytes into a code point.
char32_t accumulate(const uint8_t* source, int length)
{
    char32_t ch = 0;
    for (int i = 0; i < length; ++i) {
        if (i > 0) {
            ch <<= 6;
        }
        ch += source[i];
    }
    return ch - kOffsetsFromUtf8[length - 1];
}

// Reads the UTF-8 sequence at source into a code point and its length in
// bytes. SOURCE_EXHAUSTED when the end cuts it, SOURCE_ILLEGAL when it is
// malformed, TARGET_EXHAUSTED when it is whole but the target is full.
ConversionResult readUtf8(const uint8_t* source, const uint8_t* sourceEnd, bool targetFull, char32_t* ch, int* length)
{
    *length = utf8SequenceLength(*source);
    if (*length > sourceEnd - source) {
        return ConversionResult::SOURCE_EXHAUSTED;
    }
    if (!isLegalUtf8Sequence(source, *length)) {
        return ConversionResult::SOURCE_ILLEGAL;
    }
    *ch = accumulate(source, *length);
    return targetFull ? ConversionResult::TARGET_EXHAUSTED : ConversionResult::OK;
}

// The loop both conversions from UTF-8 share: each sequence read, a
// surrogate code point refused (strict) or replaced, any other handed to
// put(ch, target, targetEnd, &result), which writes it and answers whether
// the conversion goes on. The pointers are left after what was converted.
template <class Char, class Put>
ConversionResult convertFromUtf8(const uint8_t*& sourceStart, const uint8_t* sourceEnd, Char*& targetStart,
                                 Char* targetEnd, ConversionFlags flags, Put put)
{
    ConversionResult result = ConversionResult::OK;
    const uint8_t* source = sourceStart;
    Char* target = targetStart;
    while (source < sourceEnd) {
        char32_t ch = 0;
        int length = 0;
        const ConversionResult read = readUtf8(source, sourceEnd, target >= targetEnd, &ch, &length);
        if (read != ConversionResult::OK) {
            result = read;
            break;
        }
        if (isSurrogate(ch)) {
            if (flags == ConversionFlags::STRICT) {
                result = ConversionResult::SOURCE_ILLEGAL;
                break;
            }
            *target++ = static_cast<Char>(kReplacementChar);
        } else if (!put(ch, target, targetEnd, &result)) {
            break;
        }
        source += length;
    }
    sourceStart = source;
    targetStart = target;
    return result;
}

} // namespace

int utf8SequenceLength(uint8_t leadByte)
{
    if (leadByte < 0xC0) {
        return 1;
    }
    if (leadByte < 0xE0) {
        return 2;
    }
    if (leadByte < 0xF0) {
        return 3;
    }
    if (leadByte < 0xF8) {
        return 4;
    }
    if (leadByte < 0xFC) {
        return 5;
    }
    return 6;
}

bool isLegalUtf8Sequence(const uint8_t* source, int length)
{
    if (source == nullptr || length < 1 || length > 4) {
        return false;
    }
    const uint8_t lead = source[0];
    if ((lead >= 0x80 && lead < 0xC2) || lead > 0xF4) {
        return false;
    }
    if (length == 1) {
        return true;
    }
    // The second byte's range depends on the lead: these bounds rule out
    // overlong forms, surrogates and code points above U+10FFFF.
    const uint8_t second = source[1];
    if (second < 0x80 || second > 0xBF) {
        return false;
    }
    switch (lead) {
    case 0xE0:
        if (second < 0xA0)
            return false;
        break;
    case 0xED:
        if (second > 0x9F)
            return false;
        break;
    case 0xF0:
        if (second < 0x90)
            return false;
        break;
    case 0xF4:
        if (second > 0x8F)
            return false;
        break;
    default:
        break;
    }
    for (int i = 2; i < length; ++i) {
        if (source[i] < 0x80 || source[i] > 0xBF) {
            return false;
        }
    }
    return true;
}

int utf8CharacterCount(const uint8_t* text)
{
    if (text == nullptr) {
        return 0;
    }
    size_t remaining = std::strlen(reinterpret_cast<const char*>(text));
    int count = 0;
    while (remaining > 0) {
        const int length = utf8SequenceLength(*text);
        // A sequence cut by the terminator is incomplete; checking this first
        // keeps the test from reading past the end.
        if (static_cast<size_t>(length) > remaining || !isLegalUtf8Sequence(text, length)) {
            return 0;
        }
        text += length;
        remaining -= static_cast<size_t>(length);
        ++count;
    }
    return count;
}

ConversionResult convertUtf8ToUtf16(const uint8_t*& sourceStart, const uint8_t* sourceEnd, char16_t*& targetStart,
                                    char16_t* targetEnd, ConversionFlags flags)
{
    const auto put = [flags](char32_t ch, char16_t*& target, char16_t* targetEnd, ConversionResult* result) {
        if (ch <= kMaxBmp) {
            *target++ = static_cast<char16_t>(ch);
        } else if (ch > kMaxLegalUtf32) {
            if (flags == ConversionFlags::STRICT) {
                *result = ConversionResult::SOURCE_ILLEGAL;
                return false;
            }
            *target++ = static_cast<char16_t>(kReplacementChar);
        } else {
            // A surrogate pair.
            if (target + 1 >= targetEnd) {
                *result = ConversionResult::TARGET_EXHAUSTED;
                return false;
            }
            const char32_t v = ch - 0x10000;
            *target++ = static_cast<char16_t>(kSurrogateHighStart + (v >> 10));
            *target++ = static_cast<char16_t>(kSurrogateLowStart + (v & 0x3FF));
        }
        return true;
    };
    return convertFromUtf8(sourceStart, sourceEnd, targetStart, targetEnd, flags, put);
}

ConversionResult convertUtf8ToUtf32(const uint8_t*& sourceStart, const uint8_t* sourceEnd, char32_t*& targetStart,
                                    char32_t* targetEnd, ConversionFlags flags)
{
    const auto put = [](char32_t ch, char32_t*& target, char32_t*, ConversionResult* result) {
        if (ch <= kMaxLegalUtf32) {
            *target++ = ch;
        } else {
            // Out of range: replaced, reported, and the conversion goes on.
            *result = ConversionResult::SOURCE_ILLEGAL;
            *target++ = kReplacementChar;
        }
        return true;
    };
    return convertFromUtf8(sourceStart, sourceEnd, targetStart, targetEnd, flags, put);
}

ConversionResult convertUtf32ToUtf8(const char32_t*& sourceStart, const char32_t* sourceEnd, uint8_t*& targetStart,
                                    uint8_t* targetEnd, ConversionFlags flags)
{
    ConversionResult result = ConversionResult::OK;
    const char32_t* source = sourceStart;
    uint8_t* target = targetStart;
    while (source < sourceEnd) {
        char32_t ch = *source;
        if (flags == ConversionFlags::STRICT && isSurrogate(ch)) {
            result = ConversionResult::SOURCE_ILLEGAL;
            break;
        }
        int bytes;
        if (ch < 0x80) {
            bytes = 1;
        } else if (ch < 0x800) {
            bytes = 2;
        } else if (ch < 0x10000) {
            bytes = 3;
        } else if (ch <= kMaxLegalUtf32) {
            bytes = 4;
        } else {
            bytes = 3;
            ch = kReplacementChar;
            result = ConversionResult::SOURCE_ILLEGAL;
        }
        if (bytes > targetEnd - target) {
            result = ConversionResult::TARGET_EXHAUSTED;
            break;
        }
        for (int i = bytes - 1; i > 0; --i) {
            target[i] = static_cast<uint8_t>((ch | 0x80) & 0xBF);
            ch >>= 6;
        }
        target[0] = static_cast<uint8_t>(ch | kFirstByteMark[bytes]);
        target += bytes;
        ++source;
    }
    sourceStart = source;
    targetStart = target;
    return result;
}

} // namespace fw
