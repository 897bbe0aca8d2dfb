#include "renderer/NinePatchImageParser.h"

#include <algorithm>
#include <cmath>

#include "platform/Image.h"
#include "renderer/DirectorBridge.h"

namespace fw {

namespace {

constexpr char kNinePatchSuffix[] = ".9.png";
constexpr size_t kNinePatchSuffixLength = sizeof(kNinePatchSuffix) - 1;

// Frame values come from sheet files; truncate them like pixel positions but
// keep absurd ones (NaN, beyond any image) from overflowing the arithmetic.
long long toPixel(float value)
{
    constexpr float kLimit = 1.0e9f;
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<long long>(std::clamp(value, -kLimit, kLimit));
}

float contentScaleFactor()
{
    DirectorBridge* director = DirectorBridge::get();
    const float scale = director ? director->getContentScaleFactor() : 1.0f;
    return scale > 0.0f ? scale : 1.0f;
}

} // namespace

bool NinePatchImageParser::isNinePatchImage(const std::string& filepath)
{
    return filepath.size() > kNinePatchSuffixLength &&
           filepath.compare(filepath.size() - kNinePatchSuffixLength, kNinePatchSuffixLength, kNinePatchSuffix) == 0;
}

bool NinePatchImageParser::readCapInsetsForTexture(const std::string& filepath, Image* image, Rect* capInsets)
{
    if (!image || !capInsets || !isNinePatchImage(filepath)) {
        return false;
    }
    const NinePatchImageParser parser(
        image, Rect(0, 0, static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight())), false);
    *capInsets = parser.parseCapInset();
    return true;
}

NinePatchImageParser::NinePatchImageParser(Image* image, const Rect& frameRect, bool rotated)
{
    setFrameInfo(image, frameRect, rotated);
}

void NinePatchImageParser::setFrameInfo(Image* image, const Rect& frameRect, bool rotated)
{
    _image = image;
    _imageFrame = frameRect;
    _isRotated = rotated;
}

bool NinePatchImageParser::readable() const
{
    if (!_image || !_image->getData() || _image->getRenderFormat() != PixelFormat::RGBA8888) {
        return false;
    }
    const long long width = _image->getWidth();
    const long long height = _image->getHeight();
    return width > 0 && height > 0 && static_cast<long long>(_image->getDataLen()) >= width * height * 4;
}

unsigned char NinePatchImageParser::alphaAt(long long x, long long y) const
{
    // The scans read one pixel past the frame; when that lies outside the
    // image (a frame on the image's right or bottom edge) nothing is marked
    // there. Wrapping into the next row would read an unrelated pixel.
    const long long width = _image->getWidth();
    const long long height = _image->getHeight();
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return 0;
    }
    return _image->getData()[(y * width + x) * 4 + 3];
}

void NinePatchImageParser::markerOrigin(bool vertical, long long* x, long long* y) const
{
    *x = toPixel(_imageFrame.origin.x);
    *y = toPixel(_imageFrame.origin.y);
    if (vertical && _isRotated) {
        // A rotated frame keeps its side markers in its right column.
        *x += toPixel(_imageFrame.size.width) - 1;
    }
}

NinePatchImageParser::Run NinePatchImageParser::scan(long long x, long long y, int dx, int dy, long long length) const
{
    Run run;
    if (length < 0) {
        return run;
    }
    // Steps whose pixel lies inside the image; everything outside reads as
    // transparent, so only this stretch and the step after it can change the
    // result. That keeps absurd frame sizes cheap.
    long long first = 0;
    long long last = length;
    const long long width = _image->getWidth();
    const long long height = _image->getHeight();
    auto clampAxis = [&](long long origin, int step, long long size) {
        if (step == 0) {
            if (origin < 0 || origin >= size) {
                first = 1;
                last = 0;
            }
            return;
        }
        first = std::max(first, -origin);
        last = std::min(last, size - 1 - origin);
    };
    clampAxis(x, dx, width);
    clampAxis(y, dy, height);
    if (first > last) {
        // The scan never touches the image: all transparent, no transition.
        return run;
    }

    // Before `first` every pixel is transparent, like the first one read.
    unsigned char previous = alphaAt(x, y);
    const long long stop = std::min(length, last + 1);
    for (long long k = first; k <= stop; ++k) {
        const unsigned char alpha = alphaAt(x + k * dx, y + k * dy);
        if (alpha != previous) {
            if (alpha != 0) {
                run.start = static_cast<int>(k);
            } else {
                run.end = static_cast<int>(k);
                return run;
            }
        }
        previous = alpha;
    }
    run.end = 0;
    return run;
}

NinePatchImageParser::Run NinePatchImageParser::scanMarker(bool vertical) const
{
    long long x = 0;
    long long y = 0;
    markerOrigin(vertical, &x, &y);
    // A rotated frame stands on its side in the image.
    const bool alongHeight = vertical != _isRotated;
    const long long length = toPixel(alongHeight ? _imageFrame.size.height : _imageFrame.size.width);
    return vertical ? scan(x, y, 0, 1, length) : scan(x, y, 1, 0, length);
}

Rect NinePatchImageParser::parseCapInset() const
{
    if (!readable()) {
        return Rect::ZERO;
    }
    const Run h = scanMarker(false);
    const Run v = scanMarker(true);

    Rect insets;
    if (_isRotated) {
        insets = Rect(static_cast<float>(v.end), _imageFrame.size.height - static_cast<float>(h.end),
                      static_cast<float>(v.end - v.start), static_cast<float>(h.end - h.start));
    } else {
        insets = Rect(static_cast<float>(h.start), static_cast<float>(v.start), static_cast<float>(h.end - h.start),
                      static_cast<float>(v.end - v.start));
    }
    const float scale = contentScaleFactor();
    return Rect(insets.origin.x / scale, insets.origin.y / scale, insets.size.width / scale,
                insets.size.height / scale);
}

} // namespace fw
