// The key and signature the enciphered-script tests write and read files
// with: 16 key bytes and the 4-byte mark at the start of such a file.
#pragma once

namespace fw::test {

inline constexpr char kKey[] = "0123456789abcdef";
inline constexpr char kSign[] = "ZQTB";

} // namespace fw::test
