// The GL calls of the last frames that tell a label's drawing apart: draw
// calls and integer uniforms (GLCallLog.cpp wraps them at link time).
#pragma once

#include <vector>

namespace fw::test {

struct GLCall {
    enum Kind { UNIFORM_1I, DRAW } kind;
    int a; // the uniform's location, or the draw mode
    int b; // the uniform's value, or the vertex or index count
};

std::vector<GLCall>& glCalls();

inline int drawCalls()
{
    int count = 0;
    for (const GLCall& call : glCalls()) {
        count += call.kind == GLCall::DRAW ? 1 : 0;
    }
    return count;
}

} // namespace fw::test
