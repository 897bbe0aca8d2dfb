/*
 * Keeps crossfade durations for ordered pairs of animations as a list of lists: one node per
 * outgoing animation, each with its own list of incoming ones. setMix fills the table and getMix
 * searches it. Animations are compared by address, so the table must not outlive the use of the
 * animations it names.
 */
#include "AnimationStateData.h"

#include "Extension.h"

namespace sinew {

struct snMixTo {
    const snAnimation* animation;
    float duration;
    snMixTo* next;
};

struct snMixFrom {
    const snAnimation* animation;
    snMixTo* to;
    snMixFrom* next;
};

snAnimationStateData* snAnimationStateData_create(snSkeletonData* skeletonData)
{
    snAnimationStateData* self = SN_NEW(snAnimationStateData);
    self->skeletonData = skeletonData;
    return self;
}

void snAnimationStateData_dispose(snAnimationStateData* self)
{
    snMixFrom* from = self->entries;
    while (from) {
        snMixTo* to = from->to;
        while (to) {
            // The next pointer has to be read before its node is freed.
            snMixTo* nextTo = to->next;
            SN_FREE(to);
            to = nextTo;
        }
        snMixFrom* nextFrom = from->next;
        SN_FREE(from);
        from = nextFrom;
    }
    SN_FREE(self);
}

void snAnimationStateData_setMixByName(snAnimationStateData* self, const char* fromName, const char* toName,
                                       float duration)
{
    const snAnimation* from = snSkeletonData_findAnimation(self->skeletonData, fromName);
    const snAnimation* to = snSkeletonData_findAnimation(self->skeletonData, toName);
    if (from && to) {
        snAnimationStateData_setMix(self, from, to, duration);
    }
}

// Finds or adds the outgoing node, then overwrites the pair's duration or adds the pair, so no
// pair occurs twice. Direction counts: a mix from walk to run says nothing about run to walk.
void snAnimationStateData_setMix(snAnimationStateData* self, const snAnimation* from, const snAnimation* to,
                                 float duration)
{
    snMixFrom* fromEntry = self->entries;
    while (fromEntry && fromEntry->animation != from) {
        fromEntry = fromEntry->next;
    }
    if (!fromEntry) {
        fromEntry = SN_NEW(snMixFrom);
        fromEntry->animation = from;
        fromEntry->next = self->entries;
        self->entries = fromEntry;
    }
    for (snMixTo* toEntry = fromEntry->to; toEntry; toEntry = toEntry->next) {
        if (toEntry->animation == to) {
            toEntry->duration = duration;
            return;
        }
    }
    snMixTo* toEntry = SN_NEW(snMixTo);
    toEntry->animation = to;
    toEntry->duration = duration;
    toEntry->next = fromEntry->to;
    fromEntry->to = toEntry;
}

// A stored duration of 0 is returned as it is and so overrides defaultMix, which serves only pairs
// that were never set.
float snAnimationStateData_getMix(const snAnimationStateData* self, const snAnimation* from, const snAnimation* to)
{
    for (const snMixFrom* fromEntry = self->entries; fromEntry; fromEntry = fromEntry->next) {
        if (fromEntry->animation != from) {
            continue;
        }
        for (const snMixTo* toEntry = fromEntry->to; toEntry; toEntry = toEntry->next) {
            if (toEntry->animation == to) {
                return toEntry->duration;
            }
        }
    }
    return self->defaultMix;
}

} // namespace sinew
