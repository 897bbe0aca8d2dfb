/*
 * Finds the stretchable band of a picture by scanning its border for opaque black pixels.
 * readCapInsetsForTexture filters by file name and runs a parser over the whole image; other
 * callers can aim one at part of an image. parseCapInset first validates the pixel format and the
 * area, then has markerRun scan the top row and the left column, and turns the two runs into a
 * rectangle in points. isMarker indexes the pixel data without bounds checks, so it relies on that
 * validation having passed.
 */
#include "2d/NinePatchImageParser.h"

#include <cmath>

#include "platform/Image.h"
#include "renderer/DirectorBridge.h"

namespace fw {

namespace {

constexpr char kNinePatchSuffix[] = ".9.png";
// sizeof counts the terminating zero: 7 - 1 = 6.
constexpr size_t kNinePatchSuffixLength = sizeof(kNinePatchSuffix) - 1;

} // namespace

bool NinePatchImageParser::isNinePatchImage(const std::string& filepath)
{
    // The size test comes first so that the unsigned subtraction cannot wrap.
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
    // True even when parseCapInset found nothing and stored a zero rectangle; on false the output
    // is left untouched.
    return true;
}

NinePatchImageParser::NinePatchImageParser(Image* image, const Rect& frameRect, bool rotated)
{
    setSpriteFrameInfo(image, frameRect, rotated);
}

void NinePatchImageParser::setSpriteFrameInfo(Image* image, const Rect& frameRect, bool rotated)
{
    // No reference is taken, so the caller must keep the image alive.
    _image = image;
    _imageFrame = frameRect;
    _isRotated = rotated;
}

bool NinePatchImageParser::isMarker(int u, int v) const
{
    const int frameX = static_cast<int>(_imageFrame.origin.x);
    const int frameY = static_cast<int>(_imageFrame.origin.y);
    const int frameWidth = static_cast<int>(_imageFrame.size.width);
    // A rotated area holds the picture turned a quarter clockwise: the
    // picture's top row is the area's right column, read downwards.
    const int x = _isRotated ? frameX + frameWidth - 1 - v : frameX + u;
    // With a rotated area at (10, 20), 5 wide, upright (2, 0) is read at x = 10 + 5 - 1 - 0 = 14,
    // y = 20 + 2 = 22.
    const int y = _isRotated ? frameY + u : frameY + v;
    const unsigned char* pixel = _image->getData() + (static_cast<size_t>(y) * _image->getWidth() + x) * 4;
    // The match is exact: a dark grey or slightly transparent pixel does not count.
    return pixel[3] == 255 && pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0;
}

bool NinePatchImageParser::markerRun(bool horizontal, int* first, int* last) const
{
    const int width = static_cast<int>(_isRotated ? _imageFrame.size.height : _imageFrame.size.width);
    const int height = static_cast<int>(_isRotated ? _imageFrame.size.width : _imageFrame.size.height);
    const int length = horizontal ? width : height;
    *first = -1;
    *last = -1;
    // The corners belong to neither border.
    for (int i = 1; i < length - 1; ++i) {
        if (horizontal ? isMarker(i, 0) : isMarker(0, i)) {
            // Gaps are ignored: markers at 3 and 7 alone give the run 3 to 7.
            if (*first < 0) {
                *first = i;
            }
            *last = i;
        }
    }
    return *first >= 0;
}

Rect NinePatchImageParser::parseCapInset() const
{
    if (!_image || _image->getRenderFormat() != PixelFormat::RGBA8888 || _image->getData() == nullptr) {
        return Rect::ZERO;
    }
    const float fx = _imageFrame.origin.x;
    const float fy = _imageFrame.origin.y;
    const float fw = _imageFrame.size.width;
    const float fh = _imageFrame.size.height;
    const int imageWidth = _image->getWidth();
    const int imageHeight = _image->getHeight();
    // The area must lie on whole pixels inside the image and leave a picture
    // inside its border.
    if (!(fx >= 0 && fy >= 0 && fw >= 3 && fh >= 3) || fx + fw > imageWidth || fy + fh > imageHeight ||
        std::floor(fx) != fx || std::floor(fy) != fy || std::floor(fw) != fw || std::floor(fh) != fh ||
        _image->getDataLen() < static_cast<ssize_t>(imageWidth) * imageHeight * 4) {
        return Rect::ZERO;
    }

    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    if (!markerRun(true, &left, &right) || !markerRun(false, &top, &bottom)) {
        return Rect::ZERO;
    }

    // Markers 3 to 7 on the top row give x = 2 and width 5 in pixels; a scale of 2 makes them 1
    // and 2.5 points.
    DirectorBridge* director = DirectorBridge::get();
    float scale = director ? director->getContentScaleFactor() : 1.0f;
    // The negated test also catches NaN.
    if (!(scale > 0.0f)) {
        scale = 1.0f;
    }
    // Border pixel 1 is the picture's pixel 0.
    return Rect(static_cast<float>(left - 1) / scale, static_cast<float>(top - 1) / scale,
                static_cast<float>(right - left + 1) / scale, static_cast<float>(bottom - top + 1) / scale);
}

} // namespace fw
