// Plays one sound file streamed from disk for a music channel: volume, a
// loop count (-1 for ever, n for n + 1 plays), a play position, play, pause
// and stop, and a finished callback that runs on the main thread. All file
// players share one OpenAL device and context of their own, apart from the
// two engines' contexts, so an interruption of the effects does not touch
// the music. A thread per player keeps its three queued buffers filled.
#pragma once

#include <AL/alc.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioDecoder.h"

namespace fw {
class Scheduler;
}

namespace Resonance {

class CDAudioFilePlayer {
public:
    static constexpr int QUEUE_BUFFER_COUNT = 3;

    // Null when the file cannot be decoded or no output could be opened.
    static std::unique_ptr<CDAudioFilePlayer> create(const std::string& path);
    ~CDAudioFilePlayer();
    CDAudioFilePlayer(const CDAudioFilePlayer&) = delete;
    CDAudioFilePlayer& operator=(const CDAudioFilePlayer&) = delete;

    // Fills the queue so that play starts at once.
    bool prepareToPlay();
    bool play();
    // Both keep the position; play goes on from it.
    void pause();
    void stop();
    bool isPlaying() const { return _playing.load(); }

    void setVolume(float volume);
    float volume() const { return _volume.load(); }
    void setNumberOfLoops(int64_t loops);
    int64_t numberOfLoops() const { return _numberOfLoops.load(); }
    // Seconds from the start of the file.
    void setCurrentTime(double seconds);
    double currentTime();
    double duration() const { return _duration; }

    // Like the device's player, an interruption of the audio session pauses
    // a playing file; both run on the thread of the session's notice.
    void setInterruptionCallbacks(std::function<void()> began, std::function<void()> ended)
    {
        _interruptionBegan = std::move(began);
        _interruptionEnded = std::move(ended);
    }

    // Called on the main thread after the last loop ended by itself.
    void setFinishedCallback(std::function<void(bool successfully)> callback)
    {
        _finishedCallback = std::move(callback);
    }

private:
    struct QueuedBlock {
        uint32_t startFrame;
        uint32_t frames;
    };

    CDAudioFilePlayer() = default;
    bool open(const std::string& path);
    void onInterruption(int interruptionType);
    void streamingLoop();
    // The following run with _mutex held and the output context current.
    bool fillBuffer(uint32_t buffer);
    void fillIdle();
    void requeueFrom(uint32_t frame);
    void unqueueAll();
    void refill();
    uint32_t positionFrame();

    ALCcontext* _context = nullptr;
    fw::experimental::AudioDecoder _decoder;
    uint32_t _sampleRate = 0;
    uint32_t _totalFrames = 0;
    int _format = 0;
    double _duration = 0.0;
    uint32_t _blockFrames = 0;
    std::vector<char> _block;
    uint32_t _source = 0;
    uint32_t _buffers[QUEUE_BUFFER_COUNT] = {0, 0, 0};
    bool _alReady = false;

    std::mutex _mutex;
    std::condition_variable _wake;
    std::thread _thread;
    bool _quit = false;
    bool _prepared = false;
    // The decoder has no frame left to queue for this play.
    bool _ended = false;
    uint32_t _decodeFrame = 0;
    int64_t _loopsDone = 0;
    std::deque<QueuedBlock> _queued;
    // Buffers not in the source's queue, waiting for data.
    std::vector<uint32_t> _idle;
    std::atomic<bool> _playing{false};
    std::atomic<float> _volume{1.0f};
    std::atomic<int64_t> _numberOfLoops{0};

    fw::Scheduler* _scheduler = nullptr;
    std::function<void()> _interruptionBegan;
    std::function<void()> _interruptionEnded;
    bool _pausedByInterruption = false;
    std::function<void(bool)> _finishedCallback;
    // Cleared by the destructor; a finish queued for the main thread checks it.
    std::shared_ptr<std::atomic<bool>> _alive = std::make_shared<std::atomic<bool>>(true);
};

} // namespace Resonance
