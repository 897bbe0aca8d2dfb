// The world polygons of a skeleton's bounding-box attachments and the box
// around them, for hit tests.
#pragma once

#include "BoundingBoxAttachment.h"

namespace sinew {

struct snSkeleton;

struct snPolygon {
    float* vertices; // x, y pairs
    int count;       // floats in use
    int capacity;    // floats allocated
};

snPolygon* snPolygon_create(int capacity);
void snPolygon_dispose(snPolygon* self);

struct snSkeletonBounds {
    int count; // polygons in use
    snBoundingBoxAttachment** boundingBoxes;
    snPolygon** polygons;
    float minX, minY, maxX, maxY;
    int capacity; // the length of both arrays
};

snSkeletonBounds* snSkeletonBounds_create();
void snSkeletonBounds_dispose(snSkeletonBounds* self);
// Recomputes the polygons of every slot showing a bounding box, and the box
// around them when updateAabb is set.
void snSkeletonBounds_update(snSkeletonBounds* self, const snSkeleton* skeleton, int updateAabb);
// Whether the point lies in the box (edges included).
int snSkeletonBounds_aabbContainsPoint(const snSkeletonBounds* self, float x, float y);

} // namespace sinew
