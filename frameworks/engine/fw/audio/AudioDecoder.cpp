/*
 * Wraps one libsndfile handle and hands out its samples as 16-bit PCM. Opening a file fixes the
 * layout that the later calls rely on: channel count, bytes per frame and whether the samples are
 * stored as floats. Plain reads let the library convert, float files go through a conversion loop
 * here, and the fixed-size read repeats plain reads until its buffer is full. Reads continue from
 * the handle's current position, which only a seek or a new open resets.
 */
#include "audio/AudioDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/AudioLog.h"

namespace fw {
namespace experimental {

namespace {
constexpr int kMaxSampleRate = 768000;
} // namespace

AudioDecoder::~AudioDecoder()
{
    close();
}

bool AudioDecoder::open(const char* path)
{
    if (path == nullptr || std::strlen(path) == 0) {
        audioLog(audiolog::kDecoderInvalidPath);
        return false;
    }
    // A null or empty path leaves the file already open in place; from here on a failure leaves
    // the decoder closed.
    close();

    SF_INFO info;
    // libsndfile expects the format field to be zero when a file is opened for reading.
    std::memset(&info, 0, sizeof(info));
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (file == nullptr) {
        // There is no handle to ask after a failed open, so the null handle gives the library's
        // last open error.
        audioLog(audiolog::kDecoderOpenFailed, static_cast<long>(sf_error(nullptr)));
        return false;
    }
    // The handle stays local until every check has passed, so each refusal below has to close it
    // itself.
    if (info.channels > 2) {
        audioLog(audiolog::kDecoderTooManyChannels);
        sf_close(file);
        return false;
    }
    if (info.samplerate < 1 || info.samplerate > kMaxSampleRate) {
        audioLog(audiolog::kDecoderBadSampleRate, info.samplerate);
        sf_close(file);
        return false;
    }
    if (info.frames <= 0 || info.channels < 1) {
        audioLog(audiolog::kDecoderNoFrames, path);
        sf_close(file);
        return false;
    }

    int subformat = info.format & SF_FORMAT_SUBMASK;
    _floatSamples = subformat == SF_FORMAT_FLOAT || subformat == SF_FORMAT_DOUBLE;
    // Codecs that decode to floats inside the library (Vorbis, Opus, MP3)
    // are clipped rather than wrapped when they overshoot.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);

    _file = file;
    _channelCount = static_cast<uint32_t>(info.channels);
    // Two bytes per sample: 2 for a mono frame, 4 for a stereo one.
    _bytesPerFrame = 2 * _channelCount;
    _sampleRate = static_cast<uint32_t>(info.samplerate);
    // Frame counts are 32-bit; a longer file plays its first 2^32 - 2 frames.
    _totalFrames = info.frames >= static_cast<sf_count_t>(INVALID_FRAME_INDEX) ? INVALID_FRAME_INDEX - 1
                                                                               : static_cast<uint32_t>(info.frames);
    return true;
}

void AudioDecoder::close()
{
    // Does nothing when no file is open, so open and the destructor may call it unconditionally.
    if (_file != nullptr) {
        sf_close(_file);
        _file = nullptr;
        _totalFrames = 0;
        _bytesPerFrame = 0;
        _sampleRate = 0;
        _channelCount = 0;
    }
}

uint32_t AudioDecoder::read(uint32_t framesToRead, char* pcmBuf)
{
    if (!isOpened()) {
        audioLog(audiolog::kDecoderReadNotOpened);
        return 0;
    }
    if (framesToRead == 0) {
        audioLog(audiolog::kDecoderReadZero);
        return 0;
    }
    if (framesToRead == INVALID_FRAME_INDEX) {
        audioLog(audiolog::kDecoderReadInvalidCount);
        return 0;
    }
    if (pcmBuf == nullptr) {
        audioLog(audiolog::kDecoderReadNoBuffer);
        return 0;
    }
    if (_floatSamples) {
        return readFloatFrames(framesToRead, reinterpret_cast<short*>(pcmBuf));
    }
    sf_count_t got = sf_readf_short(_file, reinterpret_cast<short*>(pcmBuf), framesToRead);
    return got > 0 ? static_cast<uint32_t>(got) : 0;
}

uint32_t AudioDecoder::readFloatFrames(uint32_t framesToRead, short* out)
{
    float block[4096];
    // The block holds 4096 samples: 2048 stereo or 4096 mono frames per pass.
    const uint32_t blockFrames = static_cast<uint32_t>(sizeof(block) / sizeof(block[0])) / _channelCount;
    uint32_t framesRead = 0;
    while (framesRead < framesToRead) {
        uint32_t want = std::min(blockFrames, framesToRead - framesRead);
        sf_count_t got = sf_readf_float(_file, block, want);
        if (got <= 0) {
            break;
        }
        size_t samples = static_cast<size_t>(got) * _channelCount;
        short* dest = out + static_cast<size_t>(framesRead) * _channelCount;
        for (size_t i = 0; i < samples; ++i) {
            float v = block[i];
            // NaN compares false both ways and ends up silent.
            float clamped = v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : (v == v ? v : 0.0f));
            // 0.5 becomes 16384 and -1.0 becomes -32767, so both signs scale alike.
            dest[i] = static_cast<short>(std::lrint(clamped * 32767.0f));
        }
        framesRead += static_cast<uint32_t>(got);
        if (static_cast<uint32_t>(got) < want) {
            break;
        }
    }
    return framesRead;
}

uint32_t AudioDecoder::readFixedFrames(uint32_t framesToRead, char* pcmBuf)
{
    uint32_t framesRead = 0;
    while (framesRead < framesToRead) {
        // Each pass asks for the rest only. If 4000 of 4410 stereo frames arrive, the next read
        // wants 410 at byte 16000.
        uint32_t got = read(framesToRead - framesRead, pcmBuf + static_cast<size_t>(framesRead) * _bytesPerFrame);
        if (got == 0) {
            break;
        }
        framesRead += got;
    }
    // The count and the null buffer that read refuses must not reach the fill either. With no file
    // open the frame size is 0 and nothing is written.
    if (framesRead < framesToRead && framesToRead != INVALID_FRAME_INDEX && pcmBuf != nullptr) {
        std::memset(pcmBuf + static_cast<size_t>(framesRead) * _bytesPerFrame, 0,
                    static_cast<size_t>(framesToRead - framesRead) * _bytesPerFrame);
    }
    return framesRead;
}

bool AudioDecoder::seek(uint32_t frameOffset)
{
    if (!isOpened()) {
        audioLog(audiolog::kDecoderSeekNotOpened);
        return false;
    }
    if (frameOffset == INVALID_FRAME_INDEX) {
        audioLog(audiolog::kDecoderSeekInvalid);
        return false;
    }
    return sf_seek(_file, frameOffset, SEEK_SET) >= 0;
}

} // namespace experimental
} // namespace fw
