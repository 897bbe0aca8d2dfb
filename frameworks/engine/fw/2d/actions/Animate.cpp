#include "2d/actions/Animate.h"

#include <cmath>
#include <new>

#include "2d/Animation.h"
#include "2d/Sprite.h"
#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "base/EventCustom.h"
#include "base/RefAssign.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "base/fwMacros.h"

namespace fw {

const char* const Animate::FRAME_DISPLAYED_NOTIFICATION = "FWAnimationFrameDisplayedNotification";

namespace {

// The one event object an Animate reuses for its announcements. A listener
// that stops it stops that announcement only.
class FrameDisplayedEvent : public EventCustom {
public:
    FrameDisplayedEvent() : EventCustom(Animate::FRAME_DISPLAYED_NOTIFICATION) {}
    void rearm() { _isStopped = false; }
};

// The loop a scaled progress falls in; negative or unordered values count as
// the first loop rather than overflowing the conversion.
unsigned int loopOf(float scaled)
{
    if (!(scaled > 0.0f)) {
        return 0;
    }
    return scaled < 4294967296.0f ? static_cast<unsigned int>(scaled) : 0xFFFFFFFFu;
}

} // namespace

Animate* Animate::create(Animation* animation)
{
    return createInitialized<Animate>(&Animate::initWithAnimation, animation);
}

Animate::~Animate()
{
    FW_SAFE_RELEASE(_animation);
    FW_SAFE_RELEASE(_originalFrame);
    FW_SAFE_RELEASE(_frameDisplayedEvent);
}

bool Animate::initWithAnimation(Animation* animation)
{
    if (!animation) {
        log("Animate::initWithAnimation: argument Animation must be non-nullptr");
        return false;
    }
    const float singleDuration = animation->getDuration();
    ActionInterval::initWithDuration(singleDuration * static_cast<float>(animation->getLoops()));
    _nextFrame = 0;
    setAnimation(animation);
    FW_SAFE_RELEASE_NULL(_originalFrame);
    _executedLoops = 0;

    const Vector<AnimationFrame*>& frames = animation->getFrames();
    _splitTimes.clear();
    _splitTimes.reserve(static_cast<size_t>(frames.size()));
    float accumulatedUnits = 0.0f;
    const float perUnit = singleDuration / animation->getTotalDelayUnits();
    for (AnimationFrame* frame : frames) {
        // A loop without length shows every frame at its start.
        _splitTimes.push_back(singleDuration > 0.0f ? (perUnit * accumulatedUnits) / singleDuration : 0.0f);
        accumulatedUnits += frame->getDelayUnits();
    }
    return true;
}

void Animate::setAnimation(Animation* animation)
{
    if (_animation == animation) {
        return;
    }
    assignRetained(_animation, animation);
}

Animate* Animate::clone() const
{
    return _animation ? Animate::create(_animation->clone()) : nullptr;
}

Animate* Animate::reverse() const
{
    if (!_animation) {
        return nullptr;
    }
    const Vector<AnimationFrame*>& frames = _animation->getFrames();
    Vector<AnimationFrame*> reversed(frames.size());
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        AnimationFrame* copy = (*it)->clone();
        if (!copy) {
            break;
        }
        reversed.pushBack(copy);
    }
    Animation* animation = Animation::create(reversed, _animation->getDelayPerUnit(), _animation->getLoops());
    if (!animation) {
        return nullptr;
    }
    animation->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return Animate::create(animation);
}

void Animate::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    FW_SAFE_RELEASE_NULL(_originalFrame);
    if (_animation && _animation->getRestoreOriginalFrame()) {
        if (auto* sprite = dynamic_cast<Sprite*>(target)) {
            _originalFrame = sprite->getSpriteFrame();
            FW_SAFE_RETAIN(_originalFrame);
        }
    }
    _nextFrame = 0;
    _executedLoops = 0;
}

void Animate::stop()
{
    if (_animation && _animation->getRestoreOriginalFrame() && _originalFrame) {
        if (auto* sprite = dynamic_cast<Sprite*>(_target)) {
            const BlendFunc blend = sprite->getBlendFunc();
            sprite->setSpriteFrame(_originalFrame);
            sprite->setBlendFunc(blend);
        }
    }
    ActionInterval::stop();
}

void Animate::update(float t)
{
    if (!_animation) {
        return;
    }
    // At 1 the loop arithmetic is skipped, so the last frame of the last
    // loop is always reached.
    if (t < 1.0f) {
        t *= static_cast<float>(_animation->getLoops());
        const unsigned int loopNumber = loopOf(t);
        if (loopNumber > _executedLoops) {
            _nextFrame = 0;
            _executedLoops++;
        }
        t = std::fmod(t, 1.0f);
    }

    // A slow frame may pass several frames: each is shown and announced in
    // turn. Frames added to the animation after initialisation have no time
    // and are never reached. The state is read afresh on each turn because a
    // listener may stop, restart or retarget the action.
    Sprite* sprite = nullptr;
    while (_animation && _target && _nextFrame >= 0) {
        const Vector<AnimationFrame*>& frames = _animation->getFrames();
        const auto i = static_cast<size_t>(_nextFrame);
        if (i >= _splitTimes.size() || static_cast<ptrdiff_t>(i) >= frames.size() || _splitTimes[i] > t) {
            break;
        }
        if (!sprite) {
            sprite = dynamic_cast<Sprite*>(_target);
            if (!sprite) {
                return;
            }
        }
        AnimationFrame* frame = frames.at(static_cast<ptrdiff_t>(i));
        const BlendFunc blend = sprite->getBlendFunc();
        _currentFrameIndex = _nextFrame;
        sprite->setSpriteFrame(frame->getSpriteFrame());
        sprite->setBlendFunc(blend);
        _nextFrame++;

        if (!frame->getUserInfo().empty()) {
            if (!_frameDisplayedEvent) {
                _frameDisplayedEvent = new (std::nothrow) FrameDisplayedEvent();
                if (!_frameDisplayedEvent) {
                    continue;
                }
            }
            // Both stay alive to the end of this update whatever a listener
            // removes.
            frame->retain();
            frame->autorelease();
            sprite->retain();
            sprite->autorelease();
            _frameDisplayedInfo.target = _target;
            _frameDisplayedInfo.userInfo = &frame->getUserInfo();
            static_cast<FrameDisplayedEvent*>(_frameDisplayedEvent)->rearm();
            _frameDisplayedEvent->setUserData(&_frameDisplayedInfo);
            Director::getInstance()->getEventDispatcher()->dispatchEvent(_frameDisplayedEvent);
            sprite = nullptr;
        }
    }
}

} // namespace fw
