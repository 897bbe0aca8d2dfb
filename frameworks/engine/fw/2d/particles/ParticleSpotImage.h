// The built-in particle picture as PNG bytes, for effects made in code.
#pragma once

#include <cstddef>

namespace fw {

extern const unsigned char kParticleSpotPng[];
extern const size_t kParticleSpotPngSize;

} // namespace fw
