// Notes the draw calls and integer uniforms the label makes, then makes
// them: the test executable wraps each entry point at link time.
#include <GLES2/gl2.h>

#include "GLCallLog.h"

namespace fw::test {

std::vector<GLCall>& glCalls()
{
    static std::vector<GLCall> calls;
    return calls;
}

} // namespace fw::test

extern "C" {

void __real_glUniform1i(GLint location, GLint value);
void __real_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);
void __real_glDrawArrays(GLenum mode, GLint first, GLsizei count);

void __wrap_glUniform1i(GLint location, GLint value)
{
    fw::test::glCalls().push_back({fw::test::GLCall::UNIFORM_1I, location, value});
    __real_glUniform1i(location, value);
}

void __wrap_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    fw::test::glCalls().push_back({fw::test::GLCall::DRAW, static_cast<int>(mode), count});
    __real_glDrawElements(mode, count, type, indices);
}

void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    fw::test::glCalls().push_back({fw::test::GLCall::DRAW, static_cast<int>(mode), count});
    __real_glDrawArrays(mode, first, count);
}
}
