/*
 * Plays named movements on an armature by running one overall clock beside a tween for each bone
 * that has keys. play needs animation data set beforehand; it starts the clock and fills
 * _activeTweens, the set that pause, resume, stop and jumps act on. update steps the clock, then
 * those tweens, then delivers the queued frame and movement events. onProgress moves a movement
 * from its transition into its run, its loops or its end, and at the end starts the next playlist
 * entry.
 */
#include "editor-support/atelier/armature/ArmatureAnimation.h"

#include <algorithm>
#include <cmath>

#include "base/RefAssign.h"
#include "base/fwCreate.h"
#include "editor-support/atelier/armature/Armature.h"
#include "editor-support/atelier/armature/ArmatureDatas.h"
#include "editor-support/atelier/armature/Bone.h"
#include "editor-support/atelier/armature/DisplayManager.h"
#include "editor-support/atelier/armature/Tween.h"

namespace atelier {

ArmatureAnimation* ArmatureAnimation::create(Armature* armature)
{
    return fw::createInitialized<ArmatureAnimation>(&ArmatureAnimation::init, armature);
}

ArmatureAnimation::~ArmatureAnimation()
{
    if (_animationData) {
        _animationData->release();
    }
    if (_userObject) {
        _userObject->release();
    }
}

// The armature is not retained. Armature::dropAnimation passes null to cut the tie, and the tween
// list is emptied with it.
bool ArmatureAnimation::init(Armature* armature)
{
    _armature = armature;
    _activeTweens.clear();
    return true;
}

void ArmatureAnimation::setAnimationData(AnimationData* data)
{
    fw::assignRetained(_animationData, data);
}

void ArmatureAnimation::setUserObject(fw::Ref* object)
{
    fw::assignRetained(_userObject, object);
}

void ArmatureAnimation::setSpeedScale(float speedScale)
{
    if (speedScale == _speedScale) {
        return;
    }
    _speedScale = speedScale;
    // Scales multiply down the nesting: speed 2 with a movement scale of 0.5 gives 1, and an inner
    // armature's player receives that 1 as its own speed scale.
    _timeScale = _currentMovement ? _speedScale * _currentMovement->scale : _speedScale;
    if (!_armature) {
        return;
    }
    for (auto& entry : _armature->getBoneDic()) {
        Bone* bone = entry.second;
        bone->getTween()->setTimeScale(_timeScale);
        if (Armature* child = bone->getChildArmature()) {
            if (ArmatureAnimation* animation = child->getAnimation()) {
                animation->setSpeedScale(_timeScale);
            }
        }
    }
}

void ArmatureAnimation::play(const std::string& name, int durationTo, int loop)
{
    if (name.empty() || !_animationData) {
        return;
    }
    // An unknown name returns with _currentMovement null, and gotoAndPlay then does nothing until
    // a movement is found.
    _currentMovement = _animationData->getMovement(name);
    if (!_currentMovement) {
        return;
    }
    MovementData* movement = _currentMovement;
    _durationFrames = movement->duration;
    _currentMovementID = name;
    _timeScale = _speedScale * movement->scale;

    // Defaults come from the movement. With duration 30, tweenFrames 0, transitionFrames 5 and its
    // loop flag set, play(name, -1, -1) takes 5 frames to move in and then loops over 30. A loop
    // of 0 plays once, and a positive one loops.
    if (durationTo == -1) {
        durationTo = movement->transitionFrames;
    }
    const int tweenDuration = movement->tweenFrames == 0 ? _durationFrames : movement->tweenFrames;
    const int easing = movement->easing;
    const bool looped = loop < 0 ? movement->loop : loop != 0;

    // A direct play ends a running playlist; playNextInPlaylist turns the flag back on after its
    // own call.
    _playlistActive = false;
    ProcessBase::play(durationTo, tweenDuration, looped ? 1 : 0, easing);

    // Set after the base call so that these values stand. A movement of zero length has no run
    // after its transition and completes as soon as progress reaches 1.
    if (_durationFrames == 0) {
        _loopState = LOOP_STATE_SINGLE;
    } else {
        _tweenDuration = tweenDuration;
        _loopState = looped ? LOOP_STATE_ENTER_LOOP : LOOP_STATE_ONCE;
    }

    _activeTweens.clear();
    if (!_armature) {
        return;
    }
    for (auto& entry : _armature->getBoneDic()) {
        Bone* bone = entry.second;
        MovementBoneData* boneMovement = movement->getMovementBoneData(bone->getName());
        Tween* tween = bone->getTween();
        if (boneMovement && !boneMovement->frames.empty()) {
            _activeTweens.push_back(tween);
            boneMovement->duration = static_cast<float>(movement->duration);
            tween->play(boneMovement, durationTo, tweenDuration, looped ? 1 : 0, easing);
            tween->setTimeScale(_timeScale);
            if (Armature* child = bone->getChildArmature()) {
                if (ArmatureAnimation* animation = child->getAnimation()) {
                    animation->setSpeedScale(_timeScale);
                }
            }
        } else if (!bone->isIgnoreMovementBoneData()) {
            // A bone without keys in this movement goes to display index -1 and its tween stops,
            // unless the bone opts out.
            bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
            tween->stop();
        }
    }
    // Applies the new pose at once instead of at the next frame. This reaches the armature's
    // player, so event callbacks may run before play returns.
    _armature->update(0.0f);
}

void ArmatureAnimation::playWithIndex(int index, int durationTo, int loop)
{
    if (!_animationData || index < 0 || static_cast<size_t>(index) >= _animationData->movementNameList.size()) {
        return;
    }
    play(_animationData->movementNameList[static_cast<size_t>(index)], durationTo, loop);
}

void ArmatureAnimation::playWithNames(const std::vector<std::string>& names, int durationTo, bool loop)
{
    _playlist = names;
    _playlistLoop = loop;
    _playlistDurationTo = durationTo;
    _playlistActive = true;
    _playlistIndex = 0;
    playNextInPlaylist();
}

void ArmatureAnimation::playWithIndexes(const std::vector<int>& indexes, int durationTo, bool loop)
{
    std::vector<std::string> names;
    if (_animationData) {
        const std::vector<std::string>& list = _animationData->movementNameList;
        // Indexes out of range are dropped: with three movements, {0, 7, 1} plays the first and
        // the second.
        for (int index : indexes) {
            if (index >= 0 && static_cast<size_t>(index) < list.size()) {
                names.push_back(list[static_cast<size_t>(index)]);
            }
        }
    }
    playWithNames(names, durationTo, loop);
}

void ArmatureAnimation::playNextInPlaylist()
{
    if (!_playlistActive || _playlist.empty()) {
        return;
    }
    if (_playlistLoop) {
        if (_playlistIndex >= _playlist.size()) {
            _playlistIndex = 0;
        }
        // The entry is copied: a callback inside play may replace the list.
        const std::string name = _playlist[_playlistIndex];
        // The index moves on before play because callbacks can run inside it. Loop 0 makes each
        // entry finish, and onProgress starts the next one when it does; three looping entries go
        // 0, 1, 2, 0.
        _playlistIndex = (_playlistIndex + 1) % _playlist.size();
        play(name, _playlistDurationTo, 0);
    } else {
        if (_playlistIndex >= _playlist.size()) {
            return;
        }
        const std::string name = _playlist[_playlistIndex];
        ++_playlistIndex;
        play(name, _playlistDurationTo, 0);
    }
    _playlistActive = true;
}

void ArmatureAnimation::gotoAndPlay(int frameIndex)
{
    if (frameIndex < 0 || !_currentMovement || frameIndex >= _currentMovement->duration) {
        return;
    }
    // The old value is kept and put back, so a jump made inside a frame callback leaves events
    // suppressed there.
    const bool suppressed = _suppressFrameEvents;
    _suppressFrameEvents = true;

    _playing = true;
    _completed = false;
    _paused = false;
    jumpToFrame(frameIndex);
    // A one-frame movement has nowhere to go: it stays at its start.
    const int lastFrame = _currentMovement->duration - 1;
    // The last frame maps to progress 1: in a movement of 11 frames, _frameIndex 5 gives 0.5, and
    // a span of 10 then gives a frame time of 5.
    _progress = lastFrame > 0 ? static_cast<float>(_frameIndex) / static_cast<float>(lastFrame) : 0.0f;
    _frameTime = static_cast<float>(_spanFrames) * _progress;

    for (Tween* tween : _activeTweens) {
        tween->gotoAndPlay(frameIndex);
    }
    if (_armature) {
        _armature->update(0.0f);
    }
    _suppressFrameEvents = suppressed;
}

void ArmatureAnimation::gotoAndPause(int frameIndex)
{
    // The jump applies the pose of that frame before the clocks are halted.
    gotoAndPlay(frameIndex);
    pause();
}

void ArmatureAnimation::pause()
{
    for (Tween* tween : _activeTweens) {
        tween->pause();
    }
    ProcessBase::pause();
}

void ArmatureAnimation::resume()
{
    for (Tween* tween : _activeTweens) {
        tween->resume();
    }
    ProcessBase::resume();
}

void ArmatureAnimation::stop()
{
    if (!_activeTweens.empty()) {
        for (Tween* tween : _activeTweens) {
            tween->stop();
        }
        _activeTweens.clear();
    }
    ProcessBase::stop();
}

// _activeTweens does not retain its tweens, so one that is going away must be taken out here
// first.
void ArmatureAnimation::forgetTween(Tween* tween)
{
    _activeTweens.erase(std::remove(_activeTweens.begin(), _activeTweens.end(), tween), _activeTweens.end());
}

ptrdiff_t ArmatureAnimation::getMovementCount() const
{
    return _animationData ? _animationData->getMovementCount() : 0;
}

std::string ArmatureAnimation::getCurrentMovementID() const
{
    return _completed ? std::string() : _currentMovementID;
}

void ArmatureAnimation::queueFrameEvent(Bone* bone, const std::string& eventName, int originFrameIndex,
                                        int currentFrameIndex)
{
    // A jump or a frame callback in progress raises no new frame events.
    if (_suppressFrameEvents || !_frameEventCallback) {
        return;
    }
    _pendingFrameEvents.push_back(
        std::unique_ptr<FrameEvent>(new FrameEvent{bone, eventName, originFrameIndex, currentFrameIndex}));
}

// An event raised while no callback is set is dropped, not kept for later. Unlike frame events,
// these are not held back during a jump.
void ArmatureAnimation::queueMovementEvent(Armature* armature, MovementEventType type, const std::string& movementID)
{
    if (!_movementEventCallback) {
        return;
    }
    _pendingMovementEvents.push_back(std::unique_ptr<MovementEvent>(new MovementEvent{armature, type, movementID}));
}

void ArmatureAnimation::update(float delta)
{
    // Not a number would poison every clock for good; a long stall is not
    // caught up.
    if (!(delta <= 1.0f)) {
        // Not a number fails the comparison, so the negated test catches it together with steps
        // above 1; exactly 1 still passes.
        return;
    }
    ProcessBase::update(delta);
    // A callback below may play another movement and so change the set:
    // walk by index over what is there now.
    for (size_t i = 0; i < _activeTweens.size(); ++i) {
        _activeTweens[i]->update(delta);
    }

    if ((!_pendingFrameEvents.empty() || !_pendingMovementEvents.empty()) && _armature) {
        // Callbacks may take the armature out of the scene: it lives on to
        // the end of the frame.
        _armature->retain();
        _armature->autorelease();
    }

    while (!_pendingFrameEvents.empty()) {
        std::unique_ptr<FrameEvent> event = std::move(_pendingFrameEvents.front());
        // Taken off the queue before the callback runs, so an update nested inside the callback
        // cannot deliver it twice.
        _pendingFrameEvents.pop_front();
        _suppressFrameEvents = true;
        if (_frameEventCallback) {
            // A copy: the callback may replace itself.
            FrameEventCallback callback = _frameEventCallback;
            callback(event->bone, event->eventName, event->originFrameIndex, event->currentFrameIndex);
        }
        _suppressFrameEvents = false;
    }
    while (!_pendingMovementEvents.empty()) {
        std::unique_ptr<MovementEvent> event = std::move(_pendingMovementEvents.front());
        _pendingMovementEvents.pop_front();
        if (_movementEventCallback) {
            MovementEventCallback callback = _movementEventCallback;
            callback(event->armature, event->type, event->movementID);
        }
    }
}

void ArmatureAnimation::onProgress()
{
    if (_progress < 1.0f) {
        return;
    }
    switch (_loopState) {
    case LOOP_STATE_SINGLE:
    case LOOP_STATE_DONE:
        _progress = 1.0f;
        _completed = true;
        _playing = false;
        // Queued before the playlist moves on, so the event carries the name of the movement that
        // ended.
        queueMovementEvent(_armature, MovementEventType::COMPLETED, _currentMovementID);
        playNextInPlaylist();
        break;
    case LOOP_STATE_ONCE:
        _loopState = LOOP_STATE_DONE;
        // The time past the transition carries into the run: progress 1.2 over a span of 10 leaves
        // 2 frames, which is progress 0.1 of a 20-frame run. The old span must be used here,
        // before it is replaced below.
        _frameTime = (_progress - 1.0f) * static_cast<float>(_spanFrames);
        _progress = _frameTime / static_cast<float>(std::max(_tweenDuration, 1));
        if (_progress >= 1.0f) {
            // Reported as completed on the next update.
            break;
        }
        _spanFrames = _tweenDuration;
        queueMovementEvent(_armature, MovementEventType::STARTED, _currentMovementID);
        break;
    case LOOP_STATE_ENTER_LOOP:
        _loopState = LOOP_STATE_LOOPING;
        _progress = std::fmod(_progress, 1.0f);
        // Wrapped by the transition's span before that span becomes the loop's: frame time 12 over
        // 10 starts the loop at 2.
        _frameTime = _spanFrames != 0 ? std::fmod(_frameTime, static_cast<float>(_spanFrames)) : 0.0f;
        _spanFrames = _tweenDuration < 1 ? 1 : _tweenDuration;
        queueMovementEvent(_armature, MovementEventType::STARTED, _currentMovementID);
        break;
    default:
        // One event is queued however many rounds have passed: frame time 25 over a span of 10
        // wraps to 5 and reports once.
        _frameTime = _spanFrames != 0 ? std::fmod(_frameTime, static_cast<float>(_spanFrames)) : 0.0f;
        queueMovementEvent(_armature, MovementEventType::LOOP_COMPLETED, _currentMovementID);
        break;
    }
}

} // namespace atelier
