// A mark with a word over it: a rounded bundle picture with a short text in
// white over its middle (a question's state, a message's read state). It is
// as high as its picture and as wide, or, where its text needs more, as wide
// as the text with half a margin either side; a widened mark stretches its
// picture between its rounded ends, which keep their shape. Internal to the
// SDK.
#pragma once

#include <optional>
#include <string>

#include "plat/ui/Font.h"
#include "plat/ui/Image.h"

namespace cv {

class BQTextMark {
public:
    // The mark's width for a picture that wide (in layout points) holding
    // the text in the font with `margin` to share between its sides.
    static double width(double pictureWidth, const std::string& text, const plat::ui::Font& font, double margin);
    // The picture at its layout size, stretchable between caps of half its
    // height, which hold any rounded end up to a half circle. Nothing
    // without a picture.
    static std::optional<plat::ui::Image> picture(const std::optional<plat::ui::Image>& picture);
};

} // namespace cv
