/*
 * Draws into an image's RGBA bytes by turning rectangles in points into pixel spans and blending
 * each pixel in them. drawImage and fillRect both go through pixelSpan, which applies the clip and
 * the canvas edges, and through blend, which does the colour arithmetic; strokeRect is built from
 * four fills. Text takes another path: it is measured and recorded as a run, leaving the pixels
 * alone. Later drawing lies over earlier drawing, so the order of calls matters.
 */
#include "plat/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "plat/ui/TextMetrics.h"

namespace plat::ui {

namespace {

// Source over destination, straight alpha.
void blend(uint8_t* dp, uint8_t r, uint8_t g, uint8_t b, double sa)
{
    const uint8_t src[3] = {r, g, b};
    const double da = dp[3] / 255.0;
    // Combined coverage: half-opaque paint over a half-opaque pixel gives 0.5 + 0.5 * 0.5 = 0.75.
    const double oa = sa + da * (1.0 - sa);
    for (int c = 0; c < 3; ++c) {
        // Dividing by the result's alpha keeps the colour straight, not premultiplied. Value 200
        // at alpha 0.5 over an opaque 100 gives 150; over a fully transparent pixel it stays 200.
        // The test avoids dividing by zero when both are transparent.
        const double v = oa > 0 ? (src[c] * sa + dp[c] * da * (1.0 - sa)) / oa : 0.0;
        dp[c] = static_cast<uint8_t>(std::lround(v));
    }
    dp[3] = static_cast<uint8_t>(std::lround(oa * 255.0));
}

int pixelsFor(double points, double scale)
{
    double p = std::ceil(points * scale);
    // Zero, negative, non-finite or oversized results become 0, which also keeps the cast to int
    // within range. 10.2 points at scale 2 make 20.4, so 21 pixels.
    return p > 0 && std::isfinite(p) && p <= Image::kMaxSide ? static_cast<int>(p) : 0;
}
} // namespace

Canvas::Canvas(Size size, double scale)
    : _image(pixelsFor(size.width, scale), pixelsFor(size.height, scale),
             scale > 0 && std::isfinite(scale) ? scale : 1.0)
{
}

void Canvas::drawImage(const Image& image, const Rect& rect)
{
    // Written as !(x > 0) so that a NaN size is turned away as well as zero and negative ones.
    if (image.empty() || _image.empty() || !(rect.size.width > 0) || !(rect.size.height > 0)) {
        return;
    }
    // Recorded before the span is worked out, so a picture that falls wholly outside the clip is
    // still listed.
    _image.addDrawnImage(Image::ImageRun{image.name(), rect});
    const double s = _image.scale();
    // These come from the whole rectangle, not the clipped one, so a clip crops the picture
    // instead of squeezing it into the visible part.
    const double left = rect.origin.x * s;
    const double top = rect.origin.y * s;
    const double width = rect.size.width * s;
    const double height = rect.size.height * s;
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    if (!pixelSpan(rect, &x0, &y0, &x1, &y1)) {
        return;
    }
    const auto& src = image.pixels();
    auto& dst = _image.mutablePixels();
    for (int y = y0; y < y1; ++y) {
        // Nearest source pixel to the centre of each destination pixel.
        int sy = static_cast<int>((y + 0.5 - top) / height * image.pixelHeight());
        sy = std::clamp(sy, 0, image.pixelHeight() - 1);
        for (int x = x0; x < x1; ++x) {
            // With a source 2 pixels wide drawn 4 wide from 0, x = 1 gives 1.5 / 4 * 2 = 0.75, so
            // column 0, and x = 2 gives 1.25, so column 1.
            int sx = static_cast<int>((x + 0.5 - left) / width * image.pixelWidth());
            // The span is rounded outwards, so a centre can lie on or past the edge. For a
            // rectangle from 0.5 to 2.5 pixels, x = 2 gives exactly the source width, one column
            // too far.
            sx = std::clamp(sx, 0, image.pixelWidth() - 1);
            const uint8_t* sp = &src[(static_cast<size_t>(sy) * image.pixelWidth() + sx) * 4];
            uint8_t* dp = &dst[(static_cast<size_t>(y) * _image.pixelWidth() + x) * 4];
            blend(dp, sp[0], sp[1], sp[2], sp[3] / 255.0);
        }
    }
}

// Answers a half-open span, x1 and y1 excluded, or false when nothing is left to draw. Partly
// covered pixels count whole: 0.25 to 1.25 points at scale 2 is 0.5 to 2.5, so pixels 0 to 2 with
// x1 = 3. The outputs are unset when it fails early.
bool Canvas::pixelSpan(const Rect& rect, int* x0, int* y0, int* x1, int* y1) const
{
    Rect r = rect;
    if (_clip) {
        const double left = std::max(r.origin.x, _clip->origin.x);
        const double top = std::max(r.origin.y, _clip->origin.y);
        const double right = std::min(r.origin.x + r.size.width, _clip->origin.x + _clip->size.width);
        const double bottom = std::min(r.origin.y + r.size.height, _clip->origin.y + _clip->size.height);
        r = Rect{{left, top}, {right - left, bottom - top}};
    }
    // A clip that misses the rectangle leaves a negative width or height here.
    if (!(r.size.width > 0) || !(r.size.height > 0)) {
        return false;
    }
    const double s = _image.scale();
    const double fx0 = std::floor(r.origin.x * s);
    const double fy0 = std::floor(r.origin.y * s);
    const double fx1 = std::ceil((r.origin.x + r.size.width) * s);
    const double fy1 = std::ceil((r.origin.y + r.size.height) * s);
    // Must come before the casts: clamping does not remove a NaN, and converting one to int is
    // undefined.
    if (!std::isfinite(fx0) || !std::isfinite(fy0) || !std::isfinite(fx1) || !std::isfinite(fy1)) {
        return false;
    }
    *x0 = static_cast<int>(std::clamp(fx0, 0.0, static_cast<double>(_image.pixelWidth())));
    *y0 = static_cast<int>(std::clamp(fy0, 0.0, static_cast<double>(_image.pixelHeight())));
    *x1 = static_cast<int>(std::clamp(fx1, 0.0, static_cast<double>(_image.pixelWidth())));
    *y1 = static_cast<int>(std::clamp(fy1, 0.0, static_cast<double>(_image.pixelHeight())));
    return *x0 < *x1 && *y0 < *y1;
}

void Canvas::fillRect(const Rect& rect, const Color& color)
{
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    if (_image.empty() || !pixelSpan(rect, &x0, &y0, &x1, &y1)) {
        return;
    }
    // Clamped before scaling so that the value fits a byte: 1.5 gives 255 and 0.5 gives 128.
    auto channel = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    const uint8_t r = channel(color.red);
    const uint8_t g = channel(color.green);
    const uint8_t b = channel(color.blue);
    const double a = std::clamp(color.alpha, 0.0, 1.0);
    auto& dst = _image.mutablePixels();
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            blend(&dst[(static_cast<size_t>(y) * _image.pixelWidth() + x) * 4], r, g, b, a);
        }
    }
}

void Canvas::strokeRect(const Rect& rect, const Color& color, double lineWidth)
{
    // Limited to half the shorter side so that opposite bars do not overlap.
    const double w = std::min({lineWidth, rect.size.width / 2, rect.size.height / 2});
    if (!(w > 0)) {
        return;
    }
    const Point o = rect.origin;
    const Size s = rect.size;
    fillRect(Rect{o, {s.width, w}}, color);
    fillRect(Rect{{o.x, o.y + s.height - w}, {s.width, w}}, color);
    // The side bars leave out the corners, which a translucent colour would otherwise darken by
    // being blended twice. A 10 x 6 rectangle with a line of 1 gets two 10 x 1 bars and two 1 x 4
    // bars.
    fillRect(Rect{{o.x, o.y + w}, {w, s.height - 2 * w}}, color);
    fillRect(Rect{{o.x + s.width - w, o.y + w}, {w, s.height - 2 * w}}, color);
}

Size Canvas::drawText(const std::string& text, Point at, const Font& font, const Color& color)
{
    Size size = TextMetrics::current().measure(text, font);
    _image.addText(Image::TextRun{text, Rect{at, size}, font, color});
    return size;
}

} // namespace plat::ui
