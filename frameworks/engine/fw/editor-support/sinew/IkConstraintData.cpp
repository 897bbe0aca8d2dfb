/*
 * Creates IK definitions with a bend direction of 1 and full mix; disposal frees the bone array
 * but not the bones.
 */
#include "IkConstraintData.h"

#include "Extension.h"

namespace sinew {

snIkConstraintData* snIkConstraintData_create(const char* name)
{
    snIkConstraintData* self = snNamedRecord_create<snIkConstraintData>(name);
    self->bendDirection = 1;
    self->mix = 1;
    return self;
}

void snIkConstraintData_dispose(snIkConstraintData* self)
{
    SN_FREE(self->name);
    SN_FREE(self->bones);
    SN_FREE(self);
}

} // namespace sinew
