/*
 * Creates and frees mesh attachments and turns their region coordinates into page coordinates. A
 * mesh either owns its geometry or borrows a parent's, and the parentMesh pointer decides what
 * disposal frees. updateUVs sizes its output from worldVerticesLength, so the geometry or the
 * parent must be in place before it runs.
 */
#include "MeshAttachment.h"

#include "Extension.h"

namespace sinew {

namespace {

void disposeMesh(snAttachment* attachment)
{
    snMeshAttachment* self = reinterpret_cast<snMeshAttachment*>(attachment);
    SN_FREE(self->path);
    SN_FREE(self->uvs);
    if (self->parentMesh) {
        // The geometry belongs to the parent.
        _spAttachment_deinit(attachment);
    } else {
        _spVertexAttachment_deinit(&self->super);
        SN_FREE(self->regionUVs);
        SN_FREE(self->triangles);
        SN_FREE(self->edges);
    }
    SN_FREE(self);
}

} // namespace

snMeshAttachment* snMeshAttachment_create(const char* name)
{
    snMeshAttachment* self = SN_NEW(snMeshAttachment);
    self->r = self->g = self->b = self->a = 1;
    _spAttachment_init(&self->super.super, name, SN_ATTACHMENT_MESH, disposeMesh);
    return self;
}

// Scales each s, t pair into the region's rectangle on the page. With U from 0.5 to 0.75 and V
// from 0 to 0.5, the pair 0.25, 0.5 gives 0.5625, 0.25 upright and 0.625, 0.375 rotated, where the
// axes swap and s runs backward.
void snMeshAttachment_updateUVs(snMeshAttachment* self)
{
    const float width = self->regionU2 - self->regionU;
    const float height = self->regionV2 - self->regionV;
    const int length = self->super.worldVerticesLength;
    SN_FREE(self->uvs);
    self->uvs = SN_MALLOC(float, length);
    if (!self->uvs || !self->regionUVs) {
        return;
    }
    for (int i = 0; i + 1 < length; i += 2) {
        const float s = self->regionUVs[i];
        const float t = self->regionUVs[i + 1];
        if (self->regionRotate) {
            self->uvs[i] = self->regionU + t * width;
            self->uvs[i + 1] = self->regionV + height - s * height;
        } else {
            self->uvs[i] = self->regionU + s * width;
            self->uvs[i + 1] = self->regionV + t * height;
        }
    }
}

// Takes the parent's pointers and counts as they are now, overwriting what this mesh held. Later
// changes to the parent's pointers do not follow, and the parent must outlive the use of this
// mesh.
void snMeshAttachment_setParentMesh(snMeshAttachment* self, snMeshAttachment* parentMesh)
{
    self->parentMesh = parentMesh;
    if (!parentMesh) {
        return;
    }
    self->super.bones = parentMesh->super.bones;
    self->super.bonesCount = parentMesh->super.bonesCount;
    self->super.vertices = parentMesh->super.vertices;
    self->super.verticesCount = parentMesh->super.verticesCount;
    self->super.worldVerticesLength = parentMesh->super.worldVerticesLength;
    self->regionUVs = parentMesh->regionUVs;
    self->triangles = parentMesh->triangles;
    self->trianglesCount = parentMesh->trianglesCount;
    self->hullLength = parentMesh->hullLength;
    self->edges = parentMesh->edges;
    self->edgesCount = parentMesh->edgesCount;
    self->width = parentMesh->width;
    self->height = parentMesh->height;
}

void snMeshAttachment_computeWorldVertices(snMeshAttachment* self, snSlot* slot, float* worldVertices)
{
    snVertexAttachment_computeWorldVertices(&self->super, slot, worldVertices);
}

} // namespace sinew
