// What the playback engine needs to play one sound file: either the whole
// file decoded into one OpenAL buffer, or, for a file above 1 MiB of PCM, the
// first three 0.1 s stretches from which a player's streaming thread goes on.
// One cache per file path; a worker thread loads it and then runs the play
// callbacks (on that thread) and the load callbacks (on the main thread).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace fw {

class Scheduler;

namespace experimental {

class AudioCache {
public:
    enum class State { INITIAL = 0, LOADING = 1, READY = 2, FAILED = 3 };

    static constexpr uint32_t INVALID_BUFFER_ID = 0xFFFFFFFF;
    // A file whose PCM is larger than this is streamed.
    static constexpr uint32_t WHOLE_DATA_LIMIT = 0x100000;
    static constexpr int QUEUE_BUFFER_COUNT = 3;
    static constexpr float QUEUE_BUFFER_SECONDS = 0.1f;

    // Load callbacks are handed to the main thread through this scheduler.
    explicit AudioCache(Scheduler* scheduler);
    // Waits for a load under way (or for its task to be dropped), then frees
    // the data. Callbacks still waiting are dropped uncalled. Main thread.
    ~AudioCache();
    AudioCache(const AudioCache&) = delete;
    AudioCache& operator=(const AudioCache&) = delete;

    // The task to queue on a worker: it loads the file unless the cache was
    // destroyed first. A task destroyed without having run counts as a
    // skipped load, so the cache's destruction never waits for it.
    std::function<void()> makeLoadTask();
    // The load itself; runs on a worker thread.
    void readDataTask(unsigned int selfId);

    // Runs the callback when the load ends (on the loading thread), or at
    // once, on this thread, when it has ended already.
    void addPlayCallback(const std::function<void()>& callback);
    // Main thread: the callback gets the load's success on the main thread
    // after the load, or at once when it has ended already.
    void addLoadCallback(const std::function<void(bool)>& callback);

    void setFileFullPath(const std::string& path) { _fileFullPath = path; }
    const std::string& getFileFullPath() const { return _fileFullPath; }

    State getState() const { return _state.load(); }
    bool isDestroyed() const { return _destroyed->load(); }
    bool isLoadingFinished() const { return _loadingFinished.load(); }
    unsigned int getId() const { return _id; }
    int getFormat() const { return _format; }
    int getSampleRate() const { return _sampleRate; }
    float getDuration() const { return _duration; }
    uint32_t getTotalFrames() const { return _totalFrames; }
    uint32_t getFramesRead() const { return _framesRead.load(); }
    uint32_t getBufferId() const { return _bufferId; }
    // Frames per streaming buffer; 0 for a file held whole.
    uint32_t getQueueBufferFrames() const { return _queBufferFrames; }
    const char* getQueueBuffer(int i) const { return _queueBuffers[i].get(); }
    int getQueueBufferSize(int i) const { return _queueBufferSizes[i]; }

private:
    void invokingPlayCallbacks();
    void invokingLoadCallbacks();
    bool loadStreamed(class AudioDecoder& decoder, uint32_t bytesPerFrame);
    bool loadWhole(class AudioDecoder& decoder, uint32_t bytesPerFrame);

    Scheduler* _scheduler;

    int _format = -1;
    int _sampleRate = 0;
    float _duration = 0.0f;
    uint32_t _totalFrames = 0;
    std::atomic<uint32_t> _framesRead{0};
    uint32_t _bufferId = INVALID_BUFFER_ID;
    // Decoded whole data until it is handed to OpenAL, which keeps a copy.
    std::unique_ptr<char[]> _pcmData;
    std::unique_ptr<char[]> _queueBuffers[QUEUE_BUFFER_COUNT];
    int _queueBufferSizes[QUEUE_BUFFER_COUNT] = {0, 0, 0};
    uint32_t _queBufferFrames = 0;

    std::mutex _playCallbackMutex;
    std::vector<std::function<void()>> _playCallbacks;
    std::vector<std::function<void(bool)>> _loadCallbacks;

    std::mutex _loadMutex;
    std::atomic<State> _state{State::INITIAL};
    // Shared with the load task and the queued main-thread functions, which
    // may outlive the cache.
    std::shared_ptr<std::atomic<bool>> _destroyed;
    std::string _fileFullPath;
    unsigned int _id;
    std::atomic<bool> _taskMade{false};
    std::atomic<bool> _loadingFinished{false};
    std::atomic<bool> _loadSkipped{false};
};

} // namespace experimental
} // namespace fw
