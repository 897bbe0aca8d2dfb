#include "base/fwUTF8.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <utility>

#include "base/fwConvertUTF.h"

namespace fw {
namespace StringUtils {

std::string format(const char* format, ...)
{
    constexpr size_t kBufferSize = 100 * 1024;
    std::string result;
    if (format == nullptr) {
        return result;
    }
    char* buf = static_cast<char*>(std::malloc(kBufferSize));
    if (buf != nullptr) {
        va_list args;
        va_start(args, format);
        int n = std::vsnprintf(buf, kBufferSize, format, args);
        va_end(args);
        if (n >= 0) {
            result = buf;
        }
        std::free(buf);
    }
    return result;
}

bool isUnicodeSpace(char32_t ch)
{
    return (ch >= 0x0009 && ch <= 0x000D) || ch == 0x0020 || ch == 0x0085 || ch == 0x00A0 || ch == 0x1680 ||
           (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F || ch == 0x205F ||
           ch == 0x3000;
}

bool isCJKUnicode(char16_t ch)
{
    return (ch >= 0x4E00 && ch <= 0x9FBF)     // CJK unified ideographs
           || (ch >= 0x2E80 && ch <= 0x2FDF)  // radicals supplement, Kangxi radicals
           || (ch >= 0x2FF0 && ch <= 0x30FF)  // description characters, punctuation, kana
           || (ch >= 0x3100 && ch <= 0x31BF)  // Bopomofo, Hangul compatibility jamo, Kanbun
           || (ch >= 0x31C0 && ch <= 0x4DFF)  // strokes up to extension A
           || (ch >= 0xAC00 && ch <= 0xD7AF)  // Hangul syllables
           || (ch >= 0xF900 && ch <= 0xFAFF)  // compatibility ideographs
           || (ch >= 0xFE30 && ch <= 0xFE4F); // compatibility forms
}

namespace {

// Working strings above this many units are let go after the conversion
// rather than kept for the next one.
constexpr size_t kKeptWorkingUnits = 4096;

// Runs one strict conversion core over a whole string into a working string
// of the size the callers promise is enough, then copies it out on success.
// The working string is the thread's own and kept between calls (up to
// kKeptWorkingUnits), and the copy reuses the target's room, so converting
// texts of a size met before allocates nothing.
template <typename From, typename To, typename Core>
bool convertWhole(const From& from, To& to, Core core)
{
    using SourceUnit = std::conditional_t<std::is_same_v<From, std::string>, uint8_t, typename From::value_type>;
    using TargetUnit = std::conditional_t<std::is_same_v<To, std::string>, uint8_t, typename To::value_type>;
    if (from.empty()) {
        to.clear();
        return true;
    }
    thread_local To working;
    struct Trim {
        ~Trim()
        {
            if (working.capacity() > kKeptWorkingUnits) {
                To().swap(working);
            }
        }
    } trim;
    working.assign(from.size() * 4 / sizeof(typename To::value_type), typename To::value_type());
    const SourceUnit* sourceStart = reinterpret_cast<const SourceUnit*>(from.data());
    const SourceUnit* sourceEnd = sourceStart + from.size();
    TargetUnit* targetStart = reinterpret_cast<TargetUnit*>(&working[0]);
    TargetUnit* targetEnd = targetStart + working.size();
    TargetUnit* const begin = targetStart;
    if (core(sourceStart, sourceEnd, targetStart, targetEnd, ConversionFlags::STRICT) != ConversionResult::OK) {
        return false;
    }
    to.assign(working.data(), static_cast<size_t>(targetStart - begin));
    return true;
}

} // namespace

bool UTF8ToUTF16(const std::string& utf8, std::u16string& outUtf16)
{
    return convertWhole(utf8, outUtf16, convertUtf8ToUtf16);
}

bool UTF8ToUTF32(const std::string& utf8, std::u32string& outUtf32)
{
    return convertWhole(utf8, outUtf32, convertUtf8ToUtf32);
}

bool UTF32ToUTF8(const std::u32string& utf32, std::string& outUtf8)
{
    return convertWhole(utf32, outUtf8, convertUtf32ToUtf8);
}

long getCharacterCountInUTF8String(const std::string& utf8)
{
    return utf8CharacterCount(reinterpret_cast<const uint8_t*>(utf8.c_str()));
}

StringUTF8::StringUTF8(const std::string& text)
{
    replace(text);
}

StringUTF8::CharUTF8Store StringUTF8::split(const std::string& text)
{
    // Checked over the string's full size (not up to a NUL), so bytes after
    // an embedded NUL cannot slip in unchecked; a malformed text gives none.
    CharUTF8Store chars;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
    size_t i = 0;
    while (i < text.size()) {
        const int length = utf8SequenceLength(bytes[i]);
        if (static_cast<size_t>(length) > text.size() - i || !isLegalUtf8Sequence(bytes + i, length)) {
            return CharUTF8Store();
        }
        chars.push_back(CharUTF8{text.substr(i, static_cast<size_t>(length))});
        i += static_cast<size_t>(length);
    }
    return chars;
}

void StringUTF8::replace(const std::string& text)
{
    _str = split(text);
}

std::string StringUTF8::getAsCharSequence() const
{
    std::string out;
    for (const CharUTF8& c : _str) {
        out += c._char;
    }
    return out;
}

bool StringUTF8::deleteChar(std::size_t pos)
{
    if (pos >= _str.size()) {
        return false;
    }
    _str.erase(_str.begin() + static_cast<std::ptrdiff_t>(pos));
    return true;
}

bool StringUTF8::insert(std::size_t pos, const std::string& text)
{
    if (pos > _str.size()) {
        return false;
    }
    CharUTF8Store chars = split(text);
    _str.insert(_str.begin() + static_cast<std::ptrdiff_t>(pos), chars.begin(), chars.end());
    return true;
}

} // namespace StringUtils
} // namespace fw
