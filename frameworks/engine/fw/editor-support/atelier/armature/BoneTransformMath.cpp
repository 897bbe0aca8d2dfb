#include "editor-support/atelier/armature/BoneTransformMath.h"

#include <cmath>

#include "editor-support/atelier/armature/ArmatureDatas.h"

namespace atelier {

void BoneTransformMath::recordToMatrix(const BaseData& record, fw::Mat4* out)
{
    *out = fw::Mat4::IDENTITY;
    const double sx = record.scaleX;
    const double sy = record.scaleY;
    out->m[0] = static_cast<float>(sx * std::cos(static_cast<double>(record.skewY)));
    out->m[1] = static_cast<float>(sx * std::sin(static_cast<double>(record.skewY)));
    out->m[4] = static_cast<float>(sy * std::sin(static_cast<double>(record.skewX)));
    out->m[5] = static_cast<float>(sy * std::cos(static_cast<double>(record.skewX)));
    out->m[12] = record.x;
    out->m[13] = record.y;
}

void BoneTransformMath::addTransform(BaseData* target, const BaseData& source)
{
    target->x += source.x;
    target->y += source.y;
    target->skewX += source.skewX;
    target->skewY += source.skewY;
    target->scaleX += source.scaleX;
    target->scaleY += source.scaleY;
}

void BoneTransformMath::subtractTransform(BaseData* target, const BaseData& source)
{
    target->x -= source.x;
    target->y -= source.y;
    target->skewX -= source.skewX;
    target->skewY -= source.skewY;
    target->scaleX -= source.scaleX;
    target->scaleY -= source.scaleY;
}

} // namespace atelier
