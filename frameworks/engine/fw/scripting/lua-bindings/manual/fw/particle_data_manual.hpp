// The test that keeps the generated bindings of auto/data/particle_data.txt
// from handing the particle arrays slots they do not have.
#pragma once

namespace fw {
struct ParticleData;
} // namespace fw

namespace fw::luamanual {

// Both indices are slots of arrays that are allocated.
bool particleSlotsValid(const ParticleData* data, int destination, int source);

} // namespace fw::luamanual
