// Conversions between a bone transform record and a matrix, and record
// arithmetic. Every call keeps its intermediate values to itself, so the
// loader's worker may use them while the main thread does too.
#pragma once

#include "math/AffineTransform.h"
#include "math/Mat4.h"

namespace atelier {

class BaseData;

class BoneTransformMath {
public:
    // a = scaleX cos(skewY), b = scaleX sin(skewY), c = scaleY sin(skewX),
    // d = scaleY cos(skewX), translation (x, y).
    static void recordToMatrix(const BaseData& record, fw::AffineTransform* out);
    // The same in the 2D part of a matrix that is otherwise the identity.
    static void recordToMatrix(const BaseData& record, fw::Mat4* out);
    // Position, skews and scales from the images of the unit axes; the
    // record's other fields are kept.
    static void matrixToRecord(const fw::AffineTransform& matrix, BaseData* out);
    static void matrixToRecord(const fw::Mat4& matrix, BaseData* out);
    // The record, given in the parent's space, expressed relative to the
    // parent.
    static void relativeToParent(BaseData* record, const BaseData& parent);
    // Adds (subtracts) the source's position, skews and scales; Z order,
    // turns and colour are kept.
    static void addTransform(BaseData* target, const BaseData& source);
    static void subtractTransform(BaseData* target, const BaseData& source);
};

} // namespace atelier
