/*
 * Plays track entries and tells listeners what happens to them. A caller sets or queues entries,
 * then calls update, which moves the clocks and switches to queued entries, and apply, which poses
 * the skeleton, fires events and records lastTime; the next update reads that lastTime to decide
 * when to switch or clear. Listeners may call back into the state, so the code looks at the track
 * again after a notification. For the same reason freeing is deferred: Busy counts nested calls,
 * and dropped entries wait on pendingDisposal until the outermost call ends.
 */
#include "AnimationState.h"

#include <climits>
#include <cmath>

#include "Extension.h"

namespace sinew {

namespace {

constexpr int kMinEvents = 64;

// Holds disposal back until the outermost public call returns.
class Busy {
public:
    explicit Busy(snAnimationState* state) : _state(state) { ++_state->busy; }
    ~Busy()
    {
        // A nested call leaves the pending list alone, since its caller may still hold pointers to
        // those entries.
        if (--_state->busy > 0) {
            return;
        }
        // The count stays at 1 while draining, so an entry disposed by the hook in turn, such as
        // the previous one in _spTrackEntry_dispose, joins the list and is picked up by this loop
        // instead of recursing.
        _state->busy = 1;
        while (snTrackEntry* entry = _state->pendingDisposal) {
            _state->pendingDisposal = entry->pendingNext;
            _state->disposeTrackEntry(entry);
        }
        _state->busy = 0;
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    snAnimationState* _state;
};

// Whole loops played, cut toward zero: time 2.5 over endTime 1 gives 2. Casting a float outside
// the int range is undefined, so large ratios, infinity included, are clamped first.
int loopsDone(float time, float endTime)
{
    const float loops = time / endTime;
    // Only NaN differs from itself; 0 / 0 yields it, when an animation of zero length is at time
    // 0.
    if (!(loops == loops)) {
        return 0;
    }
    if (loops >= 2147483647.0f) {
        return INT_MAX;
    }
    if (loops <= -2147483648.0f) {
        return INT_MIN;
    }
    return static_cast<int>(loops);
}

void disposeWithQueue(snAnimationState* self, snTrackEntry* entry)
{
    while (entry) {
        snTrackEntry* next = entry->next;
        entry->next = nullptr;
        _spAnimationState_disposeTrackEntry(self, entry);
        entry = next;
    }
}

// False when the array could not grow; the track's entry is then null.
bool expandToIndex(snAnimationState* self, int index)
{
    if (index < self->tracksCount) {
        return true;
    }
    snTrackEntry** tracks = SN_CALLOC(snTrackEntry*, static_cast<size_t>(index) + 1);
    if (!tracks) {
        return false;
    }
    for (int i = 0; i < self->tracksCount; ++i) {
        tracks[i] = self->tracks[i];
    }
    SN_FREE(self->tracks);
    self->tracks = tracks;
    self->tracksCount = index + 1;
    return true;
}

// Both listeners hear the end even when the first one changes the track, unlike in notify;
// setCurrent and clearTrack check the track themselves afterwards.
void notifyEnd(snAnimationState* self, int index, snTrackEntry* entry)
{
    if (entry->listener) {
        entry->listener(self, index, SN_ANIMATION_END, nullptr, 0);
    }
    if (self->listener) {
        self->listener(self, index, SN_ANIMATION_END, nullptr, 0);
    }
}

// The entry's listener, then the state's unless the first changed the
// track; false when the track no longer plays this entry.
bool notify(snAnimationState* self, int index, snTrackEntry* entry, int type, snEvent* event, int loopCount)
{
    if (entry->listener) {
        entry->listener(self, index, type, event, loopCount);
        // The index is checked too, because a listener that calls clearTracks can bring
        // tracksCount down to 0.
        if (index >= self->tracksCount || self->tracks[index] != entry) {
            return false;
        }
    }
    if (self->listener) {
        self->listener(self, index, type, event, loopCount);
        if (index >= self->tracksCount || self->tracks[index] != entry) {
            return false;
        }
    }
    return true;
}

// Makes the entry the track's current one, crossfading from the entry it
// replaces. The old entry is still current while it hears its end; a
// listener may clear or replace it then, and what the listener did stands:
// this entry (with its queue) is dropped and false returned.
bool setCurrent(snAnimationState* self, int index, snTrackEntry* entry)
{
    snTrackEntry* current = self->tracks[index];
    if (current && current->ending) {
        // Set from that entry's own end notification: the call that is
        // ending it disposes it.
        self->tracks[index] = entry;
        notify(self, index, entry, SN_ANIMATION_START, nullptr, 0);
        return true;
    }
    if (current) {
        snTrackEntry* previous = current->previous;
        // Detached so that the two old entries can be kept or dropped separately; the default
        // dispose hook would take previous along with current.
        current->previous = nullptr;
        // While this is set, a nested setCurrent or clearTrack on the track only swaps or empties
        // the slot, so the end is not announced twice.
        current->ending = 1;
        notifyEnd(self, index, current);
        current->ending = 0;
        if (index >= self->tracksCount || self->tracks[index] != current) {
            _spAnimationState_disposeTrackEntry(self, current);
            _spAnimationState_disposeTrackEntry(self, previous);
            disposeWithQueue(self, entry);
            return false;
        }
        entry->mixDuration = snAnimationStateData_getMix(self->data, current->animation, entry->animation);
        if (entry->mixDuration > 0) {
            entry->mixTime = 0;
            // When a crossfade is cut short, the old entry with the larger share becomes the
            // source of the new one. With mixDuration 0.4 and mixTime 0.1 the ratio is 0.25, so
            // previous stays and current is dropped; at mixTime 0.3 it is 0.75 and current stays.
            if (previous && current->mixDuration > 0 && current->mixTime / current->mixDuration < 0.5f) {
                entry->previous = previous;
                _spAnimationState_disposeTrackEntry(self, current);
            } else {
                entry->previous = current;
                _spAnimationState_disposeTrackEntry(self, previous);
            }
        } else {
            _spAnimationState_disposeTrackEntry(self, current);
            _spAnimationState_disposeTrackEntry(self, previous);
        }
    }
    self->tracks[index] = entry;
    notify(self, index, entry, SN_ANIMATION_START, nullptr, 0);
    return true;
}

// Room for every event the animation can fire in one application (each key
// twice when it wraps); null when that much memory is not to be had.
snEvent** eventsFor(snAnimationState* self, const snAnimation* animation)
{
    long needed = 0;
    for (int i = 0; i < animation->timelinesCount; ++i) {
        const snTimeline* timeline = animation->timelines[i];
        if (timeline && timeline->type == SN_TIMELINE_EVENT) {
            // Event timelines of 20 and 15 keys need 70 slots, more than the starting 64.
            needed += 2L * reinterpret_cast<const snEventTimeline*>(timeline)->framesCount;
        }
    }
    if (needed <= self->eventsCapacity) {
        return self->events;
    }
    if (needed > INT_MAX / 2) {
        return nullptr;
    }
    snEvent** grown = SN_MALLOC(snEvent*, needed);
    if (!grown) {
        return nullptr;
    }
    SN_FREE(self->events);
    self->events = grown;
    self->eventsCapacity = static_cast<int>(needed);
    return grown;
}

snTrackEntry* newEntry(snAnimationState* self, snAnimation* animation, int loop)
{
    snTrackEntry* entry = self->createTrackEntry(self);
    entry->animation = animation;
    entry->loop = loop;
    entry->endTime = animation->duration;
    return entry;
}

} // namespace

// Fields not set here, such as next, previous, listener and disposing, are read later, so this
// relies on SN_NEW clearing the memory.
snTrackEntry* _spTrackEntry_create(snAnimationState* state)
{
    snTrackEntry* entry = SN_NEW(snTrackEntry);
    entry->state = state;
    entry->timeScale = 1;
    // Lies before the start, so a queued entry with delay 0 gets a time of -1 in update and cannot
    // take over until this one has been applied once.
    entry->lastTime = -1;
    entry->mix = 1;
    return entry;
}

void _spTrackEntry_dispose(snTrackEntry* entry)
{
    _spAnimationState_disposeTrackEntry(entry->state, entry->previous);
    SN_FREE(entry);
}

// The disposing mark makes a second request for the same entry harmless and lets setAnimation see
// that its entry was dropped. During a public call the entry only joins the front of the pending
// list and stays readable; otherwise the hook runs at once.
void _spAnimationState_disposeTrackEntry(snAnimationState* self, snTrackEntry* entry)
{
    if (!entry || entry->disposing) {
        return;
    }
    entry->disposing = 1;
    if (self->busy > 0) {
        entry->pendingNext = self->pendingDisposal;
        self->pendingDisposal = entry;
        return;
    }
    self->disposeTrackEntry(entry);
}

snAnimationState* snAnimationState_create(snAnimationStateData* data)
{
    snAnimationState* self = SN_NEW(snAnimationState);
    self->data = data;
    self->timeScale = 1;
    self->events = SN_CALLOC(snEvent*, kMinEvents);
    self->eventsCapacity = self->events ? kMinEvents : 0;
    self->createTrackEntry = _spTrackEntry_create;
    self->disposeTrackEntry = _spTrackEntry_dispose;
    return self;
}

void snAnimationState_dispose(snAnimationState* self)
{
    {
        // This scope ends before the frees below, because Busy's destructor still uses the state
        // while it drains the list.
        Busy busy(self);
        for (int i = 0; i < self->tracksCount; ++i) {
            disposeWithQueue(self, self->tracks[i]);
            self->tracks[i] = nullptr;
        }
    }
    SN_FREE(self->events);
    SN_FREE(self->tracks);
    SN_FREE(self);
}

void snAnimationState_update(snAnimationState* self, float delta)
{
    Busy busy(self);
    delta *= self->timeScale;
    for (int i = 0; i < self->tracksCount; ++i) {
        snTrackEntry* current = self->tracks[i];
        if (!current) {
            continue;
        }
        current->time += delta * current->timeScale;
        if (snTrackEntry* previous = current->previous) {
            // The crossfade runs on the outgoing entry's clock, so a previous with timeScale 0
            // also holds mixTime still.
            const float previousDelta = delta * previous->timeScale;
            previous->time += previousDelta;
            current->mixTime += previousDelta;
        }
        if (snTrackEntry* next = current->next) {
            // Measured from the last applied time: lastTime 1.3 and delay 1 start the next entry
            // at 0.3, which keeps the overshoot. A negative result means it is not due yet, and
            // the next update works it out anew.
            next->time = current->lastTime - next->delay;
            if (next->time >= 0) {
                // Unlinked before the switch, since a listener that clears the track while current
                // ends disposes whatever current->next still holds.
                current->next = nullptr;
                setCurrent(self, i, next);
            }
        } else if (!current->loop && current->lastTime >= current->endTime) {
            // Nothing is queued, and apply has already shown the final pose, because it moves
            // lastTime only after applying.
            snAnimationState_clearTrack(self, i);
        }
    }
}

void snAnimationState_apply(snAnimationState* self, snSkeleton* skeleton)
{
    Busy busy(self);
    for (int i = 0; i < self->tracksCount; ++i) {
        snTrackEntry* current = self->tracks[i];
        if (!current) {
            continue;
        }
        int count = 0;
        float time = current->time;
        if (!current->loop && time > current->endTime) {
            time = current->endTime;
        }
        snEvent** events = eventsFor(self, current->animation);
        snTrackEntry* previous = current->previous;
        if (!previous) {
            if (current->mix == 1) {
                snAnimation_apply(current->animation, skeleton, current->lastTime, time, current->loop, events, &count);
            } else {
                snAnimation_mix(current->animation, skeleton, current->lastTime, time, current->loop, events, &count,
                                current->mix);
            }
        } else {
            // Share of the new entry: mixTime 0.1 of mixDuration 0.4 with mix 1 gives 0.25. A
            // duration of 0 counts as finished, which avoids the division.
            float alpha = current->mixDuration > 0 ? current->mixTime / current->mixDuration * current->mix : 1;
            float previousTime = previous->time;
            if (!previous->loop && previousTime > previous->endTime) {
                previousTime = previous->endTime;
            }
            // The outgoing entry is laid down first and the new one is mixed over it, so the order
            // matters. It gets the same time twice and no event list, so it reports no events
            // while fading out.
            snAnimation_apply(previous->animation, skeleton, previousTime, previousTime, previous->loop, nullptr,
                              nullptr);
            if (alpha >= 1) {
                alpha = 1;
                current->previous = nullptr;
                _spAnimationState_disposeTrackEntry(self, previous);
            }
            snAnimation_mix(current->animation, skeleton, current->lastTime, time, current->loop, events, &count,
                            alpha);
        }

        bool playing = true;
        for (int k = 0; k < count && playing; ++k) {
            // Read afresh: a listener may have grown the list meanwhile.
            playing = notify(self, i, current, SN_ANIMATION_EVENT, self->events[k], 0);
        }
        if (!playing) {
            continue;
        }
        const float lastTime = current->lastTime;
        const float endTime = current->endTime;
        // A loop is complete when the position within it falls back: with endTime 1, a step from
        // 0.9 to 1.1 compares 0.9 with 0.1. Without looping, the step that reaches endTime counts,
        // and the following ones do not, because lastTime is then no longer below endTime.
        const bool completed = current->loop ? std::fmod(lastTime, endTime) > std::fmod(time, endTime)
                                             : lastTime < endTime && time >= endTime;
        if (completed && !notify(self, i, current, SN_ANIMATION_COMPLETE, nullptr, loopsDone(time, endTime))) {
            continue;
        }
        // Stores the unclamped time, so that a delay longer than the animation still runs out:
        // with endTime 1 and delay 1.5, update waits for lastTime to reach 1.5.
        current->lastTime = current->time;
    }
}

snTrackEntry* snAnimationState_setAnimation(snAnimationState* self, int trackIndex, snAnimation* animation, int loop)
{
    if (!animation || trackIndex < 0) {
        return nullptr;
    }
    Busy busy(self);
    if (!expandToIndex(self, trackIndex)) {
        return nullptr;
    }
    if (snTrackEntry* current = self->tracks[trackIndex]) {
        disposeWithQueue(self, current->next);
        current->next = nullptr;
    }
    snTrackEntry* entry = newEntry(self, animation, loop);
    // The start listener may already have replaced the entry; its flag is still readable because
    // Busy holds the memory back.
    if (!setCurrent(self, trackIndex, entry) || entry->disposing) {
        return nullptr;
    }
    return entry;
}

snTrackEntry* snAnimationState_setAnimationByName(snAnimationState* self, int trackIndex, const char* animationName,
                                                  int loop)
{
    return snAnimationState_setAnimation(self, trackIndex,
                                         snSkeletonData_findAnimation(self->data->skeletonData, animationName), loop);
}

snTrackEntry* snAnimationState_addAnimation(snAnimationState* self, int trackIndex, snAnimation* animation, int loop,
                                            float delay)
{
    if (!animation || trackIndex < 0) {
        return nullptr;
    }
    Busy busy(self);
    if (!expandToIndex(self, trackIndex)) {
        return nullptr;
    }
    snTrackEntry* entry = newEntry(self, animation, loop);
    snTrackEntry* last = self->tracks[trackIndex];
    if (last) {
        while (last->next) {
            last = last->next;
        }
        last->next = entry;
    } else {
        self->tracks[trackIndex] = entry;
    }
    // Zero or less counts from the point where the crossfade would finish together with the last
    // entry: endTime 2 and mix 0.5 turn delay 0 into 1.5, and delay -0.25 into 1.25.
    if (delay <= 0) {
        delay = last ? delay + last->endTime - snAnimationStateData_getMix(self->data, last->animation, animation) : 0;
    }
    entry->delay = delay;
    return entry;
}

snTrackEntry* snAnimationState_addAnimationByName(snAnimationState* self, int trackIndex, const char* animationName,
                                                  int loop, float delay)
{
    return snAnimationState_addAnimation(
        self, trackIndex, snSkeletonData_findAnimation(self->data->skeletonData, animationName), loop, delay);
}

snTrackEntry* snAnimationState_getCurrent(const snAnimationState* self, int trackIndex)
{
    if (trackIndex < 0 || trackIndex >= self->tracksCount) {
        return nullptr;
    }
    return self->tracks[trackIndex];
}

void snAnimationState_clearTrack(snAnimationState* self, int trackIndex)
{
    if (trackIndex < 0 || trackIndex >= self->tracksCount || !self->tracks[trackIndex]) {
        return;
    }
    Busy busy(self);
    snTrackEntry* current = self->tracks[trackIndex];
    if (current->ending) {
        // Cleared from its own end notification: empty the track and drop
        // the queue; the call that is ending it disposes it.
        self->tracks[trackIndex] = nullptr;
        disposeWithQueue(self, current->next);
        current->next = nullptr;
        return;
    }
    current->ending = 1;
    notifyEnd(self, trackIndex, current);
    current->ending = 0;
    // Emptied only if the listener left current in place; an animation it set meanwhile keeps
    // playing.
    if (trackIndex < self->tracksCount && self->tracks[trackIndex] == current) {
        self->tracks[trackIndex] = nullptr;
    }
    disposeWithQueue(self, current);
}

void snAnimationState_clearTracks(snAnimationState* self)
{
    Busy busy(self);
    for (int i = 0; i < self->tracksCount; ++i) {
        snAnimationState_clearTrack(self, i);
    }
    for (int i = 0; i < self->tracksCount; ++i) {
        if (self->tracks[i]) {
            return; // a listener started something again: keep it
        }
    }
    // Allowed only now that the slots are all null, or their entries would be lost. The array
    // itself stays allocated until expandToIndex replaces it or the state is disposed.
    self->tracksCount = 0;
}

} // namespace sinew
