/*
 * Makes new pictures from old ones and leaves the source as it was. Two of the functions draw the
 * source on a canvas, one distorting it to the size and one keeping its proportions; the third
 * copies the pixels unchanged under a new scale. Each gives nothing when no picture results.
 */
#include "Categories/BQImageExt.h"

#include <algorithm>

#include "Categories/BQImageSize.h"
#include "plat/Log.h"
#include "plat/ScreenSettings.h"
#include "plat/ui/Canvas.h"

namespace cv {

std::optional<plat::ui::Image> BQImageExt::scaleToSize(const plat::ui::Image& image, plat::Size size)
{
    const double scale = plat::ScreenSettings::getScale() == 2.0f ? 2.0 : 1.0;
    plat::ui::Canvas canvas(size, scale);
    canvas.drawImage(image, plat::Rect{{0, 0}, size});
    plat::ui::Image out = canvas.makeImage();
    if (out.empty()) {
        return std::nullopt;
    }
    return out;
}

std::optional<plat::ui::Image> BQImageExt::stretchableAtLayoutSize(const std::optional<plat::ui::Image>& picture,
                                                                   plat::EdgeInsets caps)
{
    // The layout width alone fixes the new scale: 200 pixels laid out 50 points wide make a scale
    // of 200 / 50 = 4, used for the height too.
    const double width = BQImageSize::getImageWidth(picture);
    // Written as a negated comparison so that a not-a-number width leaves here as zero does,
    // before it is used as a divisor.
    if (!picture || picture->empty() || !(width > 0)) {
        return std::nullopt;
    }
    // The same pixels, taken as a picture of its layout size: its points
    // are layout points, and nothing is resampled before it is drawn.
    plat::ui::Image sized(picture->pixelWidth(), picture->pixelHeight(), picture->pixelWidth() / width);
    if (sized.empty()) {
        return std::nullopt;
    }
    // The new picture was made with the same pixel width and height, so the pixels fit it one for
    // one.
    sized.mutablePixels() = picture->pixels();
    sized.setName(picture->name());
    return sized.resizableImageWithCapInsets(caps);
}

std::optional<plat::ui::Image> BQImageExt::imageByScalingAndCroppingForSize(const plat::ui::Image& image,
                                                                            plat::Size target)
{
    const plat::Size size = image.size();
    plat::Rect drawn{{0, 0}, target};
    // A source without width or height skips the divisions and keeps the whole target as its
    // rectangle.
    if (!(size == target) && size.width > 0 && size.height > 0) {
        const double fx = target.width / size.width;
        const double fy = target.height / size.height;
        // A 400 by 200 picture for a 100 by 100 target has ratios 0.25 and 0.5; at 0.5 it is drawn
        // 200 by 100 from x = (100 - 200) / 2 = -50, losing 50 on each side.
        const double f = std::max(fx, fy);
        drawn.size = plat::Size{size.width * f, size.height * f};
        if (fx > fy) {
            drawn.origin.y = (target.height - drawn.size.height) / 2;
        } else if (fx < fy) {
            drawn.origin.x = (target.width - drawn.size.width) / 2;
        }
    }
    plat::ui::Canvas canvas(target, 1.0);
    canvas.drawImage(image, drawn);
    plat::ui::Image out = canvas.makeImage();
    // The source is tested too, so an empty one gives nothing whatever the canvas returns.
    if (out.empty() || image.empty()) {
        plat::log("could not scale image");
        return std::nullopt;
    }
    return out;
}

} // namespace cv
