// The MD5 of a file's bytes, read in chunks so that the whole file is never
// held in memory at once.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace cv {

// 32 lower-case hexadecimal digits, or nothing when the path is empty, the
// file cannot be opened or a read fails. A chunk size of 0 means 8192.
std::optional<std::string> FileMD5HashCreateWithPath(const std::string& path, size_t chunkSize);

} // namespace cv
