// The small text codecs everything above shares: hexadecimal digits, percent
// escapes and Base64. Each reader takes any bytes: bad input gives a clear
// answer (-1, false, or the text kept as it is where that is the reader's
// rule), never a crash, and no more is reserved than the input can fill.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

// ---------------------------------------------------------------- hexadecimal

// 0 to 15 for '0'-'9', 'a'-'f' and 'A'-'F'; -1 for any other byte.
int hexDigitValue(char c);

enum class HexCase { Lower, Upper };

// Two digits a byte, the high half first.
void appendHex(std::string* out, unsigned char byte, HexCase letters = HexCase::Lower);
std::string hexText(const void* bytes, size_t count, HexCase letters = HexCase::Lower);
inline std::string hexText(std::string_view bytes, HexCase letters = HexCase::Lower)
{
    return hexText(bytes.data(), bytes.size(), letters);
}

// ------------------------------------------------------------ percent escapes

// Whether "+" stands for a blank, as in a form's names and values.
enum class PlusSign { Kept, Blank };

// "%XX" (digits of either case) becomes the byte XX; a "%" without two
// hexadecimal digits after it stays as it is.
std::string percentDecode(std::string_view text, PlusSign plus = PlusSign::Kept);

// The punctuation an address never needs escaped.
inline constexpr std::string_view kUnreservedPunctuation = "-._~";

// ASCII letters and digits and the bytes listed in `kept` stay as they are
// (a zero byte never does); every other byte becomes "%XX", digits in upper
// case.
std::string percentEncode(std::string_view text, std::string_view kept = kUnreservedPunctuation);

// ---------------------------------------------------------------------- Base64

// How a Base64 text is read. All of them take the standard alphabet ("+" and
// "/") and skip every other byte (line breaks, blanks) unless said otherwise.
enum class Base64Reading {
    // The first "=" ends the text. Two or three characters after the last
    // whole group give one or two bytes; a single one is an error.
    Standard,
    // As Standard, but characters after the last whole group that no "="
    // follows are dropped (a single one then too); a single one before "="
    // is still an error. The engine's files are read so.
    DropUnpadded,
    // Every four characters are a group, "=" counted among them. "=" last in
    // a group (or last two) is padding and reading goes on with the next
    // group; "=" anywhere else reads as the value 61. An unfinished last
    // group is dropped. Never an error: the scripts' data decoder reads so.
    Groups,
    // Only the alphabet, in whole groups of four, with "=" only as the last
    // group's padding (one or two); anything else is an error.
    Strict,
};

// The standard alphabet with "=" padding. With a line length (characters, a
// multiple of four) a CR LF follows each line of whole groups; a last short
// group is never followed by one.
std::string base64Encode(std::string_view bytes, size_t lineLength = 0);

// False, with *bytes untouched, when the text is not Base64 as `reading`
// takes it.
bool base64Decode(std::string_view text, std::string* bytes, Base64Reading reading = Base64Reading::Standard);

} // namespace plat
