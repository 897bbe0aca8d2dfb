// The byte writers of the commands' batching keys: the fields that decide
// whether two commands may share a draw are laid out little endian in a
// record, and the record is hashed.
#pragma once

#include <cstdint>

namespace fw::sortkey {

inline void putLE32(unsigned char* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

inline void putLE64(unsigned char* out, uint64_t value)
{
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

} // namespace fw::sortkey
