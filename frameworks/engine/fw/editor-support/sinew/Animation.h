// A named animation: its duration and the timelines applied in order. The
// timeline kinds build on the common head declared here.
#pragma once

namespace sinew {

struct snSkeleton;
struct snEvent;
struct snTimeline;

struct snTimelineVtable {
    void (*apply)(const snTimeline* self, snSkeleton* skeleton, float lastTime, float time, snEvent** firedEvents,
                  int* eventsCount, float alpha);
    void (*dispose)(snTimeline* self);
};

struct snTimeline {
    int type;
    snTimelineVtable* vtable; // allocated per timeline, freed with it
};

// Calls the timeline's own dispose.
void snTimeline_dispose(snTimeline* self);

struct snAnimation {
    const char* name;
    float duration;
    int timelinesCount;
    snTimeline** timelines; // in application order
};

// Room for exactly `timelinesCount` timelines, all unset.
snAnimation* snAnimation_create(const char* name, int timelinesCount);
// Disposes every timeline that was set.
void snAnimation_dispose(snAnimation* self);

} // namespace sinew
