/*
 * Turns one bone, or a parent and child, toward a target bone's world position. Creation finds the
 * skeleton's own bones by the names in the definition; applying picks a solver by bone count. Both
 * solvers bring the target into the frame that the first bone's local values are in, find the
 * angles there, and blend them in by the mix while recomputing world transforms. The target's
 * world position is read at each apply, so the target must be posed beforehand.
 */
#include "IkConstraint.h"

#include <cmath>

#include "Extension.h"
#include "Skeleton.h"

namespace sinew {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kRadDeg = 57.295776f;

// The world frame a bone's local values are in. A root bone has no parent
// bone, so it is in the skeleton's own frame, which the flips mirror.
struct Frame {
    float a, b, c, d, worldX, worldY;
};

// Returns a 2×2 matrix and an origin; a root bone under flipX alone gets a = -1 and d = 1.
Frame parentFrame(const snBone* bone)
{
    if (const snBone* p = bone->parent) {
        return {p->a, p->b, p->c, p->d, p->worldX, p->worldY};
    }
    return {bone->skeleton->flipX ? -1.0f : 1.0f, 0, 0, bone->skeleton->flipY ? -1.0f : 1.0f, 0, 0};
}

// Brings an angle into -180 to 180 so that blending takes the short way round. It corrects by one
// turn at most, so the input must lie within -540 to 540.
float wrapDegrees(float angle)
{
    if (angle > 180) {
        angle -= 360;
    } else if (angle < -180) {
        angle += 360;
    }
    return angle;
}

} // namespace

snIkConstraint* snIkConstraint_create(snIkConstraintData* data, const snSkeleton* skeleton)
{
    snIkConstraint* self = SN_NEW(snIkConstraint);
    self->data = data;
    self->bendDirection = data->bendDirection;
    self->mix = data->mix;
    self->bones = SN_CALLOC(snBone*, data->bonesCount);
    // Starts false for an empty bone list, which leaves the constraint inert.
    bool complete = data->bonesCount > 0;
    for (int i = 0; i < data->bonesCount; ++i) {
        self->bones[i] = data->bones[i] ? snSkeleton_findBone(skeleton, data->bones[i]->name) : nullptr;
        complete = complete && self->bones[i];
    }
    self->target = data->target ? snSkeleton_findBone(skeleton, data->target->name) : nullptr;
    // A constraint missing a bone or its target is kept but does nothing.
    self->bonesCount = complete && self->target ? data->bonesCount : 0;
    return self;
}

// Only the pointer array is owned; the bones, the target and the definition are left alone.
void snIkConstraint_dispose(snIkConstraint* self)
{
    SN_FREE(self->bones);
    SN_FREE(self);
}

void snIkConstraint_apply(snIkConstraint* self)
{
    switch (self->bonesCount) {
    case 1:
        snIkConstraint_apply1(self->bones[0], self->target->worldX, self->target->worldY, self->mix);
        break;
    case 2:
        snIkConstraint_apply2(self->bones[0], self->bones[1], self->target->worldX, self->target->worldY,
                              self->bendDirection, self->mix);
        break;
    default:
        break;
    }
}

void snIkConstraint_apply1(snBone* bone, float targetX, float targetY, float alpha)
{
    const Frame pp = parentFrame(bone);
    // Multiplying by the inverse of the parent's matrix takes the world offset into local space,
    // where subtracting the bone's position gives the direction to aim along.
    const float id = 1 / (pp.a * pp.d - pp.b * pp.c);
    const float x = targetX - pp.worldX;
    const float y = targetY - pp.worldY;
    const float tx = (x * pp.d - y * pp.b) * id - bone->x;
    const float ty = (y * pp.a - x * pp.c) * id - bone->y;
    float rotationIK = std::atan2(ty, tx) * kRadDeg - bone->shearX - bone->rotation;
    // A negative x scale makes the bone point backward along its axis, so it needs half a turn
    // more.
    if (bone->scaleX < 0) {
        rotationIK += 180;
    }
    // With rotation 170 and a target at -170 degrees, the difference of -340 becomes 20, and a mix
    // of 0.5 turns the bone by 10.
    rotationIK = wrapDegrees(rotationIK);
    snBone_updateWorldTransformWith(bone, bone->x, bone->y, bone->rotation + rotationIK * alpha, bone->scaleX,
                                    bone->scaleY, bone->shearX, bone->shearY);
}

void snIkConstraint_apply2(snBone* parent, snBone* child, float targetX, float targetY, int bendDir, float alpha)
{
    // With no mix the parent keeps its world transform and only the child's is recomputed.
    if (alpha == 0) {
        snBone_updateWorldTransform(child);
        return;
    }
    const float px = parent->x;
    const float py = parent->y;
    float psx = parent->scaleX;
    float psy = parent->scaleY;
    float csx = child->scaleX;
    int os1 = 0;
    int os2 = 0;
    int s2 = 1;
    // The solver works with positive scales. The signs are kept aside as half turns in os1 and
    // os2, and s2 ends as -1 when exactly one of the parent's axes is mirrored.
    if (psx < 0) {
        psx = -psx;
        os1 = 180;
        s2 = -1;
    }
    if (psy < 0) {
        psy = -psy;
        s2 = -s2;
    }
    const float cx = child->x;
    float cy = 0;
    if (csx < 0) {
        csx = -csx;
        os2 = 180;
    }
    // With unequal parent scales the child's y offset is taken as 0, both here and when the child
    // is posed at the end, because that solution assumes the child lies on the parent's x axis.
    const bool uniform = std::fabs(psx - psy) <= 0.0001f;
    float cwx = 0;
    float cwy = 0;
    if (uniform) {
        cy = child->y;
        cwx = parent->a * cx + parent->b * cy + parent->worldX;
        cwy = parent->c * cx + parent->d * cy + parent->worldY;
    } else {
        cwx = parent->a * cx + parent->worldX;
        cwy = parent->c * cx + parent->worldY;
    }
    const Frame pp = parentFrame(parent);
    const float id = 1 / (pp.a * pp.d - pp.b * pp.c);
    float x = targetX - pp.worldX;
    float y = targetY - pp.worldY;
    const float tx = (x * pp.d - y * pp.b) * id - px;
    const float ty = (y * pp.a - x * pp.c) * id - py;
    // The child's origin goes through the same inverse as the target, so l1, the distance between
    // the two joints, is in the same units as tx and ty.
    x = cwx - pp.worldX;
    y = cwy - pp.worldY;
    const float dx = (x * pp.d - y * pp.b) * id - px;
    const float dy = (y * pp.a - x * pp.c) * id - py;
    const float l1 = std::sqrt(dx * dx + dy * dy);
    float l2 = child->data->length * csx;
    float a1 = 0;
    float a2 = 0;
    if (uniform) {
        l2 *= psx;
        // Law of cosines for the angle at the child. With l1 = l2 = 1 and the target at (1, 1) the
        // cosine is 0, so the child bends 90 degrees and a1 comes out as 0. A target out of reach
        // gives a value above 1, and the clamp straightens the pair toward it; one too close gives
        // less than -1 and folds it.
        float cosine = (tx * tx + ty * ty - l1 * l1 - l2 * l2) / (2 * l1 * l2);
        if (cosine < -1) {
            cosine = -1;
        } else if (cosine > 1) {
            cosine = 1;
        }
        a2 = std::acos(cosine) * static_cast<float>(bendDir);
        const float a = l1 + l2 * cosine;
        const float b = l2 * std::sin(a2);
        a1 = std::atan2(ty * a - tx * b, tx * a + ty * b);
    } else {
        const float a = psx * l2;
        const float b = psy * l2;
        const float aa = a * a;
        const float bb = b * b;
        const float dd = tx * tx + ty * ty;
        const float ta = std::atan2(ty, tx);
        // Under unequal scales the child's tip moves on an ellipse with half axes a and b, centred
        // l1 along the x axis. The quadratic c2·r² + c1·r + c0 = 0 gives the x at which it meets
        // the circle through the target.
        const float c0 = bb * l1 * l1 + aa * dd - aa * bb;
        const float c1 = -2 * bb * l1;
        const float c2 = bb - aa;
        const float disc = c1 * c1 - 4 * c2 * c0;
        bool solved = false;
        if (disc >= 0) {
            float q = std::sqrt(disc);
            // Giving the root the sign of c1 makes the sum below add equal signs, so no precision
            // is lost to cancellation.
            if (c1 < 0) {
                q = -q;
            }
            q = -(c1 + q) / 2;
            const float r0 = q / c2;
            const float r1 = c0 / q;
            const float r = std::fabs(r0) < std::fabs(r1) ? r0 : r1;
            // A larger r would lie off the circle and make the square root below invalid.
            if (r * r <= dd) {
                const float yy = std::sqrt(dd - r * r) * static_cast<float>(bendDir);
                a1 = ta - std::atan2(yy, r);
                // Dividing by the scales turns the point on the ellipse back into the child's
                // unscaled angle.
                a2 = std::atan2(yy / psy, (r - l1) / psx);
                solved = true;
            }
        }
        // Ellipse and circle do not meet, so the nearest and farthest points of the ellipse are
        // sought instead, starting with its two ends on the x axis.
        if (!solved) {
            float minAngle = 0;
            float minDist = 3.4028235e38f;
            float minX = 0;
            float minY = 0;
            float maxAngle = 0;
            float maxDist = 0;
            float maxX = 0;
            float maxY = 0;
            float xx = l1 + a;
            float dist = xx * xx;
            if (dist > maxDist) {
                maxAngle = 0;
                maxDist = dist;
                maxX = xx;
            }
            xx = l1 - a;
            dist = xx * xx;
            if (dist < minDist) {
                minAngle = kPi;
                minDist = dist;
                minX = xx;
            }
            // The distance can also peak or dip off the axis, at this angle. When no such angle
            // exists, acos gives NaN, and both comparisons below are then false, which drops the
            // candidate.
            const float angle = std::acos(-a * l1 / (aa - bb));
            xx = a * std::cos(angle) + l1;
            const float yy = b * std::sin(angle);
            dist = xx * xx + yy * yy;
            if (dist < minDist) {
                minAngle = angle;
                minDist = dist;
                minX = xx;
                minY = yy;
            }
            if (dist > maxDist) {
                maxAngle = angle;
                maxDist = dist;
                maxX = xx;
                maxY = yy;
            }
            // Squared distances are compared: a target nearer the minimum folds the pair, any
            // other stretches it.
            if (dd <= (minDist + maxDist) / 2) {
                a1 = ta - std::atan2(minY * static_cast<float>(bendDir), minX);
                a2 = minAngle * static_cast<float>(bendDir);
            } else {
                a1 = ta - std::atan2(maxY * static_cast<float>(bendDir), maxX);
                a2 = maxAngle * static_cast<float>(bendDir);
            }
        }
    }
    // The solver measured the parent's angle along the line to the child's origin. The offset's
    // own angle is therefore taken off the parent and given back to the child.
    const float os = std::atan2(cy, cx) * static_cast<float>(s2);
    a1 = wrapDegrees((a1 - os) * kRadDeg + static_cast<float>(os1) - parent->rotation);
    // The parent is posed first, because the child's local values are in the parent's world frame.
    snBone_updateWorldTransformWith(parent, px, py, parent->rotation + a1 * alpha, parent->scaleX, parent->scaleY, 0,
                                    0);
    a2 = wrapDegrees(((a2 + os) * kRadDeg - child->shearX) * static_cast<float>(s2) + static_cast<float>(os2) -
                     child->rotation);
    snBone_updateWorldTransformWith(child, cx, cy, child->rotation + a2 * alpha, child->scaleX, child->scaleY,
                                    child->shearX, child->shearY);
}

} // namespace sinew
