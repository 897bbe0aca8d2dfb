// The block format the navigation tiles are compressed with: a stream of
// literal runs and back references into the bytes already written. Level 1
// reaches 8 KiB back; level 2 adds longer length runs and references up to
// 64 KiB farther. We write level 1 only and read both.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fw::fastlz {

// The most a level-1 block of `size` input bytes can take: one instruction
// byte per 32 literals on top of the literals themselves.
size_t maxCompressedSize(size_t size);

// Writes `input` as one level-1 block into `output`; returns the block's size,
// or -1 when it would not fit in `capacity` (nothing is written past it).
// An empty input gives an empty block.
int compress(const uint8_t* input, size_t size, uint8_t* output, size_t capacity);

// Reads a level-1 or level-2 block into `output`; returns the bytes written,
// or -1 when the block is damaged (a reference before the start, a cut
// instruction, an unknown level) or would write past `capacity`.
int decompress(const uint8_t* input, size_t size, uint8_t* output, size_t capacity);

} // namespace fw::fastlz
