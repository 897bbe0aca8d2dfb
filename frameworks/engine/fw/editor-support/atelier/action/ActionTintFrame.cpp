/*
 * Turns a stored colour into a timed tint to those absolute red, green and blue values, wrapped in
 * the frame's easing.
 */
#include "editor-support/atelier/action/ActionTintFrame.h"

#include "2d/actions/ActionAppearance.h"

namespace atelier {

ActionTintFrame::ActionTintFrame()
{
    _frameType = static_cast<int>(FrameType::Tint);
}

fw::ActionInterval* ActionTintFrame::getAction(float duration)
{
    return wrapWithEasing(fw::TintTo::create(duration, _color.r, _color.g, _color.b));
}

} // namespace atelier
