// The lines of text a drawn picture shows in a rectangle: runs of pixel
// rows that hold ink, parted by blank rows, each with the horizontal extent
// of its ink. For tests that check which lines of a text a view shows (a
// line of one digit is narrower than one of three).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "plat/Geometry.h"
#include "plat/ui/ViewRenderer.h"

namespace fwtest {

// Pixel rows and columns of the picture; bottom and right exclusive.
struct InkBand {
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
    int width() const { return right - left; }
};

// Whether a pixel (premultiplied RGBA) is ink.
using InkTest = std::function<bool(const uint8_t* rgba)>;

// The bands of the renderer's latest picture, drawn at the scale, inside
// the rectangle (in points), top first.
inline std::vector<InkBand> inkBands(const plat::ui::ViewRenderer& renderer, double scale, const plat::Rect& rect,
                                     const InkTest& ink)
{
    const int x0 = std::max(0, static_cast<int>(std::ceil(rect.origin.x * scale)));
    const int y0 = std::max(0, static_cast<int>(std::ceil(rect.origin.y * scale)));
    const int x1 = std::min(renderer.pixelWidth(), static_cast<int>((rect.origin.x + rect.size.width) * scale));
    const int y1 = std::min(renderer.pixelHeight(), static_cast<int>((rect.origin.y + rect.size.height) * scale));
    std::vector<InkBand> bands;
    bool inBand = false;
    for (int y = y0; y < y1; ++y) {
        int left = x1;
        int right = x0;
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p =
                &renderer.premultipliedPixels()[(static_cast<size_t>(y) * renderer.pixelWidth() + x) * 4];
            if (ink(p)) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
            }
        }
        if (left >= right) {
            inBand = false;
            continue;
        }
        if (!inBand) {
            bands.push_back(InkBand{y, y, left, right});
            inBand = true;
        }
        InkBand& band = bands.back();
        band.bottom = y + 1;
        band.left = std::min(band.left, left);
        band.right = std::max(band.right, right);
    }
    return bands;
}

} // namespace fwtest
