// Pictures redrawn at another size: stretched to it, or scaled to fill it
// and cropped around the centre (photos for uploads and account pictures);
// and a bundle picture made stretchable at the size it is laid out at.
#pragma once

#include <optional>

#include "plat/ui/Image.h"

namespace cv {

class BQImageExt {
public:
    // Stretched over the size, on a canvas of scale 2 when the screen's is
    // exactly 2, else 1. Nothing for a size that makes no picture.
    static std::optional<plat::ui::Image> scaleToSize(const plat::ui::Image& image, plat::Size size);
    // Scaled by the larger of the two ratios so that it covers the target,
    // and centred on it, at scale 1. Nothing (and a log line) when no
    // picture comes out.
    static std::optional<plat::ui::Image> imageByScalingAndCroppingForSize(const plat::ui::Image& image,
                                                                           plat::Size target);
    // The bundle picture as large as it is laid out (BQImageSize), so that
    // caps given in layout points are points of it, made stretchable
    // between them: drawn at any size, its corners keep the shape they have
    // at its own. Its pixels are kept as they are; so is its name. Nothing
    // without a picture.
    static std::optional<plat::ui::Image> stretchableAtLayoutSize(const std::optional<plat::ui::Image>& picture,
                                                                  plat::EdgeInsets caps);
};

} // namespace cv
