/*
 * Makes attachments for the skeleton readers: bounding boxes and paths from their name alone,
 * region and mesh attachments also from the atlas region found by path. The create function goes
 * into the loader's table and is reached through snAttachmentLoader_createAttachment, which clears
 * the earlier error first. Region and mesh attachments keep a pointer to the atlas region, so the
 * atlas must stay alive while they use it.
 */
#include "AtlasAttachmentLoader.h"

#include "BoundingBoxAttachment.h"
#include "Extension.h"
#include "MeshAttachment.h"
#include "PathAttachment.h"
#include "RegionAttachment.h"

namespace sinew {

namespace {

// The atlas region an attachment draws, and its place and size on the page;
// region and mesh attachments keep them alike.
template <class Attachment>
void takeRegion(Attachment* attachment, snAtlasRegion* region)
{
    attachment->rendererObject = region;
    attachment->regionOffsetX = region->offsetX;
    attachment->regionOffsetY = region->offsetY;
    attachment->regionWidth = region->width;
    attachment->regionHeight = region->height;
    attachment->regionOriginalWidth = region->originalWidth;
    attachment->regionOriginalHeight = region->originalHeight;
}

snAttachment* createAttachment(snAttachmentLoader* loader, snSkin*, int type, const char* name, const char* path)
{
    const snAtlasAttachmentLoader* self = reinterpret_cast<snAtlasAttachmentLoader*>(loader);
    switch (type) {
    case SN_ATTACHMENT_REGION:
    case SN_ATTACHMENT_MESH:
    case SN_ATTACHMENT_LINKED_MESH:
        break;
    case SN_ATTACHMENT_BOUNDING_BOX:
        return &snBoundingBoxAttachment_create(name)->super.super;
    case SN_ATTACHMENT_PATH:
        return &snPathAttachment_create(name)->super.super;
    default:
        _spAttachmentLoader_setUnknownTypeError(loader, type);
        return nullptr;
    }
    // Region and mesh attachments draw a region of the atlas.
    snAtlasRegion* region = snAtlas_findRegion(self->atlas, path);
    // The lookup goes by path, while the name only labels the attachment; a failed one leaves both
    // error texts set beside the null result.
    if (!region) {
        _spAttachmentLoader_setError(loader, "Region not found: ", path);
        return nullptr;
    }
    // A region attachment gets its corner UVs at once. A mesh has only its name so far, so the
    // rectangle and the rotate flag are stored on it instead.
    if (type == SN_ATTACHMENT_REGION) {
        snRegionAttachment* attachment = snRegionAttachment_create(name);
        takeRegion(attachment, region);
        snRegionAttachment_setUVs(attachment, region->u, region->v, region->u2, region->v2, region->rotate);
        return &attachment->super;
    }
    snMeshAttachment* attachment = snMeshAttachment_create(name);
    takeRegion(attachment, region);
    attachment->regionU = region->u;
    attachment->regionV = region->v;
    attachment->regionU2 = region->u2;
    attachment->regionV2 = region->v2;
    attachment->regionRotate = region->rotate;
    return &attachment->super.super;
}

// Leaves the record itself alone, because snAttachmentLoader_dispose frees it right after this
// returns.
void dispose(snAttachmentLoader* loader)
{
    _spAttachmentLoader_deinit(loader);
}

} // namespace

snAtlasAttachmentLoader* snAtlasAttachmentLoader_create(snAtlas* atlas)
{
    snAtlasAttachmentLoader* self = SN_NEW(snAtlasAttachmentLoader);
    // The two null hooks are for configuring and disposing of attachments; the base wrappers skip
    // a null hook.
    _spAttachmentLoader_init(&self->super, dispose, createAttachment, nullptr, nullptr);
    self->atlas = atlas;
    return self;
}

} // namespace sinew
