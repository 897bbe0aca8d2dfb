// The system's text codecs for the engine: hexadecimal digits, percent escapes
// and Base64, as the engine reads and writes them. The layers above the
// platform reach the system's codecs only through here.
#pragma once

#include <cstddef>
#include <string>

namespace fw::codec {

// 0 to 15 for '0'-'9', 'a'-'f' and 'A'-'F'; -1 for any other byte.
int hexDigitValue(char c);

// Two lower-case digits a byte, the high half first.
std::string hexText(const void* bytes, size_t count);

// "%XX" (digits of either case) becomes the byte XX; a "%" without two
// hexadecimal digits after it, and "+", stay as they are.
std::string percentDecode(const std::string& text);

// Base64 as the engine's files carry it: bytes outside the alphabet are
// skipped and the first "=" ends the text; characters after the last whole
// group that no "=" follows are dropped. False, with *bytes untouched, for a
// lone character before "=", which is reported on standard error and in the
// log.
bool base64Decode(const std::string& text, std::string* bytes);

} // namespace fw::codec
