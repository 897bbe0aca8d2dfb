#include "EventData.h"

#include "Extension.h"

namespace sinew {

snEventData* snEventData_create(const char* name)
{
    snEventData* self = SN_NEW(snEventData);
    self->name = snString_copy(name);
    return self;
}

void snEventData_dispose(snEventData* self)
{
    SN_FREE(self->stringValue);
    SN_FREE(self->name);
    SN_FREE(self);
}

} // namespace sinew
