// An SDK picture's size on screen: half its size (the pictures are drawn
// for two pixels a point) times the layout scale. A missing picture has no
// size.
#pragma once

#include <optional>
#include <string>

#include "plat/ui/Image.h"

namespace cv {

class BQImageSize {
public:
    static double getImageWidth(const std::optional<plat::ui::Image>& image);
    static double getImageHeight(const std::optional<plat::ui::Image>& image);
    // The size of the bundle picture of that name.
    static plat::Size imageSizeNamed(const std::string& name);
};

} // namespace cv
