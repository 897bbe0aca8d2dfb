// Small text checks shared by the stores and file formats.
#pragma once

#include <string>

namespace plat {

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates
// or code points past U+10FFFF.
bool isValidUtf8(const std::string& text);

} // namespace plat
