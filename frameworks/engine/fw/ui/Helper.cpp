#include "ui/Helper.h"

namespace fw::ui {

Rect Helper::restrictCapInsetRect(const Rect& capInsets, const Size& textureSize)
{
    Rect result = capInsets;
    if (textureSize.width < capInsets.size.width) {
        result.origin.x = textureSize.width / 2.0f;
        result.size.width = textureSize.width > 0.0f ? 1.0f : 0.0f;
    }
    if (textureSize.height < capInsets.size.height) {
        result.origin.y = textureSize.height / 2.0f;
        result.size.height = textureSize.height > 0.0f ? 1.0f : 0.0f;
    }
    return result;
}

} // namespace fw::ui
