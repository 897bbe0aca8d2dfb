// A key frame that tints a widget.
#pragma once

#include "editor-support/atelier/action/ActionFrame.h"
#include "math/Color.h"

namespace atelier {

class ActionTintFrame : public ActionFrame {
public:
    ActionTintFrame();

    void setColor(const fw::Color3B& color) { _color = color; }
    const fw::Color3B& getColor() const { return _color; }

    fw::ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;

protected:
    // White multiplied in leaves a widget's own colours unchanged, so a frame with no colour set
    // tints back to the untinted look.
    fw::Color3B _color = fw::Color3B(255, 255, 255);
};

} // namespace atelier
