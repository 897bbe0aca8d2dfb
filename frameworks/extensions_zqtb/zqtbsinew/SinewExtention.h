// The studio keeps the events of its skeleton animations in a file of its
// own, so event keys can change without exporting the skeletons again. These
// functions load such a file into shared skeleton data and clear it again;
// every skeleton made from that data sees the change.
#pragma once

#include <cstddef>

namespace sinew {

struct snSkeletonData;
struct snAnimation;

// Loads the event file at `path` (found through the search paths). The whole
// file is checked before anything changes: a missing, short or malformed file
// is refused with a log line and leaves the data as it was (false). Events
// the data already has are cleared first. An animation entry naming an
// animation the data lacks stops reading; the entries before it stay loaded
// and the result is still true.
bool snSkeletonData_loadEvents(snSkeletonData* self, const char* path);
// The same from bytes in memory; `what` names the source in the log.
bool snSkeletonData_loadEventsFromBuffer(snSkeletonData* self, const unsigned char* bytes, size_t length,
                                         const char* what);

// Disposes every event definition and every event timeline of every
// animation.
void snSkeletonData_clearEvents(snSkeletonData* self);
// Disposes and removes the animation's event timelines; the others keep
// their order.
void snAnimation_clearEventTimelines(snAnimation* self);

} // namespace sinew
