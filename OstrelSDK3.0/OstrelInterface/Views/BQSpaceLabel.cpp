/*
 * Insets the text by kInset on each side: 100 wide leaves 90, 8 leaves 0.
 */
#include "Views/BQSpaceLabel.h"

#include <algorithm>

namespace cv {

plat::Rect BQSpaceLabel::textRect(const plat::Rect& bounds) const
{
    return plat::Rect{{bounds.origin.x + kInset, bounds.origin.y},
                      {std::max(0.0, bounds.size.width - 2 * kInset), bounds.size.height}};
}

} // namespace cv
