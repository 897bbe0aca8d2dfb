// The UTF-8 checks the stores, file formats and text inputs share (the escapes and Base64
// are in TextCodec.h).
#pragma once

#include <string>

namespace plat {

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates
// or code points past U+10FFFF.
bool isValidUtf8(const std::string& text);

// Where the last character starts: its UTF-8 continuation bytes go with
// their lead, so erasing from there takes off one whole character. Zero for
// empty text.
size_t lastCharacterStart(const std::string& text);

} // namespace plat
