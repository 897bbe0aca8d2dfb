// Small text checks and conversions shared by the stores, file formats and
// the addresses the SDK reads.
#pragma once

#include <string>

namespace plat {

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates
// or code points past U+10FFFF.
bool isValidUtf8(const std::string& text);

// Form decoding (a query's names and values): "+" is a blank and "%XX" a
// byte; a "%" not followed by two hexadecimal digits stays as it is.
std::string decodeFormText(const std::string& text);

} // namespace plat
