#include "plat/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "plat/ui/TextMetrics.h"

namespace plat::ui {

namespace {
int pixelsFor(double points, double scale)
{
    double p = std::ceil(points * scale);
    return p > 0 && std::isfinite(p) && p <= Image::kMaxSide ? static_cast<int>(p) : 0;
}
} // namespace

Canvas::Canvas(Size size, double scale)
    : _image(pixelsFor(size.width, scale), pixelsFor(size.height, scale), scale > 0 && std::isfinite(scale) ? scale : 1.0)
{
}

void Canvas::drawImage(const Image& image, const Rect& rect)
{
    if (image.empty() || _image.empty() || !(rect.size.width > 0) || !(rect.size.height > 0)) {
        return;
    }
    const double s = _image.scale();
    const double left = rect.origin.x * s;
    const double top = rect.origin.y * s;
    const double width = rect.size.width * s;
    const double height = rect.size.height * s;
    const int x0 = std::max(0, static_cast<int>(std::floor(left)));
    const int y0 = std::max(0, static_cast<int>(std::floor(top)));
    const int x1 = std::min(_image.pixelWidth(), static_cast<int>(std::ceil(left + width)));
    const int y1 = std::min(_image.pixelHeight(), static_cast<int>(std::ceil(top + height)));
    const auto& src = image.pixels();
    auto& dst = _image.mutablePixels();
    for (int y = y0; y < y1; ++y) {
        // Nearest source pixel to the centre of each destination pixel.
        int sy = static_cast<int>((y + 0.5 - top) / height * image.pixelHeight());
        sy = std::clamp(sy, 0, image.pixelHeight() - 1);
        for (int x = x0; x < x1; ++x) {
            int sx = static_cast<int>((x + 0.5 - left) / width * image.pixelWidth());
            sx = std::clamp(sx, 0, image.pixelWidth() - 1);
            const uint8_t* sp = &src[(static_cast<size_t>(sy) * image.pixelWidth() + sx) * 4];
            uint8_t* dp = &dst[(static_cast<size_t>(y) * _image.pixelWidth() + x) * 4];
            // Source over destination, straight alpha.
            const double sa = sp[3] / 255.0;
            const double da = dp[3] / 255.0;
            const double oa = sa + da * (1.0 - sa);
            for (int c = 0; c < 3; ++c) {
                double v = oa > 0 ? (sp[c] * sa + dp[c] * da * (1.0 - sa)) / oa : 0.0;
                dp[c] = static_cast<uint8_t>(std::lround(v));
            }
            dp[3] = static_cast<uint8_t>(std::lround(oa * 255.0));
        }
    }
}

Size Canvas::drawText(const std::string& text, Point at, const Font& font, const Color& color)
{
    Size size = TextMetrics::current().measure(text, font);
    _image.addText(Image::TextRun{text, Rect{at, size}, font, color});
    return size;
}

} // namespace plat::ui
