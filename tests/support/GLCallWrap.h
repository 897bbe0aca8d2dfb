// How the recorder's wrappers are written: FW_GL_WRAP(name, (parameters),
// (arguments), what to record...) declares the GL's entry point
// (__real_<name>) and defines the wrapper the linker sends the engine's
// calls to (__wrap_<name>), which records the call, then goes on to the GL
// with the arguments. What to record is the rest of a recordGLCall call:
// the integers, then the floats and the text when there are any. Used inside
// extern "C".
#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "GLCallRecorder.h"

namespace fw::test {

inline void recordGLCall(const char* name, std::vector<long long> ints, std::vector<float> floats = {},
                         std::string text = {})
{
    GLCallRecorder::add(GLCall{name, std::move(ints), std::move(floats), std::move(text), {}});
}

// The count floats an array upload carried; none for a null array.
inline std::vector<float> floatsOf(const GLfloat* values, size_t count)
{
    return values ? std::vector<float>(values, values + count) : std::vector<float>();
}

} // namespace fw::test

#define FW_GL_WRAP(name, params, args, ...)                                                                            \
    void __real_##name params;                                                                                         \
    void __wrap_##name params                                                                                          \
    {                                                                                                                  \
        fw::test::recordGLCall(#name, __VA_ARGS__);                                                                    \
        __real_##name args;                                                                                            \
    }
