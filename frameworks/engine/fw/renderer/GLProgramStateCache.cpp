/*
 * Hands out one shared program state per program, plus further ones told apart by a caller's
 * 64-bit key, from two separate maps. Both lookups return a kept state when there is one and
 * otherwise create, initialise and store it. The maps hold plain pointers, so the destructor
 * releases each entry once.
 */
#include "renderer/GLProgramStateCache.h"

#include <new>

#include "base/fwMacros.h"
#include "renderer/GLProgramState.h"

namespace fw {

namespace {
LazyInstance<GLProgramStateCache> s_programStateCache;
} // namespace

GLProgramStateCache* GLProgramStateCache::getInstance()
{
    return s_programStateCache.get();
}

void GLProgramStateCache::destroyInstance()
{
    s_programStateCache.destroy();
}

GLProgramStateCache::~GLProgramStateCache()
{
    for (auto& entry : _states) {
        entry.second->release();
    }
    for (auto& entry : _keyedStates) {
        entry.second->release();
    }
}

GLProgramState* GLProgramStateCache::getGLProgramState(GLProgram* program)
{
    if (!program) {
        return nullptr;
    }
    const auto it = _states.find(program);
    if (it != _states.end()) {
        return it->second;
    }
    auto* state = new (std::nothrow) GLProgramState();
    // A state that fails to initialise is never stored, so the next request for the program tries
    // again.
    if (!state || !state->init(program)) {
        FW_SAFE_RELEASE(state);
        return nullptr;
    }
    _states.emplace(program, state);
    return state;
}

GLProgramState* GLProgramStateCache::getKeyedGLProgramState(GLProgram* program, uint64_t key, bool* created)
{
    if (created) {
        *created = false;
    }
    if (!program) {
        return nullptr;
    }
    const auto it = _keyedStates.find({program, key});
    if (it != _keyedStates.end()) {
        return it->second;
    }
    // Checked after the lookup, so a full map still serves the keys it holds; only new keys get
    // null.
    if (_keyedStates.size() >= kMaxKeyedStates) {
        return nullptr;
    }
    auto* state = new (std::nothrow) GLProgramState();
    if (!state || !state->init(program)) {
        FW_SAFE_RELEASE(state);
        return nullptr;
    }
    _keyedStates.emplace(std::make_pair(program, key), state);
    if (created) {
        *created = true;
    }
    return state;
}

} // namespace fw
