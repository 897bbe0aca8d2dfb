// The hand-written forms of the particle classes of
// auto/data/particle_system.txt (the two-factor blend function of the emitter
// and of the batch node) and the test that keeps the generated bindings from
// handing an emitter a batch node it cannot use.
#pragma once

namespace fw {
class ParticleBatchNode;
class ParticleSystem;
} // namespace fw

namespace fw::luamanual {

// Null always may (the emitter leaves batch mode); a batch node must hold the
// emitter as its child.
bool mayJoinParticleBatch(const ParticleSystem* system, const ParticleBatchNode* batchNode);

} // namespace fw::luamanual
