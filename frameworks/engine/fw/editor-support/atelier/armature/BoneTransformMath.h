// Conversions between a bone transform record and a matrix, and record
// arithmetic.
#pragma once

#include "math/Mat4.h"

namespace atelier {

class BaseData;

class BoneTransformMath {
public:
    // The 2D affine part of the record (position, skews as the rotations of
    // the two axes, scales) in a matrix that is otherwise the identity.
    static void recordToMatrix(const BaseData& record, fw::Mat4* out);
    // Adds the source's position, skews and scales to the target's.
    static void addTransform(BaseData* target, const BaseData& source);
    static void subtractTransform(BaseData* target, const BaseData& source);
};

} // namespace atelier
