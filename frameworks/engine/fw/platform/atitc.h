// Software decoder for ATC blocks (ATC RGB, explicit alpha, interpolated
// alpha), for devices whose GPU cannot sample them.
#pragma once

#include <cstdint>

namespace fw {

enum class ATITCDecodeFlag {
    ATC_RGB = 1,
    ATC_EXPLICIT_ALPHA = 3,
    ATC_INTERPOLATED_ALPHA = 5,
};

// Same contract as s3tc_decode: edge blocks cut to the level, 32-bit R,G,B,A
// output with width pixels per row, and the caller supplies every block of the
// level.
void atitc_decode(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                  ATITCDecodeFlag decodeFlag);

} // namespace fw
