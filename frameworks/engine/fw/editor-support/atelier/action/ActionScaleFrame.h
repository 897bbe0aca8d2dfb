// A key frame that scales a widget.
#pragma once

#include "editor-support/atelier/action/ActionFrame.h"

namespace atelier {

class ActionScaleFrame : public ActionFrame {
public:
    ActionScaleFrame();

    void setScaleX(float scaleX) { _scaleX = scaleX; }
    float getScaleX() const { return _scaleX; }
    void setScaleY(float scaleY) { _scaleY = scaleY; }
    float getScaleY() const { return _scaleY; }

    fw::ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;

protected:
    // Both factors start at 1, the natural size, so a frame that sets just one axis brings the
    // other to 1 rather than leaving it as it was.
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
};

} // namespace atelier
