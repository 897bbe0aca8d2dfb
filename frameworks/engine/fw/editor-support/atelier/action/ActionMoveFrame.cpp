/*
 * Turns a stored position into a timed move to that absolute point, wrapped in the frame's easing.
 */
#include "editor-support/atelier/action/ActionMoveFrame.h"

#include "2d/actions/ActionTransform.h"

namespace atelier {

ActionMoveFrame::ActionMoveFrame()
{
    _frameType = static_cast<int>(FrameType::Move);
}

fw::ActionInterval* ActionMoveFrame::getAction(float duration)
{
    return wrapWithEasing(fw::MoveTo::create(duration, _position));
}

} // namespace atelier
