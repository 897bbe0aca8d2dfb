/*
 * Turns a stored angle into a timed rotation with the frame's easing, absolute on its own and
 * relative after another rotation frame.
 */
#include "editor-support/atelier/action/ActionRotationFrame.h"

#include "2d/actions/ActionTransform.h"

namespace atelier {

ActionRotationFrame::ActionRotationFrame()
{
    _frameType = static_cast<int>(FrameType::Rotate);
}

fw::ActionInterval* ActionRotationFrame::getAction(float duration)
{
    return wrapWithEasing(fw::RotateTo::create(duration, _rotation));
}

fw::ActionInterval* ActionRotationFrame::getAction(float duration, ActionFrame* srcFrame)
{
    auto* previous = dynamic_cast<ActionRotationFrame*>(srcFrame);
    if (!previous) {
        return getAction(duration);
    }
    // From 30 to 90 this turns by 60; from 0 to 720 it makes two full turns.
    return wrapWithEasing(fw::RotateBy::create(duration, _rotation - previous->getRotation()));
}

} // namespace atelier
