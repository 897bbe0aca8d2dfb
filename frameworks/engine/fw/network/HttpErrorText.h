// Copies an error description into a fixed buffer of the transfer.
#pragma once

#include <cstddef>

namespace fw::network {

// Copies text into buffer (size bytes, terminating zero included), cut at
// the last whole UTF-8 character that fits. A null text gives "".
void copyErrorText(char* buffer, size_t size, const char* text);

} // namespace fw::network
