/*
 * Allocates a path constraint's definition and frees it with its bones array, but not the bone
 * records listed there.
 */
#include "PathConstraintData.h"

#include "Extension.h"

namespace sinew {

snPathConstraintData* snPathConstraintData_create(const char* name)
{
    return snNamedRecord_create<snPathConstraintData>(name);
}

void snPathConstraintData_dispose(snPathConstraintData* self)
{
    SN_FREE(self->name);
    SN_FREE(self->bones);
    SN_FREE(self);
}

} // namespace sinew
