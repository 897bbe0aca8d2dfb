#include "renderer/GLProgramStateCache.h"

#include <new>

#include "renderer/GLProgramState.h"

namespace fw {

GLProgramStateCache* GLProgramStateCache::s_instance = nullptr;

GLProgramStateCache* GLProgramStateCache::getInstance()
{
    if (!s_instance) {
        s_instance = new (std::nothrow) GLProgramStateCache();
    }
    return s_instance;
}

void GLProgramStateCache::destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

GLProgramStateCache::~GLProgramStateCache()
{
    for (auto& entry : _states) {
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
    if (!state || !state->init(program)) {
        delete state;
        return nullptr;
    }
    _states.emplace(program, state);
    return state;
}

} // namespace fw
