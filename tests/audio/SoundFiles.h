// Sound files written by the tests themselves through libsndfile, each frame
// telling its own index, and a scratch folder to hold them.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace fw::test {

struct SoundSpec {
    int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    int channels = 1;
    int sampleRate = 44100;
    uint32_t frames = 4410;
};

// The sample a 16-bit PCM file holds at this frame and channel: a ramp that
// differs from frame to frame and from channel to channel.
inline short sampleAt(uint32_t frame, int channel)
{
    return static_cast<short>(static_cast<int>((frame * 7u + static_cast<uint32_t>(channel) * 5003u) % 30000u) - 15000);
}

// Writes the file; false when libsndfile refuses the format.
bool writeSound(const std::string& path, const SoundSpec& spec);

// A folder of its own under the system's temporary folder, removed with
// everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string path(const std::string& name) const { return (_root / name).string(); }
    const std::filesystem::path& root() const { return _root; }

private:
    std::filesystem::path _root;
};

} // namespace fw::test
