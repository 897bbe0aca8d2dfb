// An off-screen drawing canvas of a size in points at a scale, as the
// graphics kit's image contexts are: images are drawn into its pixels, texts
// are measured with the installed text metrics and kept as runs on the image
// it makes (they are not rasterised).
#pragma once

#include <string>

#include "plat/Geometry.h"
#include "plat/ui/Font.h"
#include "plat/ui/Image.h"

namespace plat::ui {

class Canvas {
public:
    // Pixels: the size times the scale, rounded up; transparent at first.
    Canvas(Size size, double scale);

    // Scales the image to fill the rectangle (in points) and draws it over
    // what is there.
    void drawImage(const Image& image, const Rect& rect);
    // Draws the text with its top-left corner at the point; answers its size.
    Size drawText(const std::string& text, Point at, const Font& font, const Color& color);

    Image makeImage() const { return _image; }

private:
    Image _image;
};

} // namespace plat::ui
