// Text helpers: printf-style formatting into a string, Unicode classes and
// conversions between UTF-8, UTF-16 and UTF-32, and a UTF-8 string held as a
// sequence of characters for editing by character position.
#pragma once

#include <string>
#include <vector>

namespace fw {
namespace StringUtils {

// Formats into a string; output past 102399 characters is cut.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

bool isUnicodeSpace(char32_t ch);
bool isCJKUnicode(char16_t ch);

// Strict conversions: any malformed input answers false and leaves the output
// unchanged. An empty input gives an empty output.
bool UTF8ToUTF16(const std::string& utf8, std::u16string& outUtf16);
bool UTF8ToUTF32(const std::string& utf8, std::u32string& outUtf32);
bool UTF32ToUTF8(const std::u32string& utf32, std::string& outUtf8);

// Number of characters, or 0 for an empty or malformed text.
long getCharacterCountInUTF8String(const std::string& utf8);

// A UTF-8 text split into characters, each the bytes of one sequence.
class StringUTF8 {
public:
    struct CharUTF8 {
        std::string _char;
        bool isAnsi() const { return _char.size() == 1; }
    };
    using CharUTF8Store = std::vector<CharUTF8>;

    StringUTF8() = default;
    explicit StringUTF8(const std::string& text);

    // Replaces the content; a malformed text leaves it empty.
    void replace(const std::string& text);
    std::size_t length() const { return _str.size(); }
    std::string getAsCharSequence() const;
    // Removes the character at pos; false when pos is not below the length.
    bool deleteChar(std::size_t pos);
    // Inserts the characters of text before pos (pos may equal the length);
    // false when pos is past the end.
    bool insert(std::size_t pos, const std::string& text);

    const CharUTF8Store& getString() const { return _str; }

private:
    static CharUTF8Store split(const std::string& text);

    CharUTF8Store _str;
};

} // namespace StringUtils
} // namespace fw
