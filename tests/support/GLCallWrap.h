// How the recorder's wrappers are written: FW_GL_WRAP(name, (parameters),
// (arguments), what to record...) defines the GL entry point itself in the
// test program, which records the call, then goes on to the GL's own entry
// point (FW_GL_REAL) with the arguments. A program's own definition comes
// before any library's for every caller in the process, the engine's
// modules whether they are linked in or are shared libraries beside it
// (fw_record_gl_calls exports the names). What to record is the rest of a
// recordGLCall call: the integers, then the floats and the text when there
// are any. Used inside extern "C".
#pragma once

#include <GLES2/gl2.h>

#include <dlfcn.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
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

// The entry point the GL library itself gives the name: the next definition
// after the program's own. A GL without it cannot run the recorded tests.
inline void* nextGLEntry(const char* name)
{
    void* entry = dlsym(RTLD_NEXT, name);
    if (entry == nullptr) {
        std::fprintf(stderr, "GL call recorder: the GL has no %s\n", name);
        std::abort();
    }
    return entry;
}

} // namespace fw::test

// The GL's own entry point of a recorded name, looked up once.
#define FW_GL_REAL(name)                                                                                               \
    ([] {                                                                                                              \
        static const auto real = reinterpret_cast<decltype(&name)>(fw::test::nextGLEntry(#name));                      \
        return real;                                                                                                   \
    }())

#define FW_GL_WRAP(name, params, args, ...)                                                                            \
    void name params                                                                                                   \
    {                                                                                                                  \
        fw::test::recordGLCall(#name, __VA_ARGS__);                                                                    \
        FW_GL_REAL(name) args;                                                                                         \
    }
