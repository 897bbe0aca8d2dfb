// Shared by the character-map label tests: a director on a headless GL view
// (from the director tests) and character maps made in memory.
#pragma once

#include <vector>

#include "../director/DirectorTestSupport.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"

namespace fw::test {

// A `wide` x `high` pixel texture of opaque white, premultiplied or not.
// Autoreleased.
inline Texture2D* makeCharMap(int wide, int high, bool premultiplied = true)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(wide) * high * 4, 255);
    auto* image = new Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), wide, high, 8, premultiplied);
    auto* texture = new Texture2D();
    const bool ok = texture->initWithImage(image, PixelFormat::RGBA8888);
    image->release();
    texture->autorelease();
    return ok ? texture : nullptr;
}

} // namespace fw::test
