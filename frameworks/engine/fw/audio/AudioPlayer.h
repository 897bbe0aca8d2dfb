// One playing sound on one OpenAL source. A file held whole plays from its
// cache's buffer; a streamed file plays through three queued buffers of the
// player's own, refilled by the player's streaming thread, which also loops
// and seeks, and starts the source again when it ran dry before the thread
// came round (a stalled thread, a detached context). destroy stops the
// source and waits for every thread that may still touch the player.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace fw {
namespace experimental {

class AudioCache;

class AudioPlayer {
public:
    static constexpr int QUEUE_BUFFER_COUNT = 3;

    AudioPlayer() = default;
    // Destroys the player if that has not happened, then frees its buffers.
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // Main thread, before the play callback is queued.
    void setCache(AudioCache* cache) { _cache = cache; }
    void setSource(uint32_t source) { _source = source; }

    // Starts the source on the cache's data; runs on the loading thread or,
    // when the file was loaded before, on the main thread. False (and a
    // removal request) when the cache is not ready, OpenAL refuses, or the
    // player was destroyed first.
    bool play2d();
    // Main thread. Returns at once the second time.
    void destroy();

    // False once destroyed; a streaming thread reads the flag at its next buffer.
    bool setLoop(bool loop);
    // Seeks a streamed sound at its next refilled buffer; false outside
    // [0, duration) or once destroyed.
    bool setTime(float seconds);

    // Main thread, on a started sound; the caller reads alGetError after.
    // A paused streamed sound whose source ran dry stays stopped until
    // resumed: a pause is not a want of data.
    void pause();
    // Plays a paused source on; a streamed one that ran dry meanwhile is
    // refilled and started by its thread instead, as the queue it holds has
    // been played.
    void resume();

    bool isReady() const { return _ready.load(); }
    bool isRemoveRequested() const { return _removeRequested.load(); }
    bool isStreaming() const { return _streaming.load(); }
    bool isLoop() const { return _loop.load(); }
    // A streamed sound can end only once this holds: its thread read the
    // file to its end (or could not read it). Until then a stopped source
    // ran short of data and is started again.
    bool hasStreamEnded() const { return _streamingThreadExited.load(); }
    // Position of a streamed sound as its thread counts it.
    float getCurrentTime() const { return _currentTime.load(); }
    uint32_t getSource() const { return _source; }
    AudioCache* getCache() const { return _cache; }

    void setVolume(float volume) { _volume.store(volume); }
    float getVolume() const { return _volume.load(); }

    // Stored for the engine, which calls it when the sound ends by itself.
    std::function<void(int, const std::string&)> _finishCallback;

private:
    friend class AudioEngineImpl;

    void streamingLoop(uint32_t offsetFrame);
    // Streaming thread: the processed buffers refilled and queued again.
    struct StreamReader;
    int refillProcessedBuffers(StreamReader& reader);

    AudioCache* _cache = nullptr;
    std::atomic<float> _volume{1.0f};
    std::atomic<bool> _loop{false};
    std::atomic<bool> _destroyed{false};
    std::atomic<bool> _removeRequested{false};
    std::atomic<bool> _ready{false};
    uint32_t _source = 0;
    std::atomic<float> _currentTime{0.0f};
    std::atomic<bool> _streaming{false};
    uint32_t _bufferIds[QUEUE_BUFFER_COUNT] = {0, 0, 0};
    std::thread _streamingThread;
    std::condition_variable _sleepCondition;
    // Guards the streaming thread's sleep, and the start of playback against
    // destroy. Taken after _playMutex.
    std::mutex _sleepMutex;
    std::atomic<bool> _timeDirty{false};
    std::atomic<bool> _streamingThreadExited{false};
    // Held for the whole of play2d.
    std::mutex _playMutex;
    // Orders pause and resume against the streaming thread's restart of a
    // source that ran dry; _paused is read and written under it.
    std::mutex _pauseMutex;
    bool _paused = false;
};

} // namespace experimental
} // namespace fw
