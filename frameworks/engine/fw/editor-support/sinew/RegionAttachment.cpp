/*
 * Builds a quad for a texture region and places it in the world with its bone. updateOffset bakes
 * the size, scale, rotation and position into four corners in the bone's space, and
 * computeWorldVertices only transforms those corners. After a change to any of these inputs
 * updateOffset must run again, or the old quad is drawn.
 */
#include "RegionAttachment.h"

#include <cmath>

#include "Bone.h"
#include "Extension.h"
#include "Skeleton.h"

namespace sinew {

namespace {

void disposeRegion(snAttachment* attachment)
{
    snRegionAttachment* self = reinterpret_cast<snRegionAttachment*>(attachment);
    _spAttachment_deinit(attachment);
    SN_FREE(self->path);
    SN_FREE(self);
}

} // namespace

snRegionAttachment* snRegionAttachment_create(const char* name)
{
    snRegionAttachment* self = SN_NEW(snRegionAttachment);
    self->scaleX = 1;
    self->scaleY = 1;
    self->r = self->g = self->b = self->a = 1;
    _spAttachment_init(&self->super, name, SN_ATTACHMENT_REGION, disposeRegion);
    return self;
}

// Corners go bottom left, top left, top right, bottom right, matching the order of offset. A
// rotated region starts the same walk one corner earlier.
void snRegionAttachment_setUVs(snRegionAttachment* self, float u, float v, float u2, float v2, int rotate)
{
    const float rotated[8] = {u2, v2, u, v2, u, v, u2, v};
    const float upright[8] = {u, v2, u, v, u2, v, u2, v2};
    const float* source = rotate ? rotated : upright;
    for (int i = 0; i < 8; ++i) {
        self->uvs[i] = source[i];
    }
}

// Stripped borders shrink the quad within its full size. With width 200, original width 100, scale
// 1, region offset 10 and region width 60, x runs from -80 to 40. The original sizes must not be
// 0, as they are divisors.
void snRegionAttachment_updateOffset(snRegionAttachment* self)
{
    const float regionScaleX = self->width / static_cast<float>(self->regionOriginalWidth) * self->scaleX;
    const float regionScaleY = self->height / static_cast<float>(self->regionOriginalHeight) * self->scaleY;
    const float localX = -self->width / 2 * self->scaleX + static_cast<float>(self->regionOffsetX) * regionScaleX;
    const float localY = -self->height / 2 * self->scaleY + static_cast<float>(self->regionOffsetY) * regionScaleY;
    const float localX2 = localX + static_cast<float>(self->regionWidth) * regionScaleX;
    const float localY2 = localY + static_cast<float>(self->regionHeight) * regionScaleY;
    const float radians = self->rotation * 0.017453292f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float corners[8] = {localX, localY, localX, localY2, localX2, localY2, localX2, localY};
    for (int i = 0; i < 8; i += 2) {
        const float px = corners[i];
        const float py = corners[i + 1];
        self->offset[i] = px * c - py * s + self->x;
        self->offset[i + 1] = px * s + py * c + self->y;
    }
}

void snRegionAttachment_computeWorldVertices(snRegionAttachment* self, snBone* bone, float* vertices)
{
    const float x = bone->skeleton->x + bone->worldX;
    const float y = bone->skeleton->y + bone->worldY;
    for (int i = 0; i < 8; i += 2) {
        const float ox = self->offset[i];
        const float oy = self->offset[i + 1];
        vertices[i] = ox * bone->a + oy * bone->b + x;
        vertices[i + 1] = ox * bone->c + oy * bone->d + y;
    }
}

} // namespace sinew
