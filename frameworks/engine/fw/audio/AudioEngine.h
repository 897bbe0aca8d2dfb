// The scripts' way to play sound files: every member is static and runs on
// the main thread. Hands out audio ids, keeps one record per playing id,
// enforces the instance limits (a global maximum and, per profile, a count
// and a minimum delay between starts) and forwards every operation to the
// OpenAL playback engine, which it creates on first use with four loading
// threads.
#pragma once

#include <functional>
#include <string>

namespace fw {
namespace experimental {

class AudioEngineImpl;

// Limits shared by every sound started under one name.
class AudioProfile {
public:
    std::string name;
    // Most live instances; 0 means no limit.
    unsigned int maxInstances = 0;
    // Least seconds between two starts; at or below 0.0001 means no limit.
    double minDelay = 0.0;
};

class AudioEngine {
public:
    enum class AudioState {
        ERROR = -1,
        INITIALIZING = 0,
        PLAYING = 1,
        PAUSED = 2,
    };

    static constexpr int INVALID_AUDIO_ID = -1;
    static constexpr float TIME_UNKNOWN = -1.0f;
    static constexpr int MAX_INSTANCES = 24;

    // Creates the playback engine and the loading threads when missing;
    // false when there is no audio device.
    static bool lazyInit();
    // Stops everything and releases the playback engine, the loading threads
    // and the default profile; the next call that needs them creates them anew.
    static void end();

    // The id of the new sound, or -1: no device, missing file, a limit
    // reached, or no free source. Volume is clamped to [0, 1].
    static int play2d(const std::string& filePath, bool loop = false, float volume = 1.0f,
                      const AudioProfile* profile = nullptr);

    static void setLoop(int audioID, bool loop);
    static bool isLoop(int audioID);
    static void setVolume(int audioID, float volume);
    static float getVolume(int audioID);
    static void pause(int audioID);
    static void pauseAll();
    static void resume(int audioID);
    static void resumeAll();
    // Stops without calling the finish function.
    static void stop(int audioID);
    static void stopAll();
    static bool setCurrentTime(int audioID, float seconds);
    static float getCurrentTime(int audioID);
    // -1.0 until the sound has started.
    static float getDuration(int audioID);
    static AudioState getState(int audioID);
    // Called once with (id, file path as given to play2d) when the sound
    // ends by itself, after the id has left the engine.
    static void setFinishCallback(int audioID, const std::function<void(int, const std::string&)>& callback);

    static int getMaxAudioInstance();
    // Accepts 1 to 24.
    static bool setMaxAudioInstance(int maxInstances);

    // Stops the file's sounds (no finish calls) and drops its loaded data.
    static void uncache(const std::string& filePath);
    static void uncacheAll();

    static AudioProfile* getProfile(int audioID);
    static AudioProfile* getProfile(const std::string& profileName);
    // Created on first use; from then on it limits sounds started without a
    // profile.
    static AudioProfile* getDefaultProfile();

    // Loads the file ahead; the callback gets the success on the main
    // thread (at once for a missing or already loaded file).
    static void preload(const std::string& filePath) { preload(filePath, nullptr); }
    static void preload(const std::string& filePath, std::function<void(bool)> callback);

    // The playback engine, null before lazyInit and after end.
    static AudioEngineImpl* getPlaybackEngine();

    // Told about each profile record the engine owns (the default one and
    // one per profile name it has played under) just before end() frees it,
    // so that whoever was handed its address can let go of it. One observer;
    // null for none.
    using ProfileReleaseObserver = void (*)(AudioProfile* profile);
    static void setProfileReleaseObserver(ProfileReleaseObserver observer);

private:
    friend class AudioEngineImpl;

    // Drops an instance from every table.
    static void remove(int audioID);
    // Queues a loading task on the worker threads; dropped when there are none.
    static void addTask(std::function<void()> task);
    // The playback engine started the sound.
    static void markPlaying(int audioID);
    // The path the id was started with; empty when it is not registered.
    static std::string filePathOf(int audioID);
};

} // namespace experimental
} // namespace fw
