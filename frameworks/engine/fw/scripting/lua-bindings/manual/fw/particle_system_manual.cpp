/*
 * Supplies the script form of setBlendFunc for the emitter and the batch node, and tests whether
 * an emitter may be given a batch node. Both script forms go through one shared template, which
 * also receives the generated binding of the same class. The rows function ties each form to its
 * Lua class name.
 */
#include "scripting/lua-bindings/manual/fw/particle_system_manual.hpp"

#include "2d/particles/ParticleBatchNode.h"
#include "2d/particles/ParticleSystem.h"
#include "scripting/lua-bindings/auto/lua_fw_particle_system_auto.hpp"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_blend_manual.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"

namespace fw::luamanual {

bool mayJoinParticleBatch(const ParticleSystem* system, const ParticleBatchNode* batchNode)
{
    // Only the direct parent counts: an emitter two levels below the batch node fails. The null
    // test on the system must come before getParent.
    return batchNode == nullptr || (system != nullptr && system->getParent() == batchNode);
}

namespace {

int lua_fw_ParticleSystem_setBlendFunc_manual(lua_State* L)
{
    return setBlendFuncWithFactors<ParticleSystem>(L, "fw.ParticleSystem", "lua_fw_ParticleSystem_setBlendFunc",
                                                   lua_fw_ParticleSystem_setBlendFunc);
}

int lua_fw_ParticleBatchNode_setBlendFunc_manual(lua_State* L)
{
    return setBlendFuncWithFactors<ParticleBatchNode>(
        L, "fw.ParticleBatchNode", "lua_fw_ParticleBatchNode_setBlendFunc", lua_fw_ParticleBatchNode_setBlendFunc);
}

} // namespace

TableRows particleSystemRows()
{
    // Static storage keeps these entries alive after the function has returned its rows.
    static const Entry kParticleSystem[] = {{"setBlendFunc", lua_fw_ParticleSystem_setBlendFunc_manual}};
    static const Entry kParticleBatchNode[] = {{"setBlendFunc", lua_fw_ParticleBatchNode_setBlendFunc_manual}};
    static const ClassRow kRows[] = {
        classRow("fw.ParticleSystem", kParticleSystem),
        classRow("fw.ParticleBatchNode", kParticleBatchNode),
    };
    return tableRows(kRows);
}

} // namespace fw::luamanual
