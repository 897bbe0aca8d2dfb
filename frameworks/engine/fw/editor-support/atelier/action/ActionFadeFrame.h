// A key frame that fades a widget to an opacity.
#pragma once

#include "editor-support/atelier/action/ActionFrame.h"

namespace atelier {

class ActionFadeFrame : public ActionFrame {
public:
    ActionFadeFrame();

    void setOpacity(int opacity) { _opacity = static_cast<float>(opacity); }
    int getOpacity() const { return static_cast<int>(_opacity); }

    // Opacities outside 0..255 are held at the nearer end.
    fw::ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;

protected:
    float _opacity = 255.0f;
};

} // namespace atelier
