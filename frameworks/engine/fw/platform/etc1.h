// ETC1 (PKM files and PVR version 3 levels): the PKM header checks and a
// software decoder from 4×4 ETC1 blocks to RGB888 or RGB565 pixels.
#pragma once

#include <cstdint>

namespace fw {

constexpr int ETC_PKM_HEADER_SIZE = 16;

// "PKM 10", format 0 (ETC1 RGB) and encoded sizes that round the real ones
// up by less than a block. The header must hold ETC_PKM_HEADER_SIZE bytes.
bool isValidPkmHeader(const uint8_t* header);
unsigned int pkmWidth(const uint8_t* header);
unsigned int pkmHeight(const uint8_t* header);

// Decodes rows of ((width+3)/4) blocks into width × height pixels of
// pixelSize bytes (3: R,G,B; 2: RGB565 little-endian) with the given stride.
// Answers 0, or -1 for another pixel size (nothing written). The caller
// supplies ((width+3)/4) × ((height+3)/4) blocks of 8 bytes.
int decodeEtc1Image(const uint8_t* in, uint8_t* out, unsigned int width, unsigned int height, unsigned int pixelSize,
                    unsigned int stride);

} // namespace fw
