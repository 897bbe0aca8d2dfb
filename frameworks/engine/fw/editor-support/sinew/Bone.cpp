/*
 * Computes a bone's world transform from its local one: a 2x2 matrix a, b, c, d and a world
 * position. A parent must be updated before its children, which read its matrix, position and
 * signs. Bones that inherit only rotation or only scale rebuild that part by walking up their
 * ancestors. The remaining functions map local points to the world and turn a finished matrix in
 * place.
 */
#include "Bone.h"

#include <cmath>

#include "Extension.h"
#include "Skeleton.h"

namespace sinew {

namespace {

constexpr float kDegRad = 0.017453292f;

} // namespace

snBone* snBone_create(snBoneData* data, snSkeleton* skeleton, snBone* parent)
{
    snBone* self = SN_NEW(snBone);
    self->data = data;
    self->skeleton = skeleton;
    self->parent = parent;
    snBone_setToSetupPose(self);
    return self;
}

void snBone_dispose(snBone* self)
{
    // Only the array of pointers is freed; the child bones are disposed of on their own.
    SN_FREE(self->children);
    SN_FREE(self);
}

void snBone_setToSetupPose(snBone* self)
{
    const snBoneData* data = self->data;
    self->x = data->x;
    self->y = data->y;
    self->rotation = data->rotation;
    self->scaleX = data->scaleX;
    self->scaleY = data->scaleY;
    self->shearX = data->shearX;
    self->shearY = data->shearY;
}

void snBone_updateWorldTransform(snBone* self)
{
    snBone_updateWorldTransformWith(self, self->x, self->y, self->rotation, self->scaleX, self->scaleY, self->shearX,
                                    self->shearY);
}

void snBone_updateWorldTransformWith(snBone* self, float x, float y, float rotation, float scaleX, float scaleY,
                                     float shearX, float shearY)
{
    // The two axes get separate angles, so shear can bend them away from a right angle. With no
    // rotation or shear and scale 1, the x axis is (1, 0) and the y axis, at 90 degrees, is (0,
    // 1).
    const float rotationX = (rotation + shearX) * kDegRad;
    const float rotationY = (rotation + 90 + shearY) * kDegRad;
    float la = std::cos(rotationX) * scaleX;
    float lc = std::sin(rotationX) * scaleX;
    float lb = std::cos(rotationY) * scaleY;
    float ld = std::sin(rotationY) * scaleY;
    const snBone* parent = self->parent;
    const snSkeleton* skeleton = self->skeleton;
    // Kept because descendants that do not take the full parent matrix read it in the ancestor
    // walks below.
    self->appliedRotation = rotation;

    // A root has no parent matrix, so the skeleton's flips enter here, on its position and its
    // axes alike.
    if (!parent) {
        if (skeleton->flipX) {
            x = -x;
            la = -la;
            lb = -lb;
        }
        if (skeleton->flipY) {
            y = -y;
            lc = -lc;
            ld = -ld;
        }
        self->a = la;
        self->b = lb;
        self->c = lc;
        self->d = ld;
        self->worldX = x;
        self->worldY = y;
        self->worldSignX = scaleX > 0 ? 1.0f : -1.0f;
        self->worldSignY = scaleY > 0 ? 1.0f : -1.0f;
        return;
    }

    float pa = parent->a;
    float pb = parent->b;
    float pc = parent->c;
    float pd = parent->d;
    // The position follows the parent's full matrix whatever the inherit flags say; they affect
    // only the axes.
    self->worldX = pa * x + pb * y + parent->worldX;
    self->worldY = pc * x + pd * y + parent->worldY;
    self->worldSignX = parent->worldSignX * (scaleX > 0 ? 1.0f : -1.0f);
    self->worldSignY = parent->worldSignY * (scaleY > 0 ? 1.0f : -1.0f);

    // The parent's matrix already carries the flips, so this case returns before they are applied
    // at the end.
    if (self->data->inheritRotation && self->data->inheritScale) {
        self->a = pa * la + pb * lc;
        self->b = pa * lb + pb * ld;
        self->c = pc * la + pd * lc;
        self->d = pc * lb + pd * ld;
        return;
    }

    // Rotation without scale: the ancestors' applied rotations are summed as pure turns, so a
    // parent at 30 degrees under a grandparent at 20 gives 50.
    if (self->data->inheritRotation) {
        pa = 1;
        pb = 0;
        pc = 0;
        pd = 1;
        for (const snBone* p = parent; p; p = p->parent) {
            const float cosine = std::cos(p->appliedRotation * kDegRad);
            const float sine = std::sin(p->appliedRotation * kDegRad);
            const float temp = pa * cosine + pb * sine;
            pb = pb * cosine - pa * sine;
            pa = temp;
            const float temp2 = pc * cosine + pd * sine;
            pd = pd * cosine - pc * sine;
            pc = temp2;
            // Checked after this ancestor's turn is included: it takes no rotation from above, so
            // neither does the chain through it.
            if (!p->data->inheritRotation) {
                break;
            }
        }
    } else if (self->data->inheritScale) {
        // Scale without rotation: each ancestor's turn and scale are multiplied in, then the turn
        // is taken out again. A parent turned 90 degrees with scaleX 2 and scaleY 1 gives 1, 0, 0,
        // 2: a stretch along the vertical with no turn left.
        pa = 1;
        pb = 0;
        pc = 0;
        pd = 1;
        for (const snBone* p = parent; p; p = p->parent) {
            const float radians = p->appliedRotation * kDegRad;
            const float psx = p->scaleX;
            const float psy = p->scaleY;
            const float cosine = std::cos(radians);
            float sine = std::sin(radians);
            const float za = cosine * psx;
            const float zb = sine * psy;
            const float zc = sine * psx;
            const float zd = cosine * psy;
            float temp = pa * za + pb * zc;
            pb = pb * zd - pa * zb;
            pa = temp;
            temp = pc * za + pd * zc;
            pd = pd * zd - pc * zb;
            pc = temp;
            // Negating the sine makes the next product a turn the opposite way, which cancels the
            // ancestor's rotation.
            if (psx >= 0) {
                sine = -sine;
            }
            temp = pa * cosine + pb * sine;
            pb = pb * cosine - pa * sine;
            pa = temp;
            temp = pc * cosine + pd * sine;
            pd = pd * cosine - pc * sine;
            pc = temp;
            if (!p->data->inheritScale) {
                break;
            }
        }
    } else {
        pa = 1;
        pb = 0;
        pc = 0;
        pd = 1;
    }
    self->a = pa * la + pb * lc;
    self->b = pa * lb + pb * ld;
    self->c = pc * la + pd * lc;
    self->d = pc * lb + pd * ld;
    // The walks started from the identity and so lost the root's mirroring; it is put back here.
    if (skeleton->flipX) {
        self->a = -self->a;
        self->b = -self->b;
    }
    if (skeleton->flipY) {
        self->c = -self->c;
        self->d = -self->d;
    }
}

void snBone_localToWorld(const snBone* self, float localX, float localY, float* worldX, float* worldY)
{
    *worldX = localX * self->a + localY * self->b + self->worldX;
    *worldY = localX * self->c + localY * self->d + self->worldY;
}

// Makes a single correction, so the input must lie within three half turns of zero. 3.5 becomes
// about -2.78, the shorter way round.
float snBone_wrapRadians(float radians)
{
    constexpr float kHalfTurn = 3.1415927f;
    constexpr float kTurn = 6.2831855f;
    if (radians > kHalfTurn) {
        radians -= kTurn;
    } else if (radians < -kHalfTurn) {
        radians += kTurn;
    }
    return radians;
}

void snBone_rotateWorld(snBone* self, float radians, float mix)
{
    // Wrapped before mixing, so a partial mix moves along the shorter way: 3.5 at mix 0.5 turns by
    // about -1.39, not 1.75.
    const float r = snBone_wrapRadians(radians) * mix;
    const float cosine = std::cos(r);
    const float sine = std::sin(r);
    // The old values are copied first, because c and d are computed from the a and b that have
    // just been overwritten.
    const float a = self->a;
    const float b = self->b;
    const float c = self->c;
    const float d = self->d;
    self->a = cosine * a - sine * c;
    self->b = cosine * b - sine * d;
    self->c = sine * a + cosine * c;
    self->d = sine * b + cosine * d;
}

} // namespace sinew
