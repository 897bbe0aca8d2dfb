/*
 * Turns a clock into a bone's pose. play() picks the loop state and the first segment, and
 * onProgress() then maps the clock to a position: negative loop states are transitions from the
 * present pose, the others go through locateKeyFrames(). A segment is held as _from plus the
 * change _between, which applyTweenTo() combines into _tweenData. Entering a segment also applies
 * the key frame's display, order and blend function, so setSegment() has to run before the pose is
 * written.
 */
#include "editor-support/atelier/armature/Tween.h"

#include <cmath>
#include <new>

#include "2d/actions/TweenFunction.h"
#include "base/NumberCast.h"
#include "base/RefAssign.h"
#include "base/fwCreate.h"
#include "editor-support/atelier/armature/Armature.h"
#include "editor-support/atelier/armature/ArmatureAnimation.h"
#include "editor-support/atelier/armature/ArmatureDatas.h"
#include "editor-support/atelier/armature/Bone.h"
#include "editor-support/atelier/armature/BoneTransformMath.h"
#include "editor-support/atelier/armature/DisplayManager.h"

namespace atelier {

Tween* Tween::create(Bone* bone)
{
    return fw::createInitialized<Tween>([&](Tween* object) { return object->init(bone); });
}

bool Tween::init(Bone* bone)
{
    _bone = bone;
    _tweenData = bone ? bone->getTweenData() : nullptr;
    if (_tweenData) {
        // No display is chosen until play() takes one from a first key frame.
        _tweenData->displayIndex = -1;
    }
    setAnimation(bone && bone->getArmature() ? bone->getArmature()->getAnimation() : nullptr);
    return true;
}

Tween::~Tween()
{
    setAnimation(nullptr);
}

void Tween::setAnimation(ArmatureAnimation* animation)
{
    fw::assignRetained(_animation, animation);
}

// An empty segment at 0 makes the next locateKeyFrames() search from the first key frame, since no
// position lies inside a span of length 0.
void Tween::resetSegment()
{
    _totalDuration = 0;
    _betweenDuration = 0;
    _fromIndex = 0;
    _toIndex = 0;
}

void Tween::finish(float* progress)
{
    *progress = 1.0f;
    _completed = true;
    _playing = false;
}

void Tween::play(MovementBoneData* movementBoneData, int durationTo, int durationTween, int loop, int tweenEasing)
{
    ProcessBase::play(durationTo, durationTween, loop, tweenEasing);
    _loopState = loop ? LOOP_TO_LOOPING : LOOP_TO_ONCE;
    resetSegment();

    MovementBoneData* previous = _movementBoneData;
    _movementBoneData = movementBoneData;
    if (!movementBoneData) {
        return;
    }
    _durationFrames = fw::saturatingCast<int>(movementBoneData->duration);

    // Without key frames or a bone there is nothing to show: the bone is left
    // as it is.
    FrameData* first = movementBoneData->getFrameData(0);
    if (!first || !_bone || !_tweenData) {
        return;
    }
    // A transition passes the tween data itself to enterKeyFrame(), so with this index the bone
    // switches to the movement's first display at once instead of when the transition ends.
    _tweenData->displayIndex = first->displayIndex;

    Armature* armature = _bone->getArmature();
    ArmatureData* armatureData = armature ? armature->getArmatureData() : nullptr;
    if (armatureData && armatureData->dataVersion >= 0.3f && _bone->getBoneData()) {
        // Newer files key the pose relative to the bind pose.
        BoneTransformMath::subtractTransform(_tweenData, *_bone->getBoneData());
        _tweenData->scaleX += 1.0f;
        _tweenData->scaleY += 1.0f;
    }

    if (_durationFrames == 0) {
        _loopState = LOOP_SINGLE_FRAME;
        setSegment(durationTo == 0 ? first : _tweenData, first, true);
        _frameTweenEasing = 0;
    } else if (movementBoneData->frames.size() > 1) {
        // 40 frames at a scale of 0.5 last 20.
        _tweenDuration = fw::saturatingCast<int>(static_cast<float>(durationTween) * movementBoneData->scale);
        if (loop && movementBoneData->delay != 0.0f) {
            // A delayed bone enters its loop part-way through: the transition
            // heads for the pose at that point.
            const float p = locateKeyFrames(1.0f - movementBoneData->delay);
            // With a delay of 0.25 the pose is taken at 0.75 of the movement. _between serves as
            // scratch space: applyTweenTo() reads each field before it overwrites that same field.
            applyTweenTo(p, &_between);
            setSegment(_tweenData, &_between, true);
        } else if (durationTo == 0 || previous == movementBoneData) {
            // Restarting the same bone movement also begins at its first pose, with no blend from
            // the present one.
            setSegment(first, first, true);
        } else {
            setSegment(_tweenData, first, true);
        }
    }
    // A single key frame with a length has nothing to tween between: the bone
    // takes its display index now, and the key frame itself only when a pass
    // of the clock looks for it; a pass keeps the length it had.
    applyTweenTo(0.0f, _tweenData);
}

// Frame 5 of an 11-frame movement gives progress 5 / 10 = 0.5, and half the present span as frame
// time. The segment is reset so that the key-frame search starts over.
void Tween::gotoAndPlay(int frameIndex)
{
    jumpToFrame(frameIndex);
    resetSegment();
    _playing = true;
    _paused = false;
    _completed = false;
    // A one-frame movement has no span to place the frame in.
    _progress = _durationFrames > 1 ? static_cast<float>(frameIndex) / static_cast<float>(_durationFrames - 1) : 0.0f;
    _frameTime = static_cast<float>(_spanFrames) * _progress;
}

void Tween::gotoAndPause(int frameIndex)
{
    gotoAndPlay(frameIndex);
    pause();
}

void Tween::onProgress()
{
    float p = _progress;
    const float delay = _movementBoneData ? _movementBoneData->delay : 0.0f;
    if (p >= 1.0f) {
        switch (_loopState) {
        case LOOP_SINGLE_FRAME:
        case LOOP_ONCE:
            finish(&p);
            break;
        case LOOP_TO_ONCE:
            _loopState = LOOP_ONCE;
            // There is no pass to play: finishing here also avoids a division by zero below.
            if (_tweenDuration <= 0) {
                finish(&p);
                break;
            }
            // Time beyond the transition is carried into the pass: span 10, progress 1.2 and a
            // pass of 20 frames give 0.2 * 10 / 20 = 0.1, so the pass starts at frame time 2.
            p = (p - 1.0f) * static_cast<float>(_spanFrames) / static_cast<float>(_tweenDuration);
            if (p >= 1.0f) {
                finish(&p);
            } else {
                _spanFrames = _tweenDuration;
                _frameTime = static_cast<float>(_tweenDuration) * p;
                resetSegment();
            }
            break;
        case LOOP_TO_LOOPING:
            _loopState = LOOP_LOOPING;
            _spanFrames = _tweenDuration > 0 ? _tweenDuration : 1;
            if (delay == 0.0f) {
                p = 0.0f;
                _frameTime = 0.0f;
            } else {
                // A delay of 0.25 and a span of 40 start the loop at frame time 30, progress 0.75.
                _frameTime = static_cast<float>(_spanFrames) * (1.0f - delay);
                p = _frameTime / static_cast<float>(_spanFrames);
            }
            resetSegment();
            break;
        default:
            if (_spanFrames > 0) {
                // Only the clock wraps. The position stays at 1 or more for this call, so a bone
                // without delay still reaches its last key frame before the next pass.
                _frameTime = std::fmod(_frameTime, static_cast<float>(_spanFrames));
            }
            break;
        }
        _progress = p;
    }

    if (p < 1.0f && _loopState < 0) {
        // A transition eases out towards the movement's first pose; key frames
        // (and their events) wait until it is over.
        p = static_cast<float>(std::sin(static_cast<double>(p) * 1.5707963267948966));
        // The eased value is also what _progress holds from here: 0.5 becomes about 0.71.
        _progress = p;
    } else if (_loopState >= 0) {
        p = locateKeyFrames(p);
    }

    if (_frameTweenEasing != EASING_HOLD) {
        applyTweenTo(p, _tweenData);
    }
}

float Tween::locateKeyFrames(float progress)
{
    if (!_movementBoneData) {
        return progress;
    }
    if (progress > 1.0f && _movementBoneData->delay != 0.0f) {
        progress = std::fmod(progress, 1.0f);
    }
    // Progress 0.5 of 11 frames is position 5. Frames count from 0, so progress 1 lands on the
    // last one, 10.
    const float played = progress * static_cast<float>(_durationFrames - 1);

    // The segment found last time is kept while the position stays inside it; its start counts,
    // its end does not.
    if (played < static_cast<float>(_totalDuration) ||
        played >= static_cast<float>(_totalDuration + _betweenDuration)) {
        const fw::Vector<FrameData*>& frames = _movementBoneData->frames;
        const int count = static_cast<int>(frames.size());
        if (count == 0) {
            return progress;
        }
        FrameData* first = frames.at(0);
        FrameData* last = frames.at(count - 1);
        if (played < static_cast<float>(first->frameIndex)) {
            setSegment(first, first, true);
            return _progress;
        }
        if (played >= static_cast<float>(last->frameIndex)) {
            // The first arrival at the last key frame falls through to the search, so its event is
            // raised; later calls just hold its pose.
            if (_passLastFrame) {
                setSegment(last, last, true);
                return _progress;
            }
            _passLastFrame = true;
        } else {
            _passLastFrame = false;
        }

        FrameData* from = nullptr;
        FrameData* to = nullptr;
        // Key frames out of order could otherwise keep the search circling;
        // two rounds visit every segment.
        for (int step = 0; step < 2 * count; ++step) {
            // Continues from the end of the previous segment, so key frames that were skipped
            // still raise their events. With key frames at 0, 10, 20 and 30 and a move from 3 to
            // 22, the search visits 10, then 20, and stops there because 22 is before 30.
            _fromIndex = _toIndex < count ? _toIndex : 0;
            from = frames.at(_fromIndex);
            _totalDuration = from->frameIndex;
            _toIndex = _fromIndex + 1 < count ? _fromIndex + 1 : 0;
            to = frames.at(_toIndex);
            if (!from->eventName.empty() && _animation) {
                _animation->queueFrameEvent(_bone, from->eventName, from->frameIndex, static_cast<int>(played));
            }
            if (played == static_cast<float>(from->frameIndex) || (_passLastFrame && _fromIndex == count - 1)) {
                break;
            }
            if (played >= static_cast<float>(from->frameIndex) && played < static_cast<float>(to->frameIndex)) {
                break;
            }
        }
        _betweenDuration = to->frameIndex - from->frameIndex;
        _frameTweenEasing = from->easing;
        setSegment(from, to, false);
    }

    // Between key frames at 10 and 20, position 12 gives 0.2; two key frames at the same index
    // give 0 instead of a division by zero.
    const float r = _betweenDuration == 0
                        ? 0.0f
                        : (played - static_cast<float>(_totalDuration)) / static_cast<float>(_betweenDuration);
    const int easing = _frameTweenEasing != 0 ? _frameTweenEasing : _tweenEasing;
    if (easing == 0 || easing == EASING_HOLD || _passLastFrame) {
        return r;
    }
    return fw::tweenfunc::tweenTo(r, easing, _from.easingParams.data(), _from.easingParams.size());
}

void Tween::setSegment(FrameData* from, FrameData* to, bool limit)
{
    if (!from || !to) {
        return;
    }
    if (from->displayIndex >= 0 && to->displayIndex < 0) {
        // Towards a hidden frame the values hold.
        _from.copy(from);
        _between.setToDifference(to, to, limit);
    } else if (from->displayIndex < 0 && to->displayIndex >= 0) {
        // Out of a hidden frame they jump.
        _from.copy(to);
        _between.setToDifference(to, to, limit);
    } else {
        _from.copy(from);
        _between.setToDifference(from, to, limit);
    }
    // The tween data is the start of later transitions, and applyTweenTo() pins the position to 0
    // for a start that is not tweened, so the flag is set back after the copy.
    if (!from->tweened && _tweenData) {
        _tweenData->copy(from);
        _tweenData->tweened = true;
    }
    enterKeyFrame(from);
}

FrameData* Tween::applyTweenTo(float position, FrameData* target)
{
    if (!target) {
        target = _tweenData;
    }
    if (!target) {
        return nullptr;
    }
    // A key frame that is not tweened keeps its pose until the next segment.
    if (!_from.tweened) {
        position = 0.0f;
    }
    target->x = _from.x + position * _between.x;
    target->y = _from.y + position * _between.y;
    target->scaleX = _from.scaleX + position * _between.scaleX;
    target->scaleY = _from.scaleY + position * _between.scaleY;
    target->skewX = _from.skewX + position * _between.skewX;
    target->skewY = _from.skewY + position * _between.skewY;
    if (_bone) {
        _bone->setTransformDirty(true);
    }
    if (_between.hasColor) {
        applyColorTo(position, target);
    }
    return target;
}

void Tween::applyColorTo(float position, FrameData* target)
{
    if (!target) {
        return;
    }
    auto channel = [position](int from, int change) {
        // The cast drops the fraction: 0 plus a change of 255 at position 0.5 gives 127.
        return static_cast<int>(static_cast<float>(from) + static_cast<float>(change) * position);
    };
    target->a = channel(_from.a, _between.a);
    target->r = channel(_from.r, _between.r);
    target->g = channel(_from.g, _between.g);
    target->b = channel(_from.b, _between.b);
    if (_bone) {
        _bone->updateColor();
    }
}

void Tween::enterKeyFrame(FrameData* keyFrame)
{
    if (!keyFrame || !_bone) {
        return;
    }
    DisplayManager* displays = _bone->getDisplayManager();
    if (displays && !displays->isForceChangeDisplay()) {
        displays->changeDisplayWithIndex(keyFrame->displayIndex, false);
    }
    if (_tweenData) {
        _tweenData->zOrder = keyFrame->zOrder;
        _bone->updateZOrder();
    }
    _bone->setBlendFunc(keyFrame->blendFunc);
    Armature* child = _bone->getChildArmature();
    // A key frame without a movement name leaves the child armature's animation as it is.
    if (child && child->getAnimation() && !keyFrame->movementName.empty()) {
        child->getAnimation()->play(keyFrame->movementName, -1, -1);
    }
}

} // namespace atelier
