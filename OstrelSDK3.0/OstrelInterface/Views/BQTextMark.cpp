/*
 * Works out a mark's width and the stretchable picture that fills it.
 */
#include "Views/BQTextMark.h"

#include <algorithm>

#include "Categories/BQImageExt.h"
#include "Categories/BQImageSize.h"
#include "plat/ui/TextMetrics.h"

namespace cv {

double BQTextMark::width(double pictureWidth, const std::string& text, const plat::ui::Font& font, double margin)
{
    // With a margin of 10, a picture 40 wide stays 40 for text of 20 and becomes 60 for text of
    // 50.
    return std::max(pictureWidth, plat::ui::TextMetrics::current().measure(text, font).width + margin);
}

std::optional<plat::ui::Image> BQTextMark::picture(const std::optional<plat::ui::Image>& picture)
{
    const double end = BQImageSize::getImageHeight(picture) / 2;
    return BQImageExt::stretchableAtLayoutSize(picture, plat::EdgeInsets{0, end, 0, end});
}

} // namespace cv
