/*
 * Creates and frees constraint definitions; disposing frees the array of bone pointers, but
 * neither the bones nor the target.
 */
#include "TransformConstraintData.h"

#include "Extension.h"

namespace sinew {

snTransformConstraintData* snTransformConstraintData_create(const char* name)
{
    return snNamedRecord_create<snTransformConstraintData>(name);
}

void snTransformConstraintData_dispose(snTransformConstraintData* self)
{
    SN_FREE(self->name);
    SN_FREE(self->bones);
    SN_FREE(self);
}

} // namespace sinew
