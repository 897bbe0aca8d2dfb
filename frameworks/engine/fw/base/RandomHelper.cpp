#include "base/RandomHelper.h"

namespace fw {

std::mt19937& RandomHelper::getEngine()
{
    // A function-local static: its one-time seeding is thread-safe.
    static std::mt19937 engine([] {
        std::random_device device("/dev/urandom");
        return static_cast<std::mt19937::result_type>(device());
    }());
    return engine;
}

} // namespace fw
