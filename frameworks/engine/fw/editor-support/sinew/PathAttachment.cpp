/*
 * Builds and frees path attachments and hands vertex requests on to the code shared by vertex
 * attachments.
 */
#include "PathAttachment.h"

#include "Extension.h"

namespace sinew {

namespace {

void disposePath(snAttachment* attachment)
{
    snPathAttachment* self = reinterpret_cast<snPathAttachment*>(attachment);
    _spVertexAttachment_deinit(&self->super);
    SN_FREE(self->lengths);
    SN_FREE(self);
}

} // namespace

snPathAttachment* snPathAttachment_create(const char* name)
{
    snPathAttachment* self = SN_NEW(snPathAttachment);
    _spAttachment_init(&self->super.super, name, SN_ATTACHMENT_PATH, disposePath);
    return self;
}

// start and count are in floats, two per point, so a count of 4 writes two points, beginning at
// worldVertices[offset].
void snPathAttachment_computeWorldVertices1(snPathAttachment* self, snSlot* slot, int start, int count,
                                            float* worldVertices, int offset)
{
    snVertexAttachment_computeWorldVertices1(&self->super, start, count, slot, worldVertices, offset);
}

} // namespace sinew
