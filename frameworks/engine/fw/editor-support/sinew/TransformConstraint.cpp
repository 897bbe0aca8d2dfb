/*
 * Binds a constraint's definition to the bones of one skeleton, then blends those bones towards
 * the target. The definition names bone data, so creation looks up the skeleton's own bones by
 * name. The mixes are copied into the instance, where they can change without touching the shared
 * definition, while the offsets are read from the definition on each apply. Within apply, the
 * steps run in the order rotation, translation, scale, shear, and each works on the matrix the
 * earlier ones left.
 */
#include "TransformConstraint.h"

#include <cmath>

#include "Extension.h"
#include "Skeleton.h"

namespace sinew {

namespace {

constexpr float kDegRad = 0.017453292f;

} // namespace

snTransformConstraint* snTransformConstraint_create(snTransformConstraintData* data, const snSkeleton* skeleton)
{
    snTransformConstraint* self = SN_NEW(snTransformConstraint);
    self->data = data;
    self->rotateMix = data->rotateMix;
    self->translateMix = data->translateMix;
    self->scaleMix = data->scaleMix;
    self->shearMix = data->shearMix;
    self->bones = SN_CALLOC(snBone*, data->bonesCount);
    bool complete = true;
    for (int i = 0; i < data->bonesCount; ++i) {
        self->bones[i] = data->bones[i] ? snSkeleton_findBone(skeleton, data->bones[i]->name) : nullptr;
        complete = complete && self->bones[i];
    }
    self->target = data->target ? snSkeleton_findBone(skeleton, data->target->name) : nullptr;
    // One missing bone turns the whole constraint off, since apply loops over this count and would
    // otherwise dereference a null entry. A missing target is caught separately, at the top of
    // apply.
    self->bonesCount = complete ? data->bonesCount : 0;
    return self;
}

void snTransformConstraint_dispose(snTransformConstraint* self)
{
    SN_FREE(self->bones);
    SN_FREE(self);
}

void snTransformConstraint_apply(snTransformConstraint* self)
{
    const snBone* target = self->target;
    if (!target) {
        return;
    }
    const snTransformConstraintData* data = self->data;
    const float ta = target->a;
    const float tb = target->b;
    const float tc = target->c;
    const float td = target->d;
    for (int i = 0; i < self->bonesCount; ++i) {
        snBone* bone = self->bones[i];
        if (self->rotateMix > 0) {
            // The x axis of a bone is the column (a, c), so the atan2 difference is the turn from
            // the bone's x axis to the target's. It is in radians, and the offset is converted
            // from degrees to match.
            snBone_rotateWorld(bone, std::atan2(tc, ta) - std::atan2(bone->c, bone->a) + data->offsetRotation * kDegRad,
                               self->rotateMix);
        }
        if (self->translateMix > 0) {
            float x = 0;
            float y = 0;
            snBone_localToWorld(target, data->offsetX, data->offsetY, &x, &y);
            // Moves part of the way to the offset point in the target's space: from 10 towards 20
            // with a mix of 0.25 gives 12.5.
            bone->worldX += (x - bone->worldX) * self->translateMix;
            bone->worldY += (y - bone->worldY) * self->translateMix;
        }
        if (self->scaleMix > 0) {
            float bs = std::sqrt(bone->a * bone->a + bone->c * bone->c);
            float ts = std::sqrt(ta * ta + tc * tc);
            // An axis too short to scale collapses rather than dividing by
            // almost nothing.
            float s = bs > 0.00001f ? (bs + (ts - bs + data->offsetScaleX) * self->scaleMix) / bs : 0;
            // The factor changes the axis length and keeps its direction. With a bone length of 2,
            // a target length of 4, no offset and a mix of 0.5, it is (2 + 2 * 0.5) / 2 = 1.5, so
            // the length becomes 3.
            bone->a *= s;
            bone->c *= s;
            bs = std::sqrt(bone->b * bone->b + bone->d * bone->d);
            ts = std::sqrt(tb * tb + td * td);
            s = bs > 0.00001f ? (bs + (ts - bs + data->offsetScaleY) * self->scaleMix) / bs : 0;
            bone->b *= s;
            bone->d *= s;
        }
        if (self->shearMix > 0) {
            const float b = bone->b;
            const float d = bone->d;
            const float by = std::atan2(d, b);
            // Compares the angle between the y and x axes in target and bone, wrapped so that the
            // blend does not depend on where atan2 jumps. If the target's axes are 90 degrees
            // apart and the bone's 60, a mix of 0.5 without offset turns the bone's y axis by 15.
            float r = snBone_wrapRadians(std::atan2(td, tb) - std::atan2(tc, ta) - (by - std::atan2(bone->c, bone->a)));
            r = by + (r + data->offsetShearY * kDegRad) * self->shearMix;
            // The y axis is rebuilt from its new angle and its old length, so shearing leaves the
            // scale and the x axis alone.
            const float s = std::sqrt(b * b + d * d);
            bone->b = std::cos(r) * s;
            bone->d = std::sin(r) * s;
        }
    }
}

} // namespace sinew
