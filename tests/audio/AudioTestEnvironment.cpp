// OpenAL's silent null device, so the tests run where there is no sound
// hardware (set before the library reads its settings).
#include <cstdlib>

namespace {
const bool kNullDevice = [] {
    setenv("ALSOFT_DRIVERS", "null", 0);
    return true;
}();
} // namespace
