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

void AudioPlayer::streamingLoop(uint32_t offsetFrame)
{
    AudioDecoder decoder;
    if (decoder.open(_cache->getFileFullPath().c_str())) {
        const uint32_t queueFrames = _cache->getQueueBufferFrames();
        const uint32_t bytesPerFrame = decoder.getBytesPerFrame();
        const uint32_t sampleRate = decoder.getSampleRate();
        const float duration = _cache->getDuration();
        const int format = _cache->getFormat();
        std::unique_ptr<char[]> block(new (std::nothrow) char[static_cast<size_t>(queueFrames) * bytesPerFrame]);
        if (block) {
            std::memset(block.get(), 0, static_cast<size_t>(queueFrames) * bytesPerFrame);
            if (offsetFrame != 0) {
                decoder.seek(offsetFrame);
            }
            bool ending = false;
            while (!_destroyed.load()) {
                ALint sourceState = 0;
                alGetSourcei(_source, AL_SOURCE_STATE, &sourceState);
                if (sourceState == AL_PLAYING) {
                    ALint processed = 0;
                    alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
                    for (; processed > 0; --processed) {
                        if (_timeDirty.exchange(false)) {
                            decoder.seek(static_cast<uint32_t>(_currentTime.load() * static_cast<float>(sampleRate)));
                        } else {
                            float time = _currentTime.load() + AudioCache::QUEUE_BUFFER_SECONDS;
                            if (time > duration) {
                                time = _loop.load() ? 0.0f : duration;
                            }
                            _currentTime.store(time);
                        }
                        uint32_t framesRead = decoder.readFixedFrames(queueFrames, block.get());
                        if (framesRead == 0) {
                            if (_loop.load()) {
                                decoder.seek(0);
                                framesRead = decoder.readFixedFrames(queueFrames, block.get());
                            } else {
                                ending = true;
                                break;
                            }
                        }
                        ALuint buffer = 0;
                        alSourceUnqueueBuffers(_source, 1, &buffer);
                        alBufferData(buffer, format, block.get(), static_cast<ALsizei>(framesRead * bytesPerFrame),
                                     static_cast<ALsizei>(sampleRate));
                        alSourceQueueBuffers(_source, 1, &buffer);
                    }
                }
                std::unique_lock<std::mutex> sleepLock(_sleepMutex);
                if (_destroyed.load() || ending) {
                    break;
                }
                _sleepCondition.wait_for(sleepLock, kStreamingSleep);
            }
        }
    }
    decoder.close();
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
