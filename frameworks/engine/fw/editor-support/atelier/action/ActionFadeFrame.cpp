/*
 * Turns a fade key frame's opacity into an eased fade action.
 */
#include "editor-support/atelier/action/ActionFadeFrame.h"

#include <algorithm>

#include "2d/actions/ActionAppearance.h"

namespace atelier {

ActionFadeFrame::ActionFadeFrame()
{
    _frameType = static_cast<int>(FrameType::Fade);
}

fw::ActionInterval* ActionFadeFrame::getAction(float duration)
{
    // Clamped before the cast to a byte: 300 becomes 255 instead of wrapping to 44.
    const int opacity = std::min(255, std::max(0, static_cast<int>(_opacity)));
    return wrapWithEasing(fw::FadeTo::create(duration, static_cast<uint8_t>(opacity)));
}

} // namespace atelier
