// Plays animations on numbered tracks: each track has a current entry and a
// queue behind it; a new entry can crossfade from the one it replaces. Each
// frame advances the entries and applies the tracks in order, telling the
// listeners of starts, ends, completed loops and fired events.
#pragma once

#include "Animation.h"
#include "AnimationStateData.h"
#include "Event.h"

namespace sinew {

enum snEventType { SN_ANIMATION_START, SN_ANIMATION_END, SN_ANIMATION_COMPLETE, SN_ANIMATION_EVENT };

struct snAnimationState;
struct snTrackEntry;

// The event only for SN_ANIMATION_EVENT, the loop count only for
// SN_ANIMATION_COMPLETE.
using snAnimationStateListener = void (*)(snAnimationState* state, int trackIndex, int type, snEvent* event,
                                          int loopCount);

struct snTrackEntry {
    snAnimationState* state;
    snTrackEntry* next;     // queued behind this one
    snTrackEntry* previous; // being mixed out; owned
    snAnimation* animation; // not owned
    int loop;
    float delay;
    float time, lastTime;
    float endTime;
    float timeScale;
    snAnimationStateListener listener;
    float mixTime, mixDuration, mix;
    void* rendererObject;
    snTrackEntry* pendingNext; // while waiting to be disposed
    int disposing;
    int ending; // hearing its end notification
};

struct snAnimationState {
    snAnimationStateData* data; // not owned
    float timeScale;
    snAnimationStateListener listener;
    int tracksCount;
    snTrackEntry** tracks;
    void* rendererObject;
    // The events one track fires in one application; grown to what the
    // animation can fire, so none is ever dropped or written past the end.
    int eventsCapacity;
    snEvent** events;
    snTrackEntry* (*createTrackEntry)(snAnimationState* state);
    void (*disposeTrackEntry)(snTrackEntry* entry);
    // Entries are disposed only once the outermost call returns, so a
    // listener that changes a track never frees what its caller still uses.
    int busy;
    snTrackEntry* pendingDisposal;
};

snAnimationState* snAnimationState_create(snAnimationStateData* data);
void snAnimationState_dispose(snAnimationState* self);
void snAnimationState_update(snAnimationState* self, float delta);
void snAnimationState_apply(snAnimationState* self, snSkeleton* skeleton);
// Null for a null animation, a negative track, or when a listener changed
// the track while the old entry heard its end or the new one its start.
snTrackEntry* snAnimationState_setAnimation(snAnimationState* self, int trackIndex, snAnimation* animation, int loop);
snTrackEntry* snAnimationState_setAnimationByName(snAnimationState* self, int trackIndex, const char* animationName,
                                                  int loop);
snTrackEntry* snAnimationState_addAnimation(snAnimationState* self, int trackIndex, snAnimation* animation, int loop,
                                            float delay);
snTrackEntry* snAnimationState_addAnimationByName(snAnimationState* self, int trackIndex, const char* animationName,
                                                  int loop, float delay);
snTrackEntry* snAnimationState_getCurrent(const snAnimationState* self, int trackIndex);
void snAnimationState_clearTrack(snAnimationState* self, int trackIndex);
void snAnimationState_clearTracks(snAnimationState* self);

// The default hooks: a plain entry, and disposing its previous then itself.
snTrackEntry* _spTrackEntry_create(snAnimationState* state);
void _spTrackEntry_dispose(snTrackEntry* entry);
// Through the state's hook, once, after the outermost call returns.
void _spAnimationState_disposeTrackEntry(snAnimationState* self, snTrackEntry* entry);

} // namespace sinew
