// Fuzz target: any bytes as an accelerometer replay file. Accepted text gives
// at least one reading, every one finite, with times that never decrease.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "platform/linux-host/AccelerometerSource.h"

namespace fw::test {
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    const std::string texts[] = {
        "0 0 0 -1\n0.02 0.1 0.2 -0.98\n0.04 0.12 0.19 -0.97\n",
        "# recorded on a phone lying flat\n\n0\t0\t0\t-1\r\n1.5 1e-3 -2E2 0.5\n",
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& t : texts) {
        seeds.emplace_back(t.begin(), t.end());
    }
    return seeds;
}
} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using fw::host::AccelerometerSource;
    std::vector<AccelerometerSource::Reading> readings;
    std::string error;
    const bool ok = AccelerometerSource::parseReplay(reinterpret_cast<const char*>(data), size, readings, error);
    if (!ok) {
        // A refusal says why and hands nothing back.
        if (error.empty() || !readings.empty()) {
            std::abort();
        }
        return 0;
    }
    if (readings.empty()) {
        std::abort();
    }
    double last = 0.0;
    for (const auto& r : readings) {
        if (!std::isfinite(r.time) || !std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z) ||
            r.time < last) {
            std::abort();
        }
        last = r.time;
    }
    return 0;
}
