// RGBA pictures made by code for the nine-patch tests and fuzz target: all
// transparent until marker pixels are set.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Image.h"

namespace fw::test {

class NinePatchPicture {
public:
    NinePatchPicture(int width, int height)
        : _width(width), _height(height), _rgba(static_cast<size_t>(width) * height * 4, 0)
    {
    }

    // Positions outside the picture are ignored.
    void setAlpha(int x, int y, uint8_t alpha)
    {
        if (x < 0 || y < 0 || x >= _width || y >= _height) {
            return;
        }
        uint8_t* pixel = &_rgba[(static_cast<size_t>(y) * _width + x) * 4];
        pixel[0] = pixel[1] = pixel[2] = 0;
        pixel[3] = alpha;
    }
    // Opaque markers over [from, to) of the top row or the left column.
    void markTop(int from, int to)
    {
        for (int x = from; x < to; ++x) {
            setAlpha(x, 0, 255);
        }
    }
    void markLeft(int from, int to)
    {
        for (int y = from; y < to; ++y) {
            setAlpha(0, y, 255);
        }
    }

    std::vector<uint8_t>& rgba() { return _rgba; }

    // A new image (count 1) holding a copy of the pixels; null when refused.
    Image* image() const
    {
        auto* image = new Image();
        if (!image->initWithRawData(_rgba.data(), static_cast<ssize_t>(_rgba.size()), _width, _height, 8)) {
            image->release();
            return nullptr;
        }
        return image;
    }

private:
    int _width;
    int _height;
    std::vector<uint8_t> _rgba;
};

} // namespace fw::test
