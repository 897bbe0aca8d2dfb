#include "math/NumberText.h"

#include <cstdlib>
#include <cstring>

namespace fw {
namespace utils {

double atof(const char* str)
{
    if (str == nullptr) {
        return 0.0;
    }
    constexpr size_t kBufferSize = 256;
    char buf[kBufferSize];
    std::strncpy(buf, str, kBufferSize - 1);
    buf[kBufferSize - 1] = '\0';

    // Keep at most seven digits after the point.
    char* dot = std::strchr(buf, '.');
    if (dot != nullptr && static_cast<size_t>(dot - buf) + 8 < kBufferSize) {
        dot[8] = '\0';
    }
    return std::atof(buf);
}

} // namespace utils
} // namespace fw
