// A key frame that rotates a widget: to an angle, or, after another rotation
// frame, by the difference from that frame's angle.
#pragma once

#include "editor-support/atelier/action/ActionFrame.h"

namespace atelier {

class ActionRotationFrame : public ActionFrame {
public:
    ActionRotationFrame();

    void setRotation(float rotation) { _rotation = rotation; }
    float getRotation() const { return _rotation; }

    fw::ActionInterval* getAction(float duration) override;
    // The previous frame is read as a rotation frame; one of another kind
    // counts as the plain form.
    fw::ActionInterval* getAction(float duration, ActionFrame* srcFrame) override;

protected:
    float _rotation = 0.0f;
};

} // namespace atelier
