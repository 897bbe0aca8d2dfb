#include "audio/AudioPlayer.h"

#include <AL/al.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>

#include "audio/AudioCache.h"
#include "audio/AudioDecoder.h"
#include "audio/AudioLog.h"

namespace fw {
namespace experimental {

namespace {
constexpr char kPlay2dName[] = "bool fw::experimental::AudioPlayer::play2d()";
constexpr auto kPlayerPollInterval = std::chrono::milliseconds(5);
constexpr auto kStreamingSleep = std::chrono::milliseconds(75);
} // namespace

AudioPlayer::~AudioPlayer()
{
    destroy();
    if (_streamingThread.joinable()) {
        _streamingThread.join();
    }
    if (_streaming.load()) {
        alDeleteBuffers(QUEUE_BUFFER_COUNT, _bufferIds);
    }
}

bool AudioPlayer::play2d()
{
    std::lock_guard<std::mutex> playLock(_playMutex);
    bool started = false;
    do {
        if (_cache == nullptr || _cache->getState() != AudioCache::State::READY) {
            audioLog(audiolog::kPlayerNotReady);
            break;
        }
        alSourcei(_source, AL_BUFFER, 0);
        alSourcef(_source, AL_PITCH, 1.0f);
        alSourcef(_source, AL_GAIN, _volume.load());
        alSourcei(_source, AL_LOOPING, AL_FALSE);

        const uint32_t queueFrames = _cache->getQueueBufferFrames();
        if (queueFrames == 0) {
            if (_loop.load()) {
                alSourcei(_source, AL_LOOPING, AL_TRUE);
            }
        } else {
            // A streamed sound never loops its source: its thread loops the file.
            alGetError();
            alGenBuffers(QUEUE_BUFFER_COUNT, _bufferIds);
            ALenum error = alGetError();
            if (error != AL_NO_ERROR) {
                audioLog(audiolog::kPlayerGenBuffersFailed, kPlay2dName, error);
                break;
            }
            for (int i = 0; i < QUEUE_BUFFER_COUNT; ++i) {
                alBufferData(_bufferIds[i], _cache->getFormat(), _cache->getQueueBuffer(i),
                             _cache->getQueueBufferSize(i), _cache->getSampleRate());
            }
            _streaming.store(true);
        }

        {
            std::lock_guard<std::mutex> sleepLock(_sleepMutex);
            if (_destroyed.load()) {
                break;
            }
            if (_streaming.load()) {
                alSourceQueueBuffers(_source, QUEUE_BUFFER_COUNT, _bufferIds);
                try {
                    _streamingThread = std::thread(&AudioPlayer::streamingLoop, this, 3 * queueFrames + 1);
                } catch (const std::system_error&) {
                    break; // no thread to refill the buffers: the sound does not start
                }
            } else {
                alSourcei(_source, AL_BUFFER, static_cast<ALint>(_cache->getBufferId()));
            }
            alSourcePlay(_source);
        }

        ALenum error = alGetError();
        if (error != AL_NO_ERROR) {
            audioLog(audiolog::kPlayerPlayFailed, kPlay2dName, error);
            break;
        }
        _ready.store(true);
        started = true;
    } while (false);

    if (!started) {
        _removeRequested.store(true);
    }
    return started;
}

// What the streaming thread reads with: its own decoder, one buffer's block,
// and the file's figures.
struct AudioPlayer::StreamReader {
    AudioDecoder& decoder;
    char* block;
    uint32_t queueFrames;
    uint32_t bytesPerFrame;
    uint32_t sampleRate;
    float duration;
    int format;
    // The file ended and does not loop: nothing more to read.
    bool ending;
};

int AudioPlayer::refillProcessedBuffers(StreamReader& reader)
{
    ALint processed = 0;
    alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
    if (processed <= 0) {
        return 0;
    }
    if (processed > QUEUE_BUFFER_COUNT) {
        processed = QUEUE_BUFFER_COUNT;
    }
    // All of them first: a stopped source plays its queue from the head
    // again, so a played buffer left there would be heard twice.
    ALuint played[QUEUE_BUFFER_COUNT] = {0, 0, 0};
    alSourceUnqueueBuffers(_source, processed, played);
    int queued = 0;
    for (; queued < processed && played[queued] != 0; ++queued) {
        if (_timeDirty.exchange(false)) {
            reader.decoder.seek(static_cast<uint32_t>(_currentTime.load() * static_cast<float>(reader.sampleRate)));
        } else {
            float time = _currentTime.load() + AudioCache::QUEUE_BUFFER_SECONDS;
            if (time > reader.duration) {
                time = _loop.load() ? 0.0f : reader.duration;
            }
            _currentTime.store(time);
        }
        uint32_t framesRead = reader.decoder.readFixedFrames(reader.queueFrames, reader.block);
        if (framesRead == 0) {
            if (!_loop.load()) {
                reader.ending = true;
                break;
            }
            reader.decoder.seek(0);
            framesRead = reader.decoder.readFixedFrames(reader.queueFrames, reader.block);
        }
        alBufferData(played[queued], reader.format, reader.block,
                     static_cast<ALsizei>(framesRead * reader.bytesPerFrame), static_cast<ALsizei>(reader.sampleRate));
        alSourceQueueBuffers(_source, 1, &played[queued]);
    }
    return queued;
}

void AudioPlayer::streamingLoop(uint32_t offsetFrame)
{
    // play2d starts the source while holding this lock. Until then the
    // source may still be stopped from its previous sound, which is no want
    // of data: its queue is the three unplayed buffers.
    {
        std::lock_guard<std::mutex> started(_sleepMutex);
    }
    AudioDecoder decoder;
    if (decoder.open(_cache->getFileFullPath().c_str())) {
        const uint32_t queueFrames = _cache->getQueueBufferFrames();
        const uint32_t bytesPerFrame = decoder.getBytesPerFrame();
        std::unique_ptr<char[]> block(new (std::nothrow) char[static_cast<size_t>(queueFrames) * bytesPerFrame]);
        if (block) {
            std::memset(block.get(), 0, static_cast<size_t>(queueFrames) * bytesPerFrame);
            if (offsetFrame != 0) {
                decoder.seek(offsetFrame);
            }
            StreamReader reader{decoder,
                                block.get(),
                                queueFrames,
                                bytesPerFrame,
                                decoder.getSampleRate(),
                                _cache->getDuration(),
                                _cache->getFormat(),
                                false};
            while (!_destroyed.load()) {
                ALint sourceState = 0;
                alGetSourcei(_source, AL_SOURCE_STATE, &sourceState);
                if (sourceState == AL_PLAYING) {
                    refillProcessedBuffers(reader);
                } else if (sourceState == AL_STOPPED) {
                    // Only destroy stops the source on purpose, and it ends
                    // this thread first: stopped here, it played all it had
                    // before this thread came round. It goes on from the
                    // next frames, unless it was paused meanwhile.
                    std::lock_guard<std::mutex> pauseLock(_pauseMutex);
                    if (!_paused && refillProcessedBuffers(reader) > 0) {
                        alSourcePlay(_source);
                    }
                }
                std::unique_lock<std::mutex> sleepLock(_sleepMutex);
                if (_destroyed.load() || reader.ending) {
                    break;
                }
                _sleepCondition.wait_for(sleepLock, kStreamingSleep);
            }
        }
    }
    decoder.close();
    // Set after the last start of the source: a stopped source whose thread
    // has exited has ended.
    _streamingThreadExited.store(true);
}

void AudioPlayer::destroy()
{
    if (_destroyed.exchange(true)) {
        return;
    }
    bool loadWasStarted = _cache != nullptr && _cache->getState() != AudioCache::State::INITIAL;
    if (_cache == nullptr || loadWasStarted) {
        if (loadWasStarted) {
            while (!_cache->isLoadingFinished()) {
                std::this_thread::sleep_for(kPlayerPollInterval);
            }
        }
        // A start under way has finished once this lock is ours.
        {
            std::lock_guard<std::mutex> wait(_playMutex);
        }

        if (_streaming.load() && _streamingThread.joinable()) {
            while (!_streamingThreadExited.load()) {
                _sleepCondition.notify_one();
                std::this_thread::sleep_for(kPlayerPollInterval);
            }
            _streamingThread.join();
        }
    }
    if (_source != 0) {
        alSourceStop(_source);
        alSourcei(_source, AL_BUFFER, 0);
    }
    _removeRequested.store(true);
    _ready.store(false);
}

void AudioPlayer::pause()
{
    std::lock_guard<std::mutex> pauseLock(_pauseMutex);
    _paused = true;
    alSourcePause(_source);
}

void AudioPlayer::resume()
{
    std::lock_guard<std::mutex> pauseLock(_pauseMutex);
    _paused = false;
    if (_streaming.load()) {
        ALint sourceState = 0;
        alGetSourcei(_source, AL_SOURCE_STATE, &sourceState);
        if (sourceState == AL_STOPPED) {
            // Played from its head, the queue would repeat what was heard:
            // the thread refills it first, or, at the file's end, the sound
            // has ended and the engine's update finishes it.
            _sleepCondition.notify_one();
            return;
        }
    }
    alSourcePlay(_source);
}

bool AudioPlayer::setLoop(bool loop)
{
    if (_destroyed.load()) {
        return false;
    }
    _loop.store(loop);
    return true;
}

bool AudioPlayer::setTime(float seconds)
{
    if (seconds >= 0.0f && _cache != nullptr && seconds < _cache->getDuration() && !_destroyed.load()) {
        _currentTime.store(seconds);
        _timeDirty.store(true);
        return true;
    }
    return false;
}

} // namespace experimental
} // namespace fw
