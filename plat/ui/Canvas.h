// An off-screen drawing canvas of a size in points at a scale, as the
// graphics kit's image contexts are: images are drawn into its pixels (and
// listed), texts are measured with the installed text metrics and kept as
// runs on the image it makes (they are not rasterised).
#pragma once

#include <optional>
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
    // what is there; the image it makes lists it by name.
    void drawImage(const Image& image, const Rect& rect);
    // Fills the rectangle (in points) with the colour over what is there.
    void fillRect(const Rect& rect, const Color& color);
    // Outlines the rectangle, the line lying inside it.
    void strokeRect(const Rect& rect, const Color& color, double lineWidth);
    // Drawing stays inside the rectangle (in points) until cleared.
    void setClip(std::optional<Rect> clip) { _clip = clip; }
    // Draws the text with its top-left corner at the point; answers its size.
    Size drawText(const std::string& text, Point at, const Font& font, const Color& color);

    Image makeImage() const { return _image; }

private:
    // The pixel span of a rectangle in points, cut to the canvas and clip.
    bool pixelSpan(const Rect& rect, int* x0, int* y0, int* x1, int* y1) const;
    Image _image;
    std::optional<Rect> _clip;
};

} // namespace plat::ui
