// The simple audio engine: one background music stream and any number of
// short effects. Resonance::SimpleAudioEngine is what the engine and the
// scripts call: it turns file names into full paths and forwards to the
// platform engine (Resonance::platform::SimpleAudioEngine), which plays
// music through the audio manager's background-music channel and effects on
// source group 0 of the manager's sound engine. Nothing starts the platform
// engine but an operation that takes a file name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Resonance {

class CDAudioManager;
class CDBufferManager;
class CDSoundEngine;
class CDSoundSource;

class SimpleAudioEngine {
public:
    // Null only when the allocation fails.
    static SimpleAudioEngine* getInstance();
    // Destroys the facade and, once started, the platform engine, the audio
    // manager and its sound engine; the next use makes them anew.
    static void end();
    // The facade when it exists, without making one.
    static SimpleAudioEngine* peekInstance();
    // Puts a facade of the caller's (a test's recording one) in place of the
    // current one, which is destroyed; it is owned from then on as a made one
    // is and goes with end(). Null leaves none, so the next use makes one.
    static void setInstance(SimpleAudioEngine* engine);

    virtual void preloadBackgroundMusic(const char* filePath);
    virtual void playBackgroundMusic(const char* filePath, bool loop = false);
    // The release flag changes nothing.
    virtual void stopBackgroundMusic(bool releaseData = false);
    virtual void pauseBackgroundMusic();
    virtual void resumeBackgroundMusic();
    virtual void rewindBackgroundMusic();
    virtual bool willPlayBackgroundMusic();
    virtual bool isBackgroundMusicPlaying();
    virtual float getBackgroundMusicVolume();
    // Clamped to [0, 1]; NaN becomes 1.
    virtual void setBackgroundMusicVolume(float volume);
    virtual float getEffectsVolume();
    virtual void setEffectsVolume(float volume);
    // The OpenAL source playing the effect, or 0xFEEDBAB / 0xFEEDFAC.
    virtual unsigned int playEffect(const char* filePath, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                                    float gain = 1.0f);
    virtual void pauseEffect(unsigned int soundId);
    virtual void pauseAllEffects();
    virtual void resumeEffect(unsigned int soundId);
    virtual void resumeAllEffects();
    virtual void stopEffect(unsigned int soundId);
    virtual void stopAllEffects();
    virtual void preloadEffect(const char* filePath);
    virtual void unloadEffect(const char* filePath);

    virtual ~SimpleAudioEngine();

protected:
    SimpleAudioEngine() = default;
};

namespace platform {

// The platform engine: holds the audio manager, its sound engine and a
// buffer manager on that engine.
class SimpleAudioEngine {
public:
    static SimpleAudioEngine* sharedEngine();
    static void end();

    void preloadBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying();
    bool willPlayBackgroundMusic();
    uint32_t playEffect(const std::string& filePath, bool loop);
    uint32_t playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain);
    void stopEffect(uint32_t soundId);
    void pauseEffect(uint32_t soundId);
    void resumeEffect(uint32_t soundId);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void preloadEffect(const std::string& filePath);
    void unloadEffect(const std::string& filePath);
    bool mute() const { return _mute; }
    void setMute(bool muteValue);
    bool enabled() const { return _enabled; }
    void setEnabled(bool enabledValue);
    float backgroundMusicVolume();
    void setBackgroundMusicVolume(float volume);
    float effectsVolume();
    void setEffectsVolume(float volume);
    // Autoreleased; null when the file cannot be loaded or no source is free.
    CDSoundSource* soundSourceForFile(const std::string& filePath);

    ~SimpleAudioEngine();

private:
    SimpleAudioEngine() = default;
    bool init();

    CDAudioManager* _audioManager = nullptr;
    std::shared_ptr<CDSoundEngine> _soundEngine;
    std::unique_ptr<CDBufferManager> _bufferManager;
    bool _mute = false;
    bool _enabled = true;
};

} // namespace platform
} // namespace Resonance
