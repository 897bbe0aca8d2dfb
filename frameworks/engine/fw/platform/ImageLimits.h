// The largest image the decoders will allocate for. Headers are outside
// input: a few bytes can claim a size that no texture could hold, so every
// loader checks its claim against this before allocating.
#pragma once

#include <cstdint>

namespace fw {

// 256 MiB: an 8192 × 8192 RGBA8888 image.
constexpr int64_t kMaxDecodedImageBytes = int64_t(1) << 28;

// Whether width × height pixels of bytesPerPixel fit the limit (sides must be
// positive).
constexpr bool imageSizeAcceptable(int64_t width, int64_t height, int64_t bytesPerPixel)
{
    return width > 0 && height > 0 && bytesPerPixel > 0 && width <= kMaxDecodedImageBytes &&
           height <= kMaxDecodedImageBytes && width * height <= kMaxDecodedImageBytes / bytesPerPixel;
}

} // namespace fw
