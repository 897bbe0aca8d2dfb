// The shared program state of each program: every drawable that uses a
// program without values of its own shares one state object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "base/SharedInstance.h"

namespace fw {

class GLProgram;
class GLProgramState;

class GLProgramStateCache {
public:
    static GLProgramStateCache* getInstance();
    // Releases every cached state.
    static void destroyInstance();

    // The cached state of the program, made and kept on first request; owned
    // by the cache, not autoreleased. Null without a program.
    GLProgramState* getGLProgramState(GLProgram* program);

    // A state of the program shared by every drawable that asks with the
    // same key: drawables whose uniform values the key stands for, so that
    // equal values share one state (and the renderer can batch them). Made
    // on first request, when *created is set and the caller gives it its
    // values; owned by the cache. Null without a program or once
    // kMaxKeyedStates keys are held, so values that never repeat cannot grow
    // the cache without end; the caller then draws another way.
    static constexpr size_t kMaxKeyedStates = 1024;
    GLProgramState* getKeyedGLProgramState(GLProgram* program, uint64_t key, bool* created);

private:
    friend class LazyInstance<GLProgramStateCache>;
    GLProgramStateCache() = default;
    ~GLProgramStateCache();

    std::unordered_map<GLProgram*, GLProgramState*> _states;

    struct KeyHash {
        size_t operator()(const std::pair<GLProgram*, uint64_t>& key) const
        {
            return std::hash<const void*>()(key.first) ^ std::hash<uint64_t>()(key.second * 0x9E3779B97F4A7C15ULL);
        }
    };
    std::unordered_map<std::pair<GLProgram*, uint64_t>, GLProgramState*, KeyHash> _keyedStates;
};

} // namespace fw
