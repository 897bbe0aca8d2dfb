// The process-wide owner of the simple audio engine's sound: the one sound
// engine for effects, two music channels (channel 0 is the background music)
// that stream files through a file player, the audio-session category chosen
// from a mode, and the handling of the application resigning, returning and
// being interrupted. CDBufferManager gives each sound file a sound id of the
// engine and loads it once; CDAudioInterruptTargetGroup passes one mute and
// one enable switch on to many objects.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "audio/CDAudioFilePlayer.h"
#include "audio/CDSoundEngine.h"

namespace Resonance {

enum tAudioManagerMode {
    kAudioModeAmbient = 0,
    kAudioModeSoloAmbient = 1,
    kAudioModeMusicUnlessOtherAudio = 2,
    kAudioModePlayback = 3,
    kAudioModePlayAndRecord = 4,
};

enum tAudioManagerResignBehavior {
    kResignDoNothing = 0,
    kResignPauseSources = 1,
    kResignStopSources = 2,
};

enum tAudioManagerState {
    kAMStateUninitialised = 0,
    kAMStateInitialising = 1,
    kAMStateInitialised = 2,
};

enum tAudioSourceChannel {
    kASC_Left = 0,
    kASC_Right = 1,
};

class CDLongAudioSource;

// Both optional: the default does nothing.
class CDLongAudioSourceDelegate {
public:
    virtual ~CDLongAudioSourceDelegate() = default;
    virtual void cdAudioSourceDidFinishPlaying(CDLongAudioSource* audioSource) { (void)audioSource; }
    virtual void cdAudioSourceFileDidChange(CDLongAudioSource* audioSource) { (void)audioSource; }
};

// One music channel: one file at a time, streamed. A file that cannot be
// opened leaves the channel silent.
class CDLongAudioSource : public CDAudioInterruptProtocol {
public:
    CDLongAudioSource() = default;
    ~CDLongAudioSource() override;
    CDLongAudioSource(const CDLongAudioSource&) = delete;
    CDLongAudioSource& operator=(const CDLongAudioSource&) = delete;

    // The loaded path again restarts the file from its beginning and plays it.
    void load(const std::string& filePath);
    void play();
    void stop();
    void pause();
    // Always plays, from the beginning.
    void rewind();
    // Nothing after stop.
    void resume();
    bool isPlaying() const;

    float volume() const { return _volume; }
    void setVolume(float volume);
    bool mute() const override { return _mute; }
    void setMute(bool muteValue) override;
    bool enabled() const override { return _enabled; }
    // Disabling stops the file and puts it back to its beginning; play does
    // nothing while disabled.
    void setEnabled(bool enabledValue) override;
    int64_t numberOfLoops() const { return _numberOfLoops; }
    void setNumberOfLoops(int64_t loopCount);
    bool paused() const { return _paused; }
    bool systemPaused() const { return _systemPaused; }
    void setSystemPaused(bool systemPaused) { _systemPaused = systemPaused; }
    CDAudioFilePlayer* audioSourcePlayer() const { return _audioSourcePlayer.get(); }
    const std::string& audioSourceFilePath() const { return _audioSourceFilePath; }
    CDLongAudioSourceDelegate* delegate() const { return _delegate; }
    void setDelegate(CDLongAudioSourceDelegate* delegate) { _delegate = delegate; }
    bool backgroundMusic() const { return _backgroundMusic; }
    void setBackgroundMusic(bool backgroundMusic) { _backgroundMusic = backgroundMusic; }
    // 0 until the first load, 1 from then on.
    int state() const { return _state; }

    // The file player's callbacks.
    void audioPlayerDidFinishPlaying(bool successfully);
    void audioPlayerBeginInterruption() {}
    void audioPlayerEndInterruption();

private:
    std::unique_ptr<CDAudioFilePlayer> _audioSourcePlayer;
    std::string _audioSourceFilePath;
    int64_t _numberOfLoops = 0;
    float _volume = 1.0f;
    CDLongAudioSourceDelegate* _delegate = nullptr; // not owned
    bool _mute = false;
    bool _enabled = true;
    bool _backgroundMusic = false;
    bool _paused = false;
    bool _stopped = false;
    bool _systemPaused = false;
    int _state = 0;
};

class CDAudioManager : public CDLongAudioSourceDelegate, public CDAudioInterruptProtocol {
public:
    // Created on first use, with the configured mode (mode 2 when none was
    // configured); posts "kCDN_AudioManagerInitialised".
    static CDAudioManager* sharedManager();
    static int sharedManagerState();
    static void configure(int mode);
    // Creates the shared manager on a thread of its own, once.
    static void initAsynchronously(int mode);
    // Releases the shared manager (waiting for an asynchronous creation).
    static void end();
    // The pause between two activations of the session after an
    // interruption (0.5 s); tests shorten it.
    static void setActivationRetryInterval(float seconds);

    void setMode(int mode);
    int mode() const { return _mode; }
    bool isOtherAudioPlaying() const;
    bool isDeviceMuted() const;
    bool audioSessionSetActive(bool active);
    bool audioSessionSetCategory(const std::string& category);
    const std::string& audioSessionCategory() const { return _audioSessionCategory; }
    bool audioSessionActive() const { return _audioSessionActive; }

    // Channel 0 or 1; anything else is no channel.
    CDLongAudioSource* audioSourceForChannel(int channel) const;
    CDLongAudioSource* audioSourceLoad(const std::string& filePath, int channel);

    const std::shared_ptr<CDSoundEngine>& soundEngine() const { return _soundEngine; }
    CDLongAudioSource* backgroundMusic() const { return _backgroundMusic; }
    bool willPlayBackgroundMusic() const { return _willPlayBackgroundMusic; }
    bool isBackgroundMusicPlaying() const;
    void preloadBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();

    bool mute() const override { return _mute; }
    void setMute(bool muteValue) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabledValue) override;

    // Called when the background music ends by itself.
    void setBackgroundMusicCompletionListener(std::function<void()> listener);

    void setResignBehavior(int resignBehavior, bool autoHandle);
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationWillTerminate();

    void cdAudioSourceDidFinishPlaying(CDLongAudioSource* audioSource) override;

    void beginInterruption() { audioSessionInterrupted(); }
    void endInterruption() { audioSessionResumed(); }
    void audioSessionInterrupted();
    void audioSessionResumed();
    bool interrupted() const { return _interrupted; }
    void badAlContextHandler();

private:
    CDAudioManager() = default;
    ~CDAudioManager() override;
    bool init(int mode);

    std::shared_ptr<CDSoundEngine> _soundEngine;
    CDLongAudioSource* _backgroundMusic = nullptr;
    std::vector<std::unique_ptr<CDLongAudioSource>> _audioSourceChannels;
    std::string _audioSessionCategory;
    int _mode = kAudioModeMusicUnlessOtherAudio;
    std::function<void()> _backgroundMusicCompletionListener;
    bool _willPlayBackgroundMusic = false;
    bool _mute = false;
    bool _resigned = false;
    bool _interrupted = false;
    bool _audioSessionActive = false;
    bool _enabled = true;
    bool _isObservingAppEvents = false;
    int _resignBehavior = kResignDoNothing;
};

class CDBufferManager {
public:
    explicit CDBufferManager(std::shared_ptr<CDSoundEngine> soundEngine);

    // The file's sound id; with create, loads an unknown file into a free id
    // (-1 when the file cannot be loaded, the id going back for the next).
    int bufferForFile(const std::string& filePath, bool create);
    void releaseBufferForFile(const std::string& filePath);

private:
    std::unordered_map<std::string, int> _loadedBuffers;
    std::vector<int> _freedBuffers;
    std::shared_ptr<CDSoundEngine> _soundEngine;
    int _nextBufferId = 0;
};

// Targets are not owned: each must outlive its place in the group.
class CDAudioInterruptTargetGroup : public CDAudioInterruptProtocol {
public:
    CDAudioInterruptTargetGroup();

    void addAudioInterruptTarget(CDAudioInterruptProtocol* target);
    void removeAudioInterruptTarget(CDAudioInterruptProtocol* target);
    bool mute() const override { return _mute; }
    void setMute(bool muteValue) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabledValue) override;

private:
    std::vector<CDAudioInterruptProtocol*> _children;
    bool _mute = false;
    bool _enabled = true;
};

} // namespace Resonance
