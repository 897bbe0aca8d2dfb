/*
 * Builds a polygon attachment on top of the vertex attachment, which does the world vertex
 * computation, and registers a disposer with the base attachment.
 */
#include "BoundingBoxAttachment.h"

#include "Extension.h"

namespace sinew {

namespace {

void disposeBoundingBox(snAttachment* attachment)
{
    // `super` comes first, so the cast is valid; deinit needs the struct before it is freed.
    _spVertexAttachment_deinit(reinterpret_cast<snVertexAttachment*>(attachment));
    SN_FREE(attachment);
}

} // namespace

snBoundingBoxAttachment* snBoundingBoxAttachment_create(const char* name)
{
    snBoundingBoxAttachment* self = SN_NEW(snBoundingBoxAttachment);
    _spAttachment_init(&self->super.super, name, SN_ATTACHMENT_BOUNDING_BOX, disposeBoundingBox);
    return self;
}

void snBoundingBoxAttachment_computeWorldVertices(snBoundingBoxAttachment* self, snSlot* slot, float* worldVertices)
{
    snVertexAttachment_computeWorldVertices(&self->super, slot, worldVertices);
}

} // namespace sinew
