/*
 * Turns command-line text into checked numbers: sizes and taps are cut at their separators and
 * each piece goes through parseCount, and the results are written only once the whole text has
 * passed.
 */
#include "CommandLineValues.h"

#include <cerrno>
#include <cstdlib>

namespace CommandLineValues {

bool parseCount(const char* text, long long min, long long max, long long* out)
{
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    // errno shows overflow, end == text shows that no digits were found, and a character left at
    // end refuses "12a".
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
    // "960x640" gives 960 and 640; "960x640x2" fails, because the second piece is "640x2".
    if (!parseCount(text.substr(0, x).c_str(), 1, 16384, &w) || !parseCount(text.substr(x + 1).c_str(), 1, 16384, &h)) {
        return false;
    }
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

bool parseTap(const std::string& text, Tap* out)
{
    const size_t comma = text.find(',');
    const size_t at = text.find('@');
    // For "10,20@30" the comma is at 2 and the @ at 5, so Y takes 5 - 2 - 1 = 2 characters; the
    // order check keeps that length from wrapping.
    if (comma == std::string::npos || at == std::string::npos || at < comma) {
        return false;
    }
    long long x = 0;
    long long y = 0;
    long long frame = 0;
    if (!parseCount(text.substr(0, comma).c_str(), 0, 16383, &x) ||
        !parseCount(text.substr(comma + 1, at - comma - 1).c_str(), 0, 16383, &y) ||
        !parseCount(text.substr(at + 1).c_str(), 0, 1LL << 40, &frame)) {
        return false;
    }
    *out = Tap{static_cast<int>(x), static_cast<int>(y), frame};
    return true;
}

} // namespace CommandLineValues
