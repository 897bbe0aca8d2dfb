// Turns a sound file into 16-bit signed interleaved PCM at the file's own
// rate, mono or stereo only, with frame-exact seeking. Reads libsndfile's
// formats (WAV, AIFF, CAF, FLAC, Ogg Vorbis and Opus, MP3, ...). One decoder
// belongs to one thread.
#pragma once

#include <cstdint>

struct sf_private_tag;

namespace fw {
namespace experimental {

class AudioDecoder {
public:
    static constexpr uint32_t INVALID_FRAME_INDEX = UINT32_MAX;

    AudioDecoder() = default;
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // False, with its log line, for a missing or unreadable file, more than
    // two channels or no frames.
    bool open(const char* path);
    bool isOpened() const { return _file != nullptr; }
    void close();

    // Reads up to framesToRead frames; the frames delivered, 0 at the end of
    // the file or on an error.
    uint32_t read(uint32_t framesToRead, char* pcmBuf);
    // Reads until framesToRead frames are in or the file ends, and zero-fills
    // the frames that were not read. Returns the frames read.
    uint32_t readFixedFrames(uint32_t framesToRead, char* pcmBuf);
    bool seek(uint32_t frameOffset);

    // The frame count the file reports; its decoder may deliver a few more.
    uint32_t getTotalFrames() const { return _totalFrames; }
    uint32_t getBytesPerFrame() const { return _bytesPerFrame; }
    uint32_t getSampleRate() const { return _sampleRate; }
    uint32_t getChannelCount() const { return _channelCount; }

private:
    uint32_t readFloatFrames(uint32_t framesToRead, short* out);

    sf_private_tag* _file = nullptr;
    // Floating-point samples are converted here: the library's own
    // conversion to 16 bits truncates them instead of scaling.
    bool _floatSamples = false;
    uint32_t _totalFrames = 0;
    uint32_t _bytesPerFrame = 0;
    uint32_t _sampleRate = 0;
    uint32_t _channelCount = 0;
};

} // namespace experimental
} // namespace fw
