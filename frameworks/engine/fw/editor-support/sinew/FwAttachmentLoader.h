// The attachment loader the drawing nodes read skeletons with: the atlas
// loader makes the attachments, this one gives each region and mesh the
// vertices it draws with (its renderer object) and frees them again.
#pragma once

#include "AtlasAttachmentLoader.h"

namespace sinew {

struct FwAttachmentLoader {
    snAttachmentLoader super;
    snAtlasAttachmentLoader* atlasAttachmentLoader; // owned
};

FwAttachmentLoader* FwAttachmentLoader_create(snAtlas* atlas);
// Whether the attachment's renderer object is vertices this loader made.
bool FwAttachmentLoader_madeVertices(const snAttachment* attachment);

} // namespace sinew
