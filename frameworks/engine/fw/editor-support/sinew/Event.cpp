/*
 * Allocates and frees event keys; a key frees its own string but leaves its event data alone.
 */
#include "Event.h"

#include "Extension.h"

namespace sinew {

snEvent* snEvent_create(float time, snEventData* data)
{
    snEvent* self = SN_NEW(snEvent);
    self->data = data;
    self->time = time;
    return self;
}

void snEvent_dispose(snEvent* self)
{
    SN_FREE(self->stringValue);
    SN_FREE(self);
}

} // namespace sinew
