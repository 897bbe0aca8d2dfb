// The UTF-8 check the stores and file formats share (the escapes and Base64
// are in TextCodec.h).
#pragma once

#include <string>

namespace plat {

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates
// or code points past U+10FFFF.
bool isValidUtf8(const std::string& text);

} // namespace plat
