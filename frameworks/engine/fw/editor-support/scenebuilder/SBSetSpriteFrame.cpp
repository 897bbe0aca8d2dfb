/*
 * Swaps a sprite's frame as one instant step; the action holds its own reference to the frame from
 * create to its destructor, and clone and reverse each take a further one.
 */
#include "editor-support/scenebuilder/SBSetSpriteFrame.h"

#include <new>

#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "base/fwCreate.h"

namespace scenebuilder {

SBSetSpriteFrame* SBSetSpriteFrame::create(fw::SpriteFrame* spriteFrame)
{
    return fw::initAutoreleased(new (std::nothrow) SBSetSpriteFrame(), [&](SBSetSpriteFrame* action) {
        if (spriteFrame != nullptr) {
            spriteFrame->retain();
        }
        action->_spriteFrame = spriteFrame;
        return true;
    });
}

SBSetSpriteFrame::~SBSetSpriteFrame()
{
    if (_spriteFrame != nullptr) {
        _spriteFrame->release();
    }
}

SBSetSpriteFrame* SBSetSpriteFrame::clone() const
{
    return create(_spriteFrame);
}

SBSetSpriteFrame* SBSetSpriteFrame::reverse() const
{
    return create(_spriteFrame);
}

void SBSetSpriteFrame::update(float /*time*/)
{
    // The cast gives null for a null target as well as for a node of another class.
    auto* sprite = dynamic_cast<fw::Sprite*>(_target);
    if (sprite != nullptr && _spriteFrame != nullptr) {
        sprite->setSpriteFrame(_spriteFrame);
    }
}

} // namespace scenebuilder
