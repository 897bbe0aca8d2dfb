/*
 * Turns a picture, or the name of one, into the width and height it takes up in a layout.
 */
#include "Categories/BQImageSize.h"

#include "Foundation/BQImageCenter.h"
#include "Foundation/BQPublicFunction.h"

namespace cv {

double BQImageSize::getImageWidth(const std::optional<plat::ui::Image>& image)
{
    // A width of 80 with a proportion of 1.5 gives 80 / 2 * 1.5 = 60.
    return image ? image->size().width / 2 * BQPublicFunction::proportion() : 0.0;
}

double BQImageSize::getImageHeight(const std::optional<plat::ui::Image>& image)
{
    return image ? image->size().height / 2 * BQPublicFunction::proportion() : 0.0;
}

plat::Size BQImageSize::imageSizeNamed(const std::string& name)
{
    const auto image = BQImageCenter::imagesNamedFromCustomBundle(name);
    return plat::Size{getImageWidth(image), getImageHeight(image)};
}

} // namespace cv
