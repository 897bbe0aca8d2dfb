// The OpenAL playback engine behind AudioEngine: it opens the default device
// and a context once, keeps a fixed pool of 24 sources, one cache per file
// path and one player per audio id, starts a player as soon as its file is
// loaded, and every 0.05 s removes ended players, calls their finish
// functions and gives their sources back. Created and deleted by AudioEngine.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "audio/AudioCache.h"
#include "base/Ref.h"

namespace fw {

class Scheduler;

namespace experimental {

class AudioEngineSessionHandler;
class AudioPlayer;

class AudioEngineImpl : public Ref {
public:
    static constexpr int MAX_SOURCES = 24;
    static constexpr float UPDATE_INTERVAL = 0.05f;

    AudioEngineImpl();
    // Destroys the players left (joining their streaming threads) before
    // the caches and sources they use, then closes the context and device.
    ~AudioEngineImpl() override;

    // False without an audio device or when the sources cannot be made.
    bool init();

    // The id of the new player, or -1 without a device, a free source or
    // memory. The sound starts when its file is loaded.
    int play2d(const std::string& filePath, bool loop, float volume);
    // The path's cache, loading it when new; never null.
    AudioCache* preload(const std::string& filePath, std::function<void(bool)> callback);

    // Per-id operations, for ids this engine handed out; unknown ids are ignored.
    void setVolume(int audioID, float volume);
    void setLoop(int audioID, bool loop);
    bool pause(int audioID);
    bool resume(int audioID);
    // The player stays until the next update.
    void stop(int audioID);
    void stopAll();
    float getDuration(int audioID);
    float getCurrentTime(int audioID);
    bool setCurrentTime(int audioID, float seconds);
    void setFinishCallback(int audioID, const std::function<void(int, const std::string&)>& callback);

    void uncache(const std::string& filePath);
    void uncacheAll();

    // Scheduled while there are players.
    void update(float dt);

    // The player of an id this engine handed out and has not removed yet,
    // else null. Main thread.
    AudioPlayer* findPlayer(int audioID) const;
    bool isUpdateScheduled() const { return _updateScheduled; }

private:
    // The play callback a cache runs when its load ends.
    void _play2d(AudioCache* cache, int audioID);
    void destroyPlayersOf(const AudioCache* cache);

    uint32_t _sources[MAX_SOURCES] = {};
    bool _sourcesMade = false;
    std::unordered_map<uint32_t, bool> _sourceInUse;
    std::unordered_map<std::string, AudioCache> _caches;
    std::unordered_map<int, AudioPlayer*> _players;
    // Guards insertion and erasure in _players on the main thread against the
    // lookup (and start) of a player on a loading thread.
    std::mutex _playersMutex;
    bool _updateScheduled = false;
    int _nextAudioID = 0;
    Scheduler* _scheduler = nullptr; // retained
    std::unique_ptr<AudioEngineSessionHandler> _sessionHandler;
    // Set by the destructor; functions queued for the main thread hold a share.
    std::shared_ptr<std::atomic<bool>> _destroyed;
};

} // namespace experimental
} // namespace fw
