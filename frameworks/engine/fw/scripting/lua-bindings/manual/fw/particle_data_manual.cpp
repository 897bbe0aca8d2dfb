/*
 * Checks a pair of particle slots against null data, unallocated arrays and the slot count.
 */
#include "scripting/lua-bindings/manual/fw/particle_data_manual.hpp"

#include "2d/particles/ParticleData.h"

namespace fw::luamanual {

bool particleSlotsValid(const ParticleData* data, int destination, int source)
{
    // With maxCount 100, slots 0 to 99 pass; the sign tests precede casts that would turn -1 into
    // 4294967295.
    return data != nullptr && data->posx != nullptr && destination >= 0 && source >= 0 &&
           static_cast<unsigned int>(destination) < data->maxCount &&
           static_cast<unsigned int>(source) < data->maxCount;
}

} // namespace fw::luamanual
