// Any bytes as a sound file: the decoder's open, reads and seeks, the
// cache's whole load (held whole or streamed) and the effect engine's two
// file readers must end in a clear failure or in PCM, never in a crash.
#include <AL/al.h>
#include <AL/alc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "SoundFiles.h"
#include "audio/AudioCache.h"
#include "audio/AudioDecoder.h"
#include "audio/CDAudioFileReaders.h"
#include "base/Scheduler.h"
#include "base/fwLog.h"

namespace {

using fw::experimental::AudioCache;
using fw::experimental::AudioDecoder;

// One quiet context and scheduler for the whole run.
struct Setting {
    // The sink drops log text, so inputs that the decoder refuses do not flood the output. If no
    // device opens, the context stays null and the cache step of each run is skipped.
    Setting()
    {
        fw::setLogSink([](const char*, size_t) {});
        device = alcOpenDevice(nullptr);
        if (device != nullptr) {
            context = alcCreateContext(device, nullptr);
            alcMakeContextCurrent(context);
        }
        scheduler = new fw::Scheduler();
    }
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    fw::Scheduler* scheduler = nullptr;
};

// Built on the first call and kept for later inputs, so the device is opened once per process.
Setting& setting()
{
    static Setting s;
    return s;
}

} // namespace

namespace fw::test {

// Writes each sound to a scratch folder and reads it back as raw bytes. A format that writeSound
// cannot produce is left out of the seeds.
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    ScratchFolder folder;
    struct Seed {
        const char* name;
        int format;
        int channels;
    } seeds[] = {
        {"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2},   {"b.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1},
        {"c.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1}, {"d.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 2},
        {"e.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2}, {"f.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1},
    };
    std::vector<std::vector<uint8_t>> out;
    for (const Seed& seed : seeds) {
        SoundSpec spec;
        spec.format = seed.format;
        spec.channels = seed.channels;
        spec.frames = 3000;
        std::string path = folder.path(seed.name);
        if (writeSound(path, spec)) {
            std::ifstream in(path, std::ios::binary);
            out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return out;
}

} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setting& s = setting();
    // The code under test takes a path, not a buffer, so the bytes go into an in-memory file that
    // is reached through /proc.
    int fd = memfd_create("fuzz-sound", 0);
    if (fd < 0) {
        return 0;
    }
    // An empty input skips the write and is tested as an empty file. A short write ends the run.
    if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) {
        close(fd);
        return 0;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    {
        AudioDecoder decoder;
        if (decoder.open(path.c_str())) {
            std::vector<char> block(static_cast<size_t>(4096) * decoder.getBytesPerFrame());
            // Stops at the first short read, or after 64 blocks (262144 frames), so a header that
            // claims a huge length cannot hold up the run.
            for (int i = 0; i < 64 && decoder.readFixedFrames(4096, block.data()) == 4096; ++i) {
            }
            decoder.seek(decoder.getTotalFrames());
            decoder.read(4096, block.data());
            decoder.seek(decoder.getTotalFrames() / 2);
            decoder.read(4096, block.data());
        }
    }
    {
        Resonance::CDAudioData pcm;
        // Both readers get the same object, so the second one meets whatever the first left in it.
        Resonance::CDReadPcmFile(path, &pcm);
        Resonance::CDReadConvertedFile(path, &pcm);
    }
    if (s.context != nullptr) {
        // The load runs directly on this thread, and the cache is destroyed before the scheduler's
        // update below.
        AudioCache cache(s.scheduler);
        cache.setFileFullPath(path);
        cache.readDataTask(cache.getId());
    }
    s.scheduler->update(0.0f);
    // The path names this descriptor, so it is closed only after everything that may open the
    // path.
    close(fd);
    return 0;
}
