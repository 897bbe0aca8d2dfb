// Records the texture and buffer GL calls the engine makes: the test
// executable wraps each entry point at link time (--wrap), so calls note
// themselves and go on to the GL. Compressed uploads are only recorded: the
// GL here has none of the compressed formats the engine ships.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace fw::test {

struct RecordedCall {
    std::string name;
    // Integer arguments in order (targets, formats, sizes, counts, offsets).
    std::vector<long long> args;
};

class GLRecorder {
public:
    static void clear();
    static const std::vector<RecordedCall>& calls();
    static std::vector<RecordedCall> named(const std::string& name);
    // Bytes handed to glBufferData (with data) and glBufferSubData.
    static long long uploadedBytes();
};

} // namespace fw::test
