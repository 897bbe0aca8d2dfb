// A chain of bones placed and turned along the path attachment a slot shows.
#pragma once

#include "Bone.h"
#include "PathAttachment.h"
#include "PathConstraintData.h"
#include "Slot.h"

namespace sinew {

struct snSkeleton;

struct snPathConstraint {
    snPathConstraintData* data;
    int bonesCount; // 0 when a bone is missing
    snBone** bones;
    snSlot* target;
    float position, spacing, rotateMix, translateMix;
    // Scratch kept between frames, reallocated only when a length changes.
    int spacesCount;
    float* spaces;
    int positionsCount;
    float* positions;
    int worldCount;
    float* world;
    int curvesCount;
    float* curves;
    int lengthsCount;
    float* lengths;
    float segments[10];
};

snPathConstraint* snPathConstraint_create(snPathConstraintData* data, const snSkeleton* skeleton);
void snPathConstraint_dispose(snPathConstraint* self);
// Nothing when both mixes are 0 or the target slot shows no usable path.
void snPathConstraint_apply(snPathConstraint* self);
// spacesCount triples (x, y, rotation in radians) and a spare pair; null when
// the path's data is too short to follow or memory ran out.
float* snPathConstraint_computeWorldPositions(snPathConstraint* self, snPathAttachment* path, int spacesCount,
                                              int tangents, int percentPosition, int percentSpacing);

} // namespace sinew
