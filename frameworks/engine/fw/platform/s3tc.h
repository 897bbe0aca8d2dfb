// Software decoder for S3TC (DXT1, DXT3, DXT5) blocks, for devices whose GPU
// cannot sample them.
#pragma once

#include <cstdint>

namespace fw {

enum class S3TCDecodeFlag {
    DXT1 = 1,
    DXT3 = 3,
    DXT5 = 5,
};

// Decodes a level's blocks into 32-bit R,G,B,A pixels, width per row; the
// blocks on the right and bottom edges of a level whose sides are not
// multiples of 4 give the pixels they cover. A flag other than the three
// writes nothing. The caller supplies every block the level needs:
// ((width+3)/4) × ((height+3)/4) blocks of 8 (DXT1) or 16 bytes.
void s3tc_decode(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                 S3TCDecodeFlag decodeFlag);

} // namespace fw
