/*
 * Builds frame animations and keeps their timing. An entry pairs a retained sprite frame with a
 * number of delay units, and the animation sums those units so that its duration is the sum times
 * the length of one unit. The initialisers and addSpriteFrame raise the sum as they fill the list;
 * replacing the list or changing an entry's units later leaves the sum as it was. Adding by file
 * or by texture ends in addSpriteFrame, which gives the picture one unit.
 */
#include "2d/Animation.h"

#include <new>

#include "2d/SpriteFrame.h"
#include "2d/core/Director.h"
#include "base/fwCreate.h"
#include "base/fwMacros.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace fw {

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo)
{
    return createInitialized<AnimationFrame>(&AnimationFrame::initWithSpriteFrame, spriteFrame, delayUnits, userInfo);
}

AnimationFrame::~AnimationFrame()
{
    FW_SAFE_RELEASE(_spriteFrame);
}

bool AnimationFrame::initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo)
{
    setSpriteFrame(spriteFrame);
    _delayUnits = delayUnits;
    _userInfo = userInfo;
    return true;
}

void AnimationFrame::setSpriteFrame(SpriteFrame* frame)
{
    // Retaining before releasing matters when the frame passed in is the one already held: the
    // other order could destroy it on its last reference.
    if (frame) {
        frame->retain();
    }
    FW_SAFE_RELEASE(_spriteFrame);
    _spriteFrame = frame;
}

AnimationFrame* AnimationFrame::clone() const
{
    auto* copy = new (std::nothrow) AnimationFrame();
    if (!copy) {
        return nullptr;
    }
    // The initialiser retains the cloned sprite frame, so changes to the copy's picture do not
    // reach this entry. An entry without a sprite frame gives a copy without one.
    copy->initWithSpriteFrame(_spriteFrame ? _spriteFrame->clone() : nullptr, _delayUnits, _userInfo);
    copy->autorelease();
    return copy;
}

Animation* Animation::create()
{
    return createInitialized<Animation>(&Animation::init);
}

Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops)
{
    return createInitialized<Animation>(&Animation::initWithSpriteFrames, frames, delay, loops);
}

Animation* Animation::create(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops)
{
    return createInitialized<Animation>(&Animation::initWithAnimationFrames, frames, delayPerUnit, loops);
}

Animation::~Animation() = default;

bool Animation::init()
{
    _loops = 1;
    _delayPerUnit = 0.0f;
    return true;
}

bool Animation::initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops)
{
    _delayPerUnit = delay;
    _loops = loops;
    // With one unit per picture, the delay is the time one picture stays: 4 pictures at 0.25 last
    // 1 second.
    for (SpriteFrame* spriteFrame : frames) {
        AnimationFrame* frame = AnimationFrame::create(spriteFrame, 1.0f, ValueMap());
        if (frame) {
            _frames.pushBack(frame);
            _totalDelayUnits += 1.0f;
        }
    }
    return true;
}

bool Animation::initWithAnimationFrames(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops)
{
    _delayPerUnit = delayPerUnit;
    _loops = loops;
    setFrames(frames);
    // Adds to the sum rather than resetting it, so this expects an object whose sum is still 0.
    // Entries of 1, 2 and 1 units at 0.1 per unit last 0.4 seconds.
    for (AnimationFrame* frame : frames) {
        _totalDelayUnits += frame->getDelayUnits();
    }
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* spriteFrame)
{
    AnimationFrame* frame = AnimationFrame::create(spriteFrame, 1.0f, ValueMap());
    if (frame) {
        _frames.pushBack(frame);
        _totalDelayUnits += 1.0f;
    }
}

void Animation::addSpriteFrameWithFile(const std::string& filename)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache ? cache->addImage(filename) : nullptr;
    // Without a picture there is no size to frame.
    if (!texture) {
        return;
    }
    Rect rect(Vec2::ZERO, texture->getContentSize());
    addSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

void Animation::addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect)
{
    addSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

float Animation::getDuration() const
{
    return _totalDelayUnits * _delayPerUnit;
}

Animation* Animation::clone() const
{
    auto* copy = new (std::nothrow) Animation();
    if (!copy) {
        return nullptr;
    }
    // The sum is built anew from the units the shared entries have now. The restore flag is no
    // parameter of the initialiser, so it is copied separately.
    copy->initWithAnimationFrames(_frames, _delayPerUnit, _loops);
    copy->setRestoreOriginalFrame(_restoreOriginalFrame);
    copy->autorelease();
    return copy;
}

} // namespace fw
