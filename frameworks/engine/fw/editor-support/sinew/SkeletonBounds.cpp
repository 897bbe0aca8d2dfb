/*
 * Turns the bounding boxes a skeleton is showing into world-space polygons and tests points
 * against the box around them. An update walks the slots in order and packs its results at the
 * front of two parallel arrays, so entry i of each describes the same attachment. Entries past
 * count are buffers left from earlier updates, so readers must stop at count. The point test uses
 * only what the last update stored, so an update with updateAabb set has to come first, and again
 * after the pose changes.
 */
#include "SkeletonBounds.h"

#include "Extension.h"
#include "Skeleton.h"

namespace sinew {

snPolygon* snPolygon_create(int capacity)
{
    snPolygon* self = SN_NEW(snPolygon);
    self->capacity = capacity;
    // Allocates at least one float, so a capacity of 0 still asks for a real buffer.
    self->vertices = SN_CALLOC(float, capacity > 0 ? capacity : 1);
    return self;
}

void snPolygon_dispose(snPolygon* self)
{
    SN_FREE(self->vertices);
    SN_FREE(self);
}

snSkeletonBounds* snSkeletonBounds_create()
{
    return SN_NEW(snSkeletonBounds);
}

void snSkeletonBounds_dispose(snSkeletonBounds* self)
{
    // Runs to capacity, not count, because polygons from earlier, fuller updates are kept past
    // count. The bounding boxes themselves are borrowed and not freed.
    for (int i = 0; i < self->capacity; ++i) {
        if (self->polygons[i]) {
            snPolygon_dispose(self->polygons[i]);
        }
    }
    SN_FREE(self->polygons);
    SN_FREE(self->boundingBoxes);
    SN_FREE(self);
}

void snSkeletonBounds_update(snSkeletonBounds* self, const snSkeleton* skeleton, int updateAabb)
{
    if (self->capacity < skeleton->slotsCount) {
        snBoundingBoxAttachment** boxes = SN_CALLOC(snBoundingBoxAttachment*, skeleton->slotsCount);
        snPolygon** polygons = SN_CALLOC(snPolygon*, skeleton->slotsCount);
        if (!boxes || !polygons) {
            SN_FREE(boxes);
            SN_FREE(polygons);
            return;
        }
        // Old polygons move to the new array so their vertex buffers can be reused.
        for (int i = 0; i < self->capacity; ++i) {
            polygons[i] = self->polygons[i];
        }
        SN_FREE(self->boundingBoxes);
        SN_FREE(self->polygons);
        self->boundingBoxes = boxes;
        self->polygons = polygons;
        self->capacity = skeleton->slotsCount;
    }

    // The box starts inverted, so the first vertex replaces these values; with no bounding box
    // shown it stays inverted and contains no point.
    self->minX = 2147483648.0f;
    self->minY = 2147483648.0f;
    self->maxX = -2147483648.0f;
    self->maxY = -2147483648.0f;
    self->count = 0;
    for (int i = 0; i < skeleton->slotsCount; ++i) {
        snSlot* slot = skeleton->slots[i];
        snAttachment* attachment = slot->attachment;
        if (!attachment || attachment->type != SN_ATTACHMENT_BOUNDING_BOX) {
            continue;
        }
        snBoundingBoxAttachment* box = reinterpret_cast<snBoundingBoxAttachment*>(attachment);
        const int length = box->super.worldVerticesLength;
        snPolygon* polygon = self->polygons[self->count];
        // A polygon is replaced only when too small: one with room for 8 floats serves a later box
        // of 6, with its count set to 6.
        if (!polygon || polygon->capacity < length) {
            if (polygon) {
                snPolygon_dispose(polygon);
            }
            polygon = snPolygon_create(length);
            self->polygons[self->count] = polygon;
        }
        self->boundingBoxes[self->count] = box;
        polygon->count = length;
        snBoundingBoxAttachment_computeWorldVertices(box, slot, polygon->vertices);
        if (updateAabb) {
            for (int v = 0; v + 1 < length; v += 2) {
                const float x = polygon->vertices[v];
                const float y = polygon->vertices[v + 1];
                if (x < self->minX) {
                    self->minX = x;
                }
                if (y < self->minY) {
                    self->minY = y;
                }
                if (x > self->maxX) {
                    self->maxX = x;
                }
                if (y > self->maxY) {
                    self->maxY = y;
                }
            }
        }
        ++self->count;
    }
}

int snSkeletonBounds_aabbContainsPoint(const snSkeletonBounds* self, float x, float y)
{
    return x >= self->minX && x <= self->maxX && y >= self->minY && y <= self->maxY;
}

} // namespace sinew
