#include "CommandLineValues.h"

#include <cerrno>
#include <cstdlib>

namespace CommandLineValues {

bool parseCount(const char* text, long long min, long long max, long long* out)
{
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < min || value > max) {
        return false;
    }
    *out = value;
    return true;
}

bool parseSize(const std::string& text, int* width, int* height)
{
    const size_t x = text.find('x');
    if (x == std::string::npos) {
        return false;
    }
    long long w = 0;
    long long h = 0;
    if (!parseCount(text.substr(0, x).c_str(), 1, 16384, &w) || !parseCount(text.substr(x + 1).c_str(), 1, 16384, &h)) {
        return false;
    }
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

} // namespace CommandLineValues
