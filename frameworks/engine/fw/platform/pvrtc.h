// Software decoder for PVRTC (version 1) levels, for devices without PVRTC
// sampling: 4-bit mode (a 64-bit word per 4×4 pixels) and 2-bit mode (per
// 8×4 pixels).
#pragma once

#include <cstdint>

namespace fw {

// Decodes one level into width × height R,G,B,A pixels. The caller supplies
// max(width/bw, 2) × max(height/4, 2) words of 8 bytes (bw 4 or 8). A level
// whose sides are not powers of two decodes without fault, though only
// power-of-two levels are meaningful in this format.
void pvrtcDecompress(const uint8_t* data, int width, int height, uint8_t* output, bool twoBitMode);

// Bytes a level occupies, including the format's minimum of 2 × 2 words.
int64_t pvrtcLevelSize(int width, int height, bool twoBitMode);

} // namespace fw
