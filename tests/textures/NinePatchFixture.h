// Nine-patch pictures made by code: an RGBA picture with a one-pixel border
// whose top row and left column carry opaque black markers.
#pragma once

#include <cstdint>
#include <vector>

namespace fw::test {

struct NinePatchPicture {
    int width = 0;  // with the border
    int height = 0; // with the border
    std::vector<uint8_t> rgba;
};

// The stretchable band runs over picture columns [left, right] and rows
// [top, bottom] (picture coordinates, border excluded, inclusive).
inline NinePatchPicture makeNinePatch(int pictureWidth, int pictureHeight, int left, int right, int top, int bottom)
{
    NinePatchPicture p;
    p.width = pictureWidth + 2;
    p.height = pictureHeight + 2;
    p.rgba.assign(static_cast<size_t>(p.width) * p.height * 4, 0);
    for (int y = 1; y <= pictureHeight; ++y) {
        for (int x = 1; x <= pictureWidth; ++x) {
            uint8_t* q = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
            q[0] = 200;
            q[1] = 150;
            q[2] = 100;
            q[3] = 255;
        }
    }
    auto mark = [&](int x, int y) { p.rgba[(static_cast<size_t>(y) * p.width + x) * 4 + 3] = 255; };
    for (int x = left; x <= right; ++x) {
        mark(x + 1, 0);
    }
    for (int y = top; y <= bottom; ++y) {
        mark(0, y + 1);
    }
    return p;
}

// The picture turned a quarter clockwise, as atlases store rotated frames.
inline NinePatchPicture rotateClockwise(const NinePatchPicture& in)
{
    NinePatchPicture out;
    out.width = in.height;
    out.height = in.width;
    out.rgba.resize(in.rgba.size());
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            const int ox = in.height - 1 - y;
            const int oy = x;
            for (int k = 0; k < 4; ++k) {
                out.rgba[(static_cast<size_t>(oy) * out.width + ox) * 4 + k] =
                    in.rgba[(static_cast<size_t>(y) * in.width + x) * 4 + k];
            }
        }
    }
    return out;
}

} // namespace fw::test
