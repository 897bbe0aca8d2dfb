// A key frame that moves a widget to a position.
#pragma once

#include "editor-support/atelier/action/ActionFrame.h"
#include "math/Vec2.h"

namespace atelier {

class ActionMoveFrame : public ActionFrame {
public:
    ActionMoveFrame();

    void setPosition(const fw::Vec2& position) { _position = position; }
    const fw::Vec2& getPosition() const { return _position; }

    fw::ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;

protected:
    fw::Vec2 _position;
};

} // namespace atelier
