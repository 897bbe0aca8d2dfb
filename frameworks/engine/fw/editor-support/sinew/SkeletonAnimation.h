// A skeleton node that animates itself: it owns an animation state, advances
// and applies it every frame before posing the skeleton, and turns the
// state's notifications into calls of listener functions, node-wide and per
// track entry (the entry's before the node's).
#pragma once

#include <functional>
#include <string>

#include "SkeletonRenderer.h"

namespace sinew {

struct snAnimation;
struct snAnimationState;
struct snEvent;
struct snTrackEntry;

using StartListener = std::function<void(int trackIndex)>;
using EndListener = std::function<void(int trackIndex)>;
using CompleteListener = std::function<void(int trackIndex, int loopCount)>;
using EventListener = std::function<void(int trackIndex, snEvent* event)>;

// The listeners of one track entry, owned by the entry.
struct TrackEntryListeners {
    StartListener startListener;
    EndListener endListener;
    CompleteListener completeListener;
    EventListener eventListener;
};

class SkeletonAnimation : public SkeletonRenderer {
public:
    // Null, having logged why, when a file cannot be read.
    static SkeletonAnimation* create();
    static SkeletonAnimation* createWithData(snSkeletonData* skeletonData, bool ownsSkeletonData = false);
    static SkeletonAnimation* createWithJsonFile(const std::string& skeletonJsonFile, const std::string& atlasFile,
                                                 float scale = 1);
    static SkeletonAnimation* createWithBinaryFile(const std::string& skeletonBinaryFile, const std::string& atlasFile,
                                                   float scale = 1);

    SkeletonAnimation();
    ~SkeletonAnimation() override;

    void update(float deltaTime) override;

    // Unknown names are ignored.
    void setMix(const std::string& fromAnimation, const std::string& toAnimation, float duration);
    // Null, logging the name and leaving the track alone, for an unknown
    // animation (or a node without a skeleton).
    snTrackEntry* setAnimation(int trackIndex, const std::string& name, bool loop);
    snTrackEntry* addAnimation(int trackIndex, const std::string& name, bool loop, float delay = 0);
    snAnimation* findAnimation(const std::string& name) const;
    snTrackEntry* getCurrent(int trackIndex = 0);
    void clearTracks();
    void clearTrack(int trackIndex = 0);
    snAnimationState* getState() const { return _state; }

    void setStartListener(const StartListener& listener) { _startListener = listener; }
    void setEndListener(const EndListener& listener) { _endListener = listener; }
    void setCompleteListener(const CompleteListener& listener) { _completeListener = listener; }
    void setEventListener(const EventListener& listener) { _eventListener = listener; }
    // Entries of another node's state are left alone.
    void setTrackStartListener(snTrackEntry* entry, const StartListener& listener);
    void setTrackEndListener(snTrackEntry* entry, const EndListener& listener);
    void setTrackCompleteListener(snTrackEntry* entry, const CompleteListener& listener);
    void setTrackEventListener(snTrackEntry* entry, const EventListener& listener);

    virtual void onAnimationStateEvent(int trackIndex, int type, snEvent* event, int loopCount);
    virtual void onTrackEntryEvent(int trackIndex, int type, snEvent* event, int loopCount);

    // Also makes the animation state, once: calling it again keeps the
    // tracks and listeners.
    void initialize() override;

protected:
    snAnimationState* _state = nullptr;
    bool _ownsAnimationStateData = false;
    StartListener _startListener;
    EndListener _endListener;
    CompleteListener _completeListener;
    EventListener _eventListener;

private:
    TrackEntryListeners* listenersOf(snTrackEntry* entry);
    // The animation so named when the node has a state to play it in; null
    // otherwise (a name the skeleton lacks is logged).
    snAnimation* playableAnimation(const std::string& name) const;
    // One listener of the entry's own set; nothing for an entry of another state.
    template <class Listener>
    void setTrackListener(snTrackEntry* entry, Listener TrackEntryListeners::*slot, const Listener& listener)
    {
        if (TrackEntryListeners* listeners = listenersOf(entry)) {
            listeners->*slot = listener;
        }
    }
};

} // namespace sinew
