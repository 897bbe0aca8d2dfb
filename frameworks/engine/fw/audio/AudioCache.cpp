#include "audio/AudioCache.h"

#include <AL/al.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include "audio/AudioDecoder.h"
#include "audio/AudioLog.h"
#include "base/Scheduler.h"

namespace fw {
namespace experimental {

namespace {

std::atomic<unsigned int> s_nextCacheId{1};

constexpr char kReadDataTaskName[] = "void fw::experimental::AudioCache::readDataTask(unsigned int)";
constexpr auto kPollInterval = std::chrono::milliseconds(5);

// Resolves a load task exactly once: by running it, or, when the task is
// dropped unrun (the worker pool stopped first), by marking the load skipped.
struct LoadTicket {
    AudioCache* cache;
    std::shared_ptr<std::atomic<bool>> destroyed;
    std::atomic<bool>* loadSkipped;
    bool ran = false;

    ~LoadTicket()
    {
        if (!ran) {
            loadSkipped->store(true);
        }
    }
};

} // namespace

AudioCache::AudioCache(Scheduler* scheduler)
    : _scheduler(scheduler), _destroyed(std::make_shared<std::atomic<bool>>(false)), _id(s_nextCacheId++)
{
}

AudioCache::~AudioCache()
{
    _destroyed->store(true);
    if (_taskMade.load()) {
        while (!_loadingFinished.load() && !_loadSkipped.load()) {
            std::this_thread::sleep_for(kPollInterval);
        }
    }
    // A load still in its end steps has left them once this lock is ours.
    {
        std::lock_guard<std::mutex> wait(_loadMutex);
    }

    if (getState() == State::READY && _bufferId != INVALID_BUFFER_ID && alIsBuffer(_bufferId)) {
        alDeleteBuffers(1, &_bufferId);
        _bufferId = INVALID_BUFFER_ID;
    }
    if (_pcmData) {
        if (getState() != State::READY) {
            audioLog(audiolog::kCacheBufferNotReady, static_cast<void*>(this), _id, static_cast<int>(getState()));
        }
        // OpenAL holds its own copy of the data, so nothing reads this block
        // once the buffer is gone: it is freed at once.
        _pcmData.reset();
    }
}

std::function<void()> AudioCache::makeLoadTask()
{
    _taskMade.store(true);
    auto ticket = std::make_shared<LoadTicket>();
    ticket->cache = this;
    ticket->destroyed = _destroyed;
    ticket->loadSkipped = &_loadSkipped;
    return [ticket]() {
        if (ticket->ran) {
            return;
        }
        ticket->ran = true;
        if (ticket->destroyed->load()) {
            ticket->loadSkipped->store(true);
        } else {
            ticket->cache->readDataTask(ticket->cache->getId());
        }
    };
}

void AudioCache::readDataTask(unsigned int /*selfId*/)
{
    std::lock_guard<std::mutex> loadLock(_loadMutex);
    _state.store(State::LOADING);

    AudioDecoder decoder;
    if (decoder.open(_fileFullPath.c_str())) {
        const uint32_t total = decoder.getTotalFrames();
        const uint32_t bytesPerFrame = decoder.getBytesPerFrame();
        _format = decoder.getChannelCount() > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        _sampleRate = static_cast<int>(decoder.getSampleRate());
        _duration = static_cast<float>(total) / static_cast<float>(decoder.getSampleRate());
        _totalFrames = total;

        // In 64 bits: a long file's size must not wrap into a small one.
        uint64_t dataSize = static_cast<uint64_t>(bytesPerFrame) * total;
        bool ready =
            dataSize > WHOLE_DATA_LIMIT ? loadStreamed(decoder, bytesPerFrame) : loadWhole(decoder, bytesPerFrame);
        if (ready) {
            _state.store(State::READY);
        }
    }

    // End steps. The final state is in place before the last play callbacks
    // run, so a player that asks to be started meanwhile is either in the list
    // or started (or refused) at once, never left waiting.
    decoder.close();
    if (getState() != State::READY) {
        _state.store(State::FAILED);
        if (_bufferId != INVALID_BUFFER_ID && alIsBuffer(_bufferId)) {
            alDeleteBuffers(1, &_bufferId);
        }
        _bufferId = INVALID_BUFFER_ID;
        _pcmData.reset();
    }
    invokingPlayCallbacks();
    invokingLoadCallbacks();
    _loadingFinished.store(true);
}

bool AudioCache::loadStreamed(AudioDecoder& decoder, uint32_t bytesPerFrame)
{
    _queBufferFrames = static_cast<uint32_t>(static_cast<float>(decoder.getSampleRate()) * QUEUE_BUFFER_SECONDS);
    if (_queBufferFrames == 0) {
        audioLog(audiolog::kCacheNoQueueFrames);
        return false;
    }
    const size_t size = static_cast<size_t>(_queBufferFrames) * bytesPerFrame;
    for (int i = 0; i < QUEUE_BUFFER_COUNT; ++i) {
        _queueBuffers[i].reset(new (std::nothrow) char[size]);
        if (!_queueBuffers[i]) {
            return false;
        }
        _queueBufferSizes[i] = static_cast<int>(size);
        decoder.readFixedFrames(_queBufferFrames, _queueBuffers[i].get());
    }
    return true;
}

bool AudioCache::loadWhole(AudioDecoder& decoder, uint32_t bytesPerFrame)
{
    const uint32_t reportedTotal = decoder.getTotalFrames();
    const uint32_t chunk = std::min(
        static_cast<uint32_t>(static_cast<float>(decoder.getSampleRate()) * QUEUE_BUFFER_SECONDS * 3), reportedTotal);

    // Some readers deliver frames past the count they report: gather them.
    if (!decoder.seek(reportedTotal)) {
        audioLog(audiolog::kCacheSeekEnd, reportedTotal);
        return false;
    }
    std::vector<char> extra;
    {
        std::unique_ptr<char[]> block(new (std::nothrow) char[static_cast<size_t>(chunk) * bytesPerFrame]);
        if (!block) {
            return false;
        }
        // A file that keeps delivering far past its count is cut at the size
        // of a whole-data file rather than filling the memory.
        while (extra.size() < WHOLE_DATA_LIMIT) {
            uint32_t got = decoder.read(chunk, block.get());
            if (got == 0) {
                break;
            }
            extra.insert(extra.end(), block.get(), block.get() + static_cast<size_t>(got) * bytesPerFrame);
        }
    }
    const uint32_t extraFrames = static_cast<uint32_t>(extra.size() / bytesPerFrame);
    const uint32_t total = reportedTotal + extraFrames;
    _totalFrames = total;
    const size_t dataSize = static_cast<size_t>(total) * bytesPerFrame;

    if (!decoder.seek(0)) {
        audioLog(audiolog::kCacheSeekStart);
        return false;
    }
    _pcmData.reset(new (std::nothrow) char[dataSize]);
    if (!_pcmData) {
        return false;
    }
    std::memset(_pcmData.get(), 0, dataSize);
    if (extraFrames > 0) {
        std::memcpy(_pcmData.get() + dataSize - static_cast<size_t>(extraFrames) * bytesPerFrame, extra.data(),
                    static_cast<size_t>(extraFrames) * bytesPerFrame);
    }

    alGetError();
    alGenBuffers(1, &_bufferId);
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        audioLog(audiolog::kCacheBufferFailed, kReadDataTaskName, error);
        _bufferId = INVALID_BUFFER_ID;
        return false;
    }
    if (_destroyed->load()) {
        return false;
    }

    // The whole file is decoded before OpenAL gets it: its buffers take a
    // copy, so the data cannot be filled in while the sound already plays.
    uint32_t remaining = reportedTotal;
    while (_framesRead.load() < reportedTotal) {
        uint32_t want = std::min(remaining, chunk);
        uint32_t got = decoder.read(want, _pcmData.get() + static_cast<size_t>(_framesRead.load()) * bytesPerFrame);
        if (got == 0) {
            break; // the frames never read stay zero
        }
        _framesRead += got;
        remaining -= got;
        if (_destroyed->load()) {
            return false;
        }
    }
    _framesRead += extraFrames;

    alBufferData(_bufferId, _format, _pcmData.get(), static_cast<ALsizei>(dataSize), _sampleRate);
    error = alGetError();
    _pcmData.reset();
    if (error != AL_NO_ERROR) {
        audioLog(audiolog::kCacheBufferFailed, kReadDataTaskName, error);
        return false;
    }
    return true;
}

void AudioCache::addPlayCallback(const std::function<void()>& callback)
{
    std::lock_guard<std::mutex> lock(_playCallbackMutex);
    switch (getState()) {
    case State::INITIAL:
    case State::LOADING:
        _playCallbacks.push_back(callback);
        break;
    case State::READY:
    case State::FAILED:
        callback();
        break;
    default:
        audioLog(audiolog::kCachePlayCallbackState, static_cast<int>(getState()));
        break;
    }
}

void AudioCache::addLoadCallback(const std::function<void(bool)>& callback)
{
    switch (getState()) {
    case State::INITIAL:
    case State::LOADING:
        _loadCallbacks.push_back(callback);
        break;
    case State::READY:
        callback(true);
        break;
    case State::FAILED:
        callback(false);
        break;
    default:
        audioLog(audiolog::kCacheLoadCallbackState, static_cast<int>(getState()));
        break;
    }
}

void AudioCache::invokingPlayCallbacks()
{
    std::lock_guard<std::mutex> lock(_playCallbackMutex);
    for (auto& callback : _playCallbacks) {
        callback();
    }
    _playCallbacks.clear();
}

void AudioCache::invokingLoadCallbacks()
{
    if (_destroyed->load() || _scheduler == nullptr) {
        return;
    }
    std::shared_ptr<std::atomic<bool>> destroyed = _destroyed;
    _scheduler->performFunctionInEngineThread([destroyed, this]() {
        if (destroyed->load()) {
            return;
        }
        bool success = getState() == State::READY;
        // A callback may uncache this very file: the list is taken out first
        // and the walk stops once the cache is gone.
        std::vector<std::function<void(bool)>> callbacks;
        callbacks.swap(_loadCallbacks);
        for (auto& callback : callbacks) {
            if (destroyed->load()) {
                break;
            }
            callback(success);
        }
    });
}

} // namespace experimental
} // namespace fw
