#include "TransformConstraintData.h"

#include "Extension.h"

namespace sinew {

snTransformConstraintData* snTransformConstraintData_create(const char* name)
{
    snTransformConstraintData* self = SN_NEW(snTransformConstraintData);
    self->name = snString_copy(name);
    return self;
}

void snTransformConstraintData_dispose(snTransformConstraintData* self)
{
    SN_FREE(self->name);
    SN_FREE(self->bones);
    SN_FREE(self);
}

} // namespace sinew
