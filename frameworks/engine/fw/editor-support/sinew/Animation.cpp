#include "Animation.h"

#include "Extension.h"

namespace sinew {

void snTimeline_dispose(snTimeline* self)
{
    self->vtable->dispose(self);
}

snAnimation* snAnimation_create(const char* name, int timelinesCount)
{
    snAnimation* self = SN_NEW(snAnimation);
    self->name = snString_copy(name);
    self->timelinesCount = timelinesCount > 0 ? timelinesCount : 0;
    self->timelines = SN_CALLOC(snTimeline*, self->timelinesCount);
    return self;
}

void snAnimation_dispose(snAnimation* self)
{
    for (int i = 0; i < self->timelinesCount; ++i) {
        // A reader that failed part-way leaves later entries unset.
        if (self->timelines[i]) {
            snTimeline_dispose(self->timelines[i]);
        }
    }
    SN_FREE(self->timelines);
    SN_FREE(self->name);
    SN_FREE(self);
}

} // namespace sinew
