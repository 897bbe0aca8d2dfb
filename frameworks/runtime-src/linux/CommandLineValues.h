// The numbers a host program reads from its command line: whole counts in a
// range and window sizes written "WxH". Shared by the farrowind program and
// the sprite benchmark, so both refuse the same malformed values.
#pragma once

#include <string>

namespace CommandLineValues {

// A whole decimal number from min to max, with nothing after it.
bool parseCount(const char* text, long long min, long long max, long long* out);

// "WxH" with both from 1 to 16384.
bool parseSize(const std::string& text, int* width, int* height);

// A tap "X,Y@N": the pixel (X and Y from 0 to 16383) and the frame after
// which it comes (0 to 2^40).
struct Tap {
    int x = 0;
    int y = 0;
    long long frame = 0;
};
bool parseTap(const std::string& text, Tap* out);

} // namespace CommandLineValues
