/*
 * Turns two stored factors into a timed scale to those absolute values, wrapped in the frame's
 * easing.
 */
#include "editor-support/atelier/action/ActionScaleFrame.h"

#include "2d/actions/ActionTransform.h"

namespace atelier {

ActionScaleFrame::ActionScaleFrame()
{
    _frameType = static_cast<int>(FrameType::Scale);
}

fw::ActionInterval* ActionScaleFrame::getAction(float duration)
{
    return wrapWithEasing(fw::ScaleTo::create(duration, _scaleX, _scaleY));
}

} // namespace atelier
