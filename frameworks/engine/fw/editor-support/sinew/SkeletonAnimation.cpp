/*
 * Drives skeletal animation on a renderable node. Initialisation builds an animation state on top
 * of the loaded skeleton and plugs three C callbacks into it, which find their way back to C++
 * objects through rendererObject pointers. Each update then advances the state, applies it to the
 * bones and recomputes world transforms, in that order. Playback calls look names up in the
 * skeleton data first, and do nothing while the node has no state. Notifications go from the
 * callbacks to two virtual methods, which call whichever listener functions have been set.
 */
#include "SkeletonAnimation.h"

#include <new>

#include "AnimationState.h"
#include "AnimationStateData.h"
#include "Skeleton.h"
#include "SkeletonData.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"

namespace sinew {

namespace {

// The state's rendererObject is the node itself, set in initialize(), while an entry's
// rendererObject holds its listener set. The two casts must not be mixed up.
void stateListener(snAnimationState* state, int trackIndex, int type, snEvent* event, int loopCount)
{
    static_cast<SkeletonAnimation*>(state->rendererObject)->onAnimationStateEvent(trackIndex, type, event, loopCount);
}

void entryListener(snAnimationState* state, int trackIndex, int type, snEvent* event, int loopCount)
{
    static_cast<SkeletonAnimation*>(state->rendererObject)->onTrackEntryEvent(trackIndex, type, event, loopCount);
}

// The listener set is reachable only through the entry, so it has to be deleted before the entry
// is disposed. An entry that never got listeners holds null here, and deleting null does nothing.
void disposeTrackEntry(snTrackEntry* entry)
{
    delete static_cast<TrackEntryListeners*>(entry->rendererObject);
    entry->rendererObject = nullptr;
    _spTrackEntry_dispose(entry);
}

// Finishes the two-step creation. A node that initialised is handed to the autorelease pool, so a
// caller that wants to keep it must retain it or add it to a parent. A failed one has not been
// shared with the pool and is deleted at once, giving the caller null.
template <class Node>
Node* created(Node* node, bool ok)
{
    if (ok) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

} // namespace

SkeletonAnimation* SkeletonAnimation::create()
{
    return fw::createInitialized<SkeletonAnimation>(&SkeletonAnimation::init);
}

SkeletonAnimation* SkeletonAnimation::createWithData(snSkeletonData* skeletonData, bool ownsSkeletonData)
{
    auto* node = new SkeletonAnimation();
    return created(node, node->initWithData(skeletonData, ownsSkeletonData));
}

SkeletonAnimation* SkeletonAnimation::createWithJsonFile(const std::string& skeletonJsonFile,
                                                         const std::string& atlasFile, float scale)
{
    auto* node = new SkeletonAnimation();
    return created(node, node->initWithJsonFile(skeletonJsonFile, atlasFile, scale));
}

SkeletonAnimation* SkeletonAnimation::createWithBinaryFile(const std::string& skeletonBinaryFile,
                                                           const std::string& atlasFile, float scale)
{
    auto* node = new SkeletonAnimation();
    return created(node, node->initWithBinaryFile(skeletonBinaryFile, atlasFile, scale));
}

SkeletonAnimation::SkeletonAnimation() = default;

SkeletonAnimation::~SkeletonAnimation()
{
    // Null when no skeleton was ever there for initialize() to build a state on.
    if (_state) {
        if (_ownsAnimationStateData) {
            // The data pointer is read out of the state, so this has to come before the state is
            // disposed.
            snAnimationStateData_dispose(_state->data);
        }
        snAnimationState_dispose(_state);
    }
}

void SkeletonAnimation::initialize()
{
    SkeletonRenderer::initialize();
    // Without a skeleton there is no data to build from, and an existing state is kept. Replacing
    // it would leak the old one and lose its tracks.
    if (!_skeleton || _state) {
        return;
    }
    _ownsAnimationStateData = true;
    _state = snAnimationState_create(snAnimationStateData_create(_skeleton->data));
    // Both callbacks cast this pointer back to the node or rely on the state being tied to it, so
    // it is set before any track can be started.
    _state->rendererObject = this;
    _state->listener = stateListener;
    _state->disposeTrackEntry = disposeTrackEntry;
}

void SkeletonAnimation::update(float deltaTime)
{
    if (!_skeleton || !_state) {
        return;
    }
    // A listener may take this node out of its parent (the usual "remove
    // the effect when it ends"), dropping its last reference while the
    // animation state is still dispatching: the node and its state live on
    // until the frame's pool drains.
    retain();
    // The base class gets the unscaled time; only the animation state sees the scaled one. With a
    // _timeScale of 2, a frame of 0.016 s moves the tracks by 0.032 s.
    SkeletonRenderer::update(deltaTime);
    deltaTime *= _timeScale;
    snAnimationState_update(_state, deltaTime);
    snAnimationState_apply(_state, _skeleton);
    // Applying the tracks changes the bones' local pose, so world transforms are computed last;
    // otherwise drawing would show the previous pose.
    snSkeleton_updateWorldTransform(_skeleton);
    // A count of 1 means that only the reference taken above is left. Handing it to the pool
    // delays the deletion, whereas release() would destroy the node while its own update is still
    // running.
    if (getReferenceCount() == 1) {
        autorelease();
    } else {
        release();
    }
}

void SkeletonAnimation::setMix(const std::string& fromAnimation, const std::string& toAnimation, float duration)
{
    if (_state) {
        snAnimationStateData_setMixByName(_state->data, fromAnimation.c_str(), toAnimation.c_str(), duration);
    }
}

// Needs only a skeleton, not a state, and logs nothing when the name is missing.
snAnimation* SkeletonAnimation::findAnimation(const std::string& name) const
{
    return _skeleton ? snSkeletonData_findAnimation(_skeleton->data, name.c_str()) : nullptr;
}

// A non-null result also guarantees that _state is set, which is why setAnimation() and
// addAnimation() use it without another check.
snAnimation* SkeletonAnimation::playableAnimation(const std::string& name) const
{
    if (!_state) {
        return nullptr;
    }
    snAnimation* animation = findAnimation(name);
    if (!animation) {
        fw::log("Sinew: Animation not found: %s", name.c_str());
    }
    return animation;
}

snTrackEntry* SkeletonAnimation::setAnimation(int trackIndex, const std::string& name, bool loop)
{
    snAnimation* animation = playableAnimation(name);
    return animation ? snAnimationState_setAnimation(_state, trackIndex, animation, loop) : nullptr;
}

snTrackEntry* SkeletonAnimation::addAnimation(int trackIndex, const std::string& name, bool loop, float delay)
{
    snAnimation* animation = playableAnimation(name);
    return animation ? snAnimationState_addAnimation(_state, trackIndex, animation, loop, delay) : nullptr;
}

snTrackEntry* SkeletonAnimation::getCurrent(int trackIndex)
{
    return _state ? snAnimationState_getCurrent(_state, trackIndex) : nullptr;
}

void SkeletonAnimation::clearTracks()
{
    if (_state) {
        snAnimationState_clearTracks(_state);
    }
}

void SkeletonAnimation::clearTrack(int trackIndex)
{
    if (_state) {
        snAnimationState_clearTrack(_state, trackIndex);
    }
}

// Makes the listener set on first use and hooks entryListener at the same moment, so an entry
// without listeners costs nothing. Later calls return the same set, which lets the four setters
// fill it one by one.
TrackEntryListeners* SkeletonAnimation::listenersOf(snTrackEntry* entry)
{
    if (!entry || !_state || entry->state != _state) {
        return nullptr;
    }
    if (!entry->rendererObject) {
        entry->rendererObject = new TrackEntryListeners();
        entry->listener = entryListener;
    }
    return static_cast<TrackEntryListeners*>(entry->rendererObject);
}

// This and the next three setters differ only in the member they pass. Setting replaces the
// earlier function, and an empty one switches that notification off.
void SkeletonAnimation::setTrackStartListener(snTrackEntry* entry, const StartListener& listener)
{
    setTrackListener(entry, &TrackEntryListeners::startListener, listener);
}

void SkeletonAnimation::setTrackEndListener(snTrackEntry* entry, const EndListener& listener)
{
    setTrackListener(entry, &TrackEntryListeners::endListener, listener);
}

void SkeletonAnimation::setTrackCompleteListener(snTrackEntry* entry, const CompleteListener& listener)
{
    setTrackListener(entry, &TrackEntryListeners::completeListener, listener);
}

void SkeletonAnimation::setTrackEventListener(snTrackEntry* entry, const EventListener& listener)
{
    setTrackListener(entry, &TrackEntryListeners::eventListener, listener);
}

// Each listener is tested first because calling an empty std::function is an error. Only the
// complete listener receives loopCount, and only the event listener receives the event.
void SkeletonAnimation::onAnimationStateEvent(int trackIndex, int type, snEvent* event, int loopCount)
{
    switch (type) {
    case SN_ANIMATION_START:
        if (_startListener) {
            _startListener(trackIndex);
        }
        break;
    case SN_ANIMATION_END:
        if (_endListener) {
            _endListener(trackIndex);
        }
        break;
    case SN_ANIMATION_COMPLETE:
        if (_completeListener) {
            _completeListener(trackIndex, loopCount);
        }
        break;
    case SN_ANIMATION_EVENT:
        if (_eventListener) {
            _eventListener(trackIndex, event);
        }
        break;
    default:
        break;
    }
}

void SkeletonAnimation::onTrackEntryEvent(int trackIndex, int type, snEvent* event, int loopCount)
{
    // The callback brings a track index but no entry, so the listeners are taken from whatever
    // entry is current on that track.
    snTrackEntry* entry = getCurrent(trackIndex);
    if (!entry || !entry->rendererObject) {
        return;
    }
    auto* listeners = static_cast<TrackEntryListeners*>(entry->rendererObject);
    switch (type) {
    case SN_ANIMATION_START:
        if (listeners->startListener) {
            listeners->startListener(trackIndex);
        }
        break;
    case SN_ANIMATION_END:
        if (listeners->endListener) {
            listeners->endListener(trackIndex);
        }
        break;
    case SN_ANIMATION_COMPLETE:
        if (listeners->completeListener) {
            listeners->completeListener(trackIndex, loopCount);
        }
        break;
    case SN_ANIMATION_EVENT:
        if (listeners->eventListener) {
            listeners->eventListener(trackIndex, event);
        }
        break;
    default:
        break;
    }
}

} // namespace sinew
