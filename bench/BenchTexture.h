// Textures the benchmarks draw with, made from pixels in memory.
#pragma once

#include <vector>

#include "platform/Image.h"
#include "renderer/Texture2D.h"

namespace fw::bench {

// An autoreleased texture of width x height RGBA pixels, 8 bits a channel.
inline fw::Texture2D* textureFromPixels(const std::vector<unsigned char>& rgba, int width, int height,
                                        bool premultiplied)
{
    auto* image = new fw::Image();
    image->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), width, height, 8, premultiplied);
    auto* texture = new fw::Texture2D();
    texture->initWithImage(image);
    image->release();
    texture->autorelease();
    return texture;
}

// The same with every byte of every pixel set to `value`.
inline fw::Texture2D* solidTexture(int width, int height, unsigned char value, bool premultiplied)
{
    return textureFromPixels(std::vector<unsigned char>(static_cast<size_t>(width) * height * 4, value), width, height,
                             premultiplied);
}

// A side x side opaque texture whose red byte counts the bytes up, its green
// byte the same divided by greenStep, its blue byte fixed: no two
// neighbouring pixels alike.
inline fw::Texture2D* rampTexture(int side, size_t greenStep, unsigned char blue)
{
    std::vector<unsigned char> rgba(static_cast<size_t>(side) * side * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = static_cast<unsigned char>(i);
        rgba[i + 1] = static_cast<unsigned char>(i / greenStep);
        rgba[i + 2] = blue;
        rgba[i + 3] = 255;
    }
    return textureFromPixels(rgba, side, side, false);
}

} // namespace fw::bench
