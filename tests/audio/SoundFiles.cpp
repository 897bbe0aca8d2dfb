/*
 * Fills sound files block by block with the ramp of sampleAt, so that tests can check what a
 * reader returns against the same function, and makes scratch folders that last as long as their
 * object.
 */
#include "SoundFiles.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace fw::test {

bool writeSound(const std::string& path, const SoundSpec& spec)
{
    SF_INFO info;
    std::memset(&info, 0, sizeof(info));
    info.samplerate = spec.sampleRate;
    info.channels = spec.channels;
    info.format = spec.format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        return false;
    }
    const uint32_t block = 8192;
    std::vector<short> samples(static_cast<size_t>(block) * static_cast<size_t>(spec.channels));
    bool ok = true;
    for (uint32_t first = 0; first < spec.frames && ok; first += block) {
        // The last block may be short: 80000 frames are nine blocks of 8192 and one of 6272.
        uint32_t count = std::min(block, spec.frames - first);
        for (uint32_t f = 0; f < count; ++f) {
            for (int c = 0; c < spec.channels; ++c) {
                samples[static_cast<size_t>(f) * spec.channels + c] = sampleAt(first + f, c);
            }
        }
        ok = sf_writef_short(file, samples.data(), count) == static_cast<sf_count_t>(count);
    }
    // The close stands first so that it runs even after a failed write.
    return sf_close(file) == 0 && ok;
}

ScratchFolder::ScratchFolder()
{
    // The counter separates folders within one process, the process id those of test programs
    // running side by side.
    static std::atomic<int> counter{0};
    _root = std::filesystem::temp_directory_path() /
            ("fw-audio-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(_root);
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(_root, ignored);
}

} // namespace fw::test
