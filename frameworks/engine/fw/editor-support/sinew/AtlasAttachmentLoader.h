// The attachment loader the skeleton readers use over an atlas: region and
// mesh attachments take their texture rectangle from the named region.
#pragma once

#include "Atlas.h"
#include "AttachmentLoader.h"

namespace sinew {

struct snAtlasAttachmentLoader {
    snAttachmentLoader super;
    snAtlas* atlas; // not owned
};

snAtlasAttachmentLoader* snAtlasAttachmentLoader_create(snAtlas* atlas);

} // namespace sinew
