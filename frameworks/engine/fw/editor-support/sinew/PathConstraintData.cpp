#include "PathConstraintData.h"

#include "Extension.h"

namespace sinew {

snPathConstraintData* snPathConstraintData_create(const char* name)
{
    snPathConstraintData* self = SN_NEW(snPathConstraintData);
    self->name = snString_copy(name);
    return self;
}

void snPathConstraintData_dispose(snPathConstraintData* self)
{
    SN_FREE(self->name);
    SN_FREE(self->bones);
    SN_FREE(self);
}

} // namespace sinew
