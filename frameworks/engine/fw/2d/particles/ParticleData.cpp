#include "2d/particles/ParticleData.h"

#include <cstdlib>
#include <type_traits>

#include "2d/particles/ParticleSystem.h"

namespace fw {

bool ParticleData::init(int count)
{
    release();
    maxCount = count < 0 ? 0u : static_cast<unsigned int>(count);
    // The same bound as a system's total: a script's 2^31 must not become
    // gigabytes of arrays.
    if (count < 0 || !ParticleSystem::acceptsTotal(count)) {
        maxCount = 0;
        return false;
    }
    // One slot at least, so that an empty store still holds its arrays.
    const size_t slots = count > 0 ? static_cast<size_t>(count) : 1u;
    bool complete = true;
    forEachArray([&](auto*& array) {
        using Element = std::remove_pointer_t<std::remove_reference_t<decltype(array)>>;
        array = static_cast<Element*>(std::malloc(slots * sizeof(Element)));
        complete = complete && array != nullptr;
    });
    if (!complete) {
        release();
    }
    return complete;
}

void ParticleData::release()
{
    forEachArray([](auto*& array) {
        std::free(array);
        array = nullptr;
    });
}

} // namespace fw
