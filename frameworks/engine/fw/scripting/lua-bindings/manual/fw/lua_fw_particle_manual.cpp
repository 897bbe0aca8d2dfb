/*
 * Lets scripts set the blend function of particle systems and particle batch nodes from two plain
 * numbers, and answers two questions about particle batches. Both setBlendFunc entries run through
 * one template, which handles the two-number call itself and passes other counts to the generated
 * binding with the Lua stack untouched. The two checks work on native pointers and indices and
 * need no Lua state.
 */
#include "scripting/lua-bindings/manual/fw/lua_fw_particle_manual.hpp"

#include "2d/ParticleBatchNode.h"
#include "2d/ParticleData.h"
#include "2d/ParticleSystem.h"
#include "scripting/lua-bindings/auto/lua_fw_particle_system_auto.hpp"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"

namespace fw::luamanual {

namespace {

// Two numbers are the source and destination factors; any other count is the
// generated binding's (one BlendFunc table).
template <class T>
int setBlendFuncWithFactors(lua_State* L, const char* luaType, const char* binding, lua_CFunction generated)
{
    // Index 1 is the object of the colon call, so object:setBlendFunc(src, dst) has a top of 3 and
    // an argc of 2.
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) {
        return generated(L);
    }
    auto object = fw::luabind::self<T>(L, luaType, binding);
    int src = 0;
    int dst = 0;
    if (!luaval_to_int32(L, 2, &src, binding) || !luaval_to_int32(L, 3, &dst, binding)) {
        return fw::luabind::invalidArguments(L, binding);
    }
    // The factors are read as signed integers and only change type here, so the bits stay the
    // same: -1 would arrive as 4294967295.
    object->setBlendFunc(BlendFunc{static_cast<uint32_t>(src), static_cast<uint32_t>(dst)});
    return 0;
}

} // namespace

// A null batch node is accepted with any system, even a null one. Otherwise the system must be a
// direct child of that batch node, because only its immediate parent is compared.
bool mayJoinParticleBatch(const ParticleSystem* system, const ParticleBatchNode* batchNode)
{
    return batchNode == nullptr || (system != nullptr && system->getParent() == batchNode);
}

// Both indices must lie between 0 and maxCount - 1: with a maxCount of 100, slot 99 passes and
// slot 100 fails. The null test on data has to stay first, since the later terms read through it.
bool particleSlotsValid(const ParticleData* data, int destination, int source)
{
    return data != nullptr && data->posx != nullptr && destination >= 0 && source >= 0 &&
           static_cast<unsigned int>(destination) < data->maxCount && static_cast<unsigned int>(source) < data->maxCount;
}

int lua_fw_ParticleSystem_setBlendFunc_manual(lua_State* L)
{
    return setBlendFuncWithFactors<ParticleSystem>(L, "fw.ParticleSystem", "lua_fw_ParticleSystem_setBlendFunc",
                                                   lua_fw_ParticleSystem_setBlendFunc);
}

int lua_fw_ParticleBatchNode_setBlendFunc_manual(lua_State* L)
{
    return setBlendFuncWithFactors<ParticleBatchNode>(L, "fw.ParticleBatchNode",
                                                      "lua_fw_ParticleBatchNode_setBlendFunc",
                                                      lua_fw_ParticleBatchNode_setBlendFunc);
}

} // namespace fw::luamanual
