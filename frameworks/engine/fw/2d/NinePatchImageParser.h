// Reads the cap insets of a nine-patch image: a picture framed by a
// one-pixel border whose opaque black marker pixels on the top row and the
// left column show which band of the picture stretches.
#pragma once

#include <string>

#include "math/Geometry.h"

namespace fw {

class Image;

class NinePatchImageParser {
public:
    // True for paths longer than 6 characters that end in ".9.png".
    static bool isNinePatchImage(const std::string& filepath);

    // The texture cache's reader: the insets of the file when it is a
    // nine-patch image, read over the whole image.
    static bool readCapInsetsForTexture(const std::string& filepath, Image* image, Rect* capInsets);

    NinePatchImageParser() = default;
    // Reads the image area `frameRect` (pixels) of the image; `rotated` tells
    // that the area holds the picture turned a quarter clockwise, as atlases
    // store it. The image is only read while the parser lives.
    NinePatchImageParser(Image* image, const Rect& frameRect, bool rotated);

    void setSpriteFrameInfo(Image* image, const Rect& frameRect, bool rotated);

    // The stretchable band as a rectangle inside the picture (without its
    // border), in points: origin at the picture's top-left corner. Zero when
    // the image cannot be read or a border has no markers.
    Rect parseCapInset() const;

private:
    // Whether the border pixel at (u, v) of the upright picture, border
    // included, is a marker.
    bool isMarker(int u, int v) const;
    // The first and last marker along the top row (horizontal) or the left
    // column; false when there is none.
    bool markerRun(bool horizontal, int* first, int* last) const;

    Image* _image = nullptr;
    Rect _imageFrame;
    bool _isRotated = false;
};

} // namespace fw
