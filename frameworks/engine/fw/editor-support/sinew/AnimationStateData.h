// Crossfade durations between pairs of animations, for an animation state.
#pragma once

#include "SkeletonData.h"

namespace sinew {

struct snMixTo;
struct snMixFrom;

struct snAnimationStateData {
    snSkeletonData* skeletonData; // not owned
    float defaultMix;             // for pairs without a duration of their own
    snMixFrom* entries;           // the mix table, newest first
};

snAnimationStateData* snAnimationStateData_create(snSkeletonData* skeletonData);
// Frees the mix table and the record, never the skeleton data.
void snAnimationStateData_dispose(snAnimationStateData* self);
// Nothing when either name is unknown.
void snAnimationStateData_setMixByName(snAnimationStateData* self, const char* fromName, const char* toName,
                                       float duration);
void snAnimationStateData_setMix(snAnimationStateData* self, const snAnimation* from, const snAnimation* to,
                                 float duration);
float snAnimationStateData_getMix(const snAnimationStateData* self, const snAnimation* from, const snAnimation* to);

} // namespace sinew
