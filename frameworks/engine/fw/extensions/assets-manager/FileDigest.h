// The MD5 digest of a file's bytes, read in blocks so memory stays flat
// whatever the file's size.
#pragma once

#include <string>

namespace fw::extension {

// 32 lower-case hexadecimal digits; "" when the file cannot be read, which
// matches no digest a manifest can name.
std::string fileMd5(const std::string& path);

} // namespace fw::extension
