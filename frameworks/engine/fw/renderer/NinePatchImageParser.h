// Reads the cap insets of a nine-patch picture: a PNG named "*.9.png" whose
// one-pixel border carries opaque marker runs, along the top edge for the
// stretchable columns and down the left edge for the stretchable rows.
#pragma once

#include <string>

#include "math/Geometry.h"

namespace fw {

class Image;

class NinePatchImageParser {
public:
    // True for paths longer than 6 characters that end in ".9.png" (exact case).
    static bool isNinePatchImage(const std::string& filepath);

    // The texture cache's reader: the insets of the whole image when the path
    // names a nine-patch picture; false (and nothing written) otherwise.
    static bool readCapInsetsForTexture(const std::string& filepath, Image* image, Rect* capInsets);

    NinePatchImageParser() = default;
    // Reads the region `frameRect` (pixels) of an 8-bit RGBA image; `rotated`
    // tells that the region holds the picture turned by 90 degrees, as sprite
    // sheets store it. The image is not owned and must outlive the parsing.
    NinePatchImageParser(Image* image, const Rect& frameRect, bool rotated);
    virtual ~NinePatchImageParser() = default;

    // Points the parser at another region (several frames of one sheet image).
    void setFrameInfo(Image* image, const Rect& frameRect, bool rotated);

    // The cap insets in points. Zero when there is no readable RGBA image or
    // no marker run.
    Rect parseCapInset() const;

private:
    // A marker run: start is where the alpha turns non-zero, end where it
    // turns back to zero, both counted from the start of the scan.
    struct Run {
        int start = 0;
        int end = 0;
    };

    // Pixel (x, y) of the frame's top-left corner, or of its top-right corner
    // for the vertical scan of a rotated frame.
    void markerOrigin(bool vertical, long long* x, long long* y) const;
    // The run of the top marker, or of the side marker when vertical.
    Run scanMarker(bool vertical) const;
    // Walks `length` + 1 pixels from (x, y) in steps of (dx, dy).
    Run scan(long long x, long long y, int dx, int dy, long long length) const;
    // The alpha at (x, y); positions outside the image read as transparent.
    unsigned char alphaAt(long long x, long long y) const;
    bool readable() const;

    Image* _image = nullptr;
    Rect _imageFrame;
    bool _isRotated = false;
};

} // namespace fw
