// The shared program state of each program: every drawable that uses a
// program without values of its own shares one state object.
#pragma once

#include <unordered_map>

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

private:
    GLProgramStateCache() = default;
    ~GLProgramStateCache();

    std::unordered_map<GLProgram*, GLProgramState*> _states;

    static GLProgramStateCache* s_instance;
};

} // namespace fw
