// The hand-written forms of the particle classes (the two-factor blend
// function of the emitter and of the batch node) and the tests that keep the
// generated bindings from handing the engine slots or batch nodes it cannot
// use.
#pragma once

extern "C" {
#include "lua.h"
}

namespace fw {
struct ParticleData;
class ParticleBatchNode;
class ParticleSystem;
} // namespace fw

namespace fw::luamanual {

// Null always may (the emitter leaves batch mode); a batch node must hold the
// emitter as its child.
bool mayJoinParticleBatch(const ParticleSystem* system, const ParticleBatchNode* batchNode);
// Both indices are slots of arrays that are allocated.
bool particleSlotsValid(const ParticleData* data, int destination, int source);

// Stored into the class tables by register_core_manual_bindings.
int lua_fw_ParticleSystem_setBlendFunc_manual(lua_State* L);
int lua_fw_ParticleBatchNode_setBlendFunc_manual(lua_State* L);

} // namespace fw::luamanual
