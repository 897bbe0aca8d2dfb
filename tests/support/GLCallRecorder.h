// Records the GL calls the engine makes: a test executable that links the
// recorder (fw_record_gl_calls in CMake) defines each recorded entry point
// itself, so calls note themselves and go on to the GL's own.
#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <string>
#include <vector>

namespace fw::test {

struct GLCall {
    std::string name;
    // Integer arguments in order (enums, names, locations, counts).
    std::vector<long long> ints;
    // Float arguments, or the floats an array or matrix upload carried.
    std::vector<float> floats;
    // Shader sources joined, or the attribute name.
    std::string text;
    // The pixels a glTexSubImage2D carried, rows packed.
    std::vector<unsigned char> bytes;
};

class GLCallRecorder {
public:
    static void clear();
    // For wrappers defined outside this file.
    static void add(GLCall call);
    static const std::vector<GLCall>& calls();
    static std::vector<GLCall> callsNamed(const std::string& name);
    static size_t count(const std::string& name);
    // Calls whose name starts with "glUniform".
    static size_t uniformUploads();
    // glDrawElements and glDrawArrays calls.
    static size_t draws();
    // Bytes handed to glBufferData (with data) and glBufferSubData.
    static long long uploadedBytes();
};

} // namespace fw::test
