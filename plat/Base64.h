// Base64 with the standard alphabet and "=" padding, no line breaks.
#pragma once

#include <string>

namespace plat {

std::string base64Encode(const std::string& bytes);

// Bytes outside the alphabet (line breaks, blanks) are skipped and decoding
// stops at the first "=". False when the text ends in an incomplete group.
bool base64Decode(const std::string& text, std::string* bytes);

} // namespace plat
