// Shows a sprite frame on the target sprite, at once.
#pragma once

#include "2d/actions/ActionInstant.h"

namespace fw {
class SpriteFrame;
}

namespace scenebuilder {

class SBSetSpriteFrame : public fw::ActionInstant {
public:
    // Autoreleased; retains the frame (null is kept as null).
    static SBSetSpriteFrame* create(fw::SpriteFrame* spriteFrame);

    SBSetSpriteFrame* clone() const override;
    // The same change again.
    SBSetSpriteFrame* reverse() const override;
    // Does nothing on a target that is not a sprite or without a frame.
    void update(float time) override;

    fw::SpriteFrame* getSpriteFrame() const { return _spriteFrame; }

protected:
    SBSetSpriteFrame() = default;
    ~SBSetSpriteFrame() override;

    fw::SpriteFrame* _spriteFrame = nullptr;
};

} // namespace scenebuilder
