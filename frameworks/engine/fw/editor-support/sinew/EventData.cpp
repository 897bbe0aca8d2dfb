/*
 * Creates named event definitions and frees them together with the two strings they own.
 */
#include "EventData.h"

#include "Extension.h"

namespace sinew {

snEventData* snEventData_create(const char* name)
{
    return snNamedRecord_create<snEventData>(name);
}

void snEventData_dispose(snEventData* self)
{
    SN_FREE(self->stringValue);
    SN_FREE(self->name);
    SN_FREE(self);
}

} // namespace sinew
