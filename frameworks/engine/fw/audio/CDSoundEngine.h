// The simple audio engine's effects: short sounds held whole in OpenAL
// buffers on a context of the engine's own. Up to 32 sources are divided into
// source groups; a play in a group takes the group's next source in turn
// (skipping playing ones in a non-interruptible group, and always skipping
// sources held by a CDSoundSource). Sound ids index a buffer table that grows
// in steps of 16. A master gain with a mute switch, and an enable switch.
#pragma once

#include <AL/alc.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Ref.h"

namespace Resonance {

// The play was refused: engine disabled or not working, sound not loaded,
// group blocked.
constexpr uint32_t kCDPlayRefused = 0xFEEDBAB;
// No source could be taken, or OpenAL failed to start it.
constexpr uint32_t kCDNoFreeSource = 0xFEEDFAC;

constexpr int CD_SOURCE_LIMIT = 32;
constexpr int CD_BUFFERS_START = 64;
constexpr int CD_BUFFERS_INCREMENT = 16;
constexpr float CD_SAMPLE_RATE_DEFAULT = 44100.0f;

enum CDBufferState { CD_BS_EMPTY = 0, CD_BS_LOADED = 1, CD_BS_FAILED = 2 };

struct _bufferInfo {
    uint32_t bufferId = 0;
    int bufferState = CD_BS_EMPTY;
    int format = 0;
    int sizeInBytes = 0;
    int frequencyInHertz = 0;
};

struct _sourceInfo {
    bool usable = false;
    uint32_t sourceId = 0;
    uint32_t attachedBufferId = 0;
};

struct _sourceGroup {
    int startIndex = 0;
    int currentIndex = 0;
    int totalSources = 0;
    bool enabled = false; // true blocks the group
    bool nonInterruptible = false;
    // Engine source index * 2, plus 1 while a CDSoundSource holds it.
    std::vector<int> sourceStatuses;
};

// What shares the mute and enable switches of an interruption target group.
class CDAudioInterruptProtocol {
public:
    virtual ~CDAudioInterruptProtocol() = default;
    virtual bool mute() const = 0;
    virtual void setMute(bool mute) = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
};

class CDSoundSource;
class CDBufferLoadRequest;

// Shared by its owners (the audio manager, the buffer managers and every
// CDSoundSource), since the audio manager may create it on a thread of its
// own where engine objects may not be made.
class CDSoundEngine : public std::enable_shared_from_this<CDSoundEngine>, public CDAudioInterruptProtocol {
public:
    // The engine may be not functioning (no device); null without memory.
    static std::shared_ptr<CDSoundEngine> create();
    ~CDSoundEngine() override;

    // The mixer rate for the next OpenAL set-up (the device's output rate).
    static void setMixerSampleRate(float sampleRate);

    void defineSourceGroups(const std::vector<int>& counts);
    void defineSourceGroups(const int* counts, int total);
    void setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible);
    // Note the sense: true blocks the group (and stops its sources).
    void setSourceGroupEnabled(int sourceGroupId, bool enabled);
    bool sourceGroupEnabled(int sourceGroupId) const;
    int sourceGroupTotal() const { return static_cast<int>(_sourceGroups.size()); }
    int sourceTotal() const { return sourceTotal_; }

    bool loadBuffer(int soundId, const std::string& filePath);
    bool loadBufferFromData(int soundId, const void* soundData, int format, int size, int freq);
    // Loads on a thread of its own, in order; posts "kCDN_AsynchLoadComplete".
    void loadBuffersAsynchronously(const std::vector<CDBufferLoadRequest>& loadRequests);
    bool unloadBuffer(int soundId);
    bool validateBufferId(int soundId);
    float bufferDurationInSeconds(int soundId);
    int bufferSizeInBytes(int soundId);
    int bufferFrequencyInHertz(int soundId);
    int bufferTotal();

    uint32_t playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop);
    // Autoreleased, holding a source of the group; null when none is free.
    CDSoundSource* soundSourceForSound(int soundId, int sourceGroupId);
    void stopSound(uint32_t sourceId);
    void pauseSound(uint32_t sourceId);
    void resumeSound(uint32_t sourceId);
    void stopAllSounds();
    void pauseAllSounds();
    void resumeAllSounds();
    void stopSourceGroup(int sourceGroupId);

    float masterGain();
    void setMasterGain(float newGainValue);
    bool mute() const override { return mute_; }
    void setMute(bool newMuteValue) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabledValue) override;

    ALCcontext* openALContext() const { return _context; }
    int lastErrorCode() const { return lastErrorCode_.load(); }
    bool functioning() const { return functioning_.load(); }
    float asynchLoadProgress() const { return asynchLoadProgress_.load(); }
    void setAsynchLoadProgress(float progress) { asynchLoadProgress_.store(progress); }
    bool getGainWorks() const { return getGainWorks_; }

    // The audio manager takes the context away during an interruption and
    // gives it back afterwards; meanwhile every OpenAL step of the engine
    // fails as it would without a current context.
    bool isContextCurrent() const { return _context != nullptr && _contextCurrent.load(); }
    void setContextCurrent(bool current) { _contextCurrent.store(current); }
    // The context to make current for the engine's calls, null while taken away.
    ALCcontext* currentContext() const { return isContextCurrent() ? _context : nullptr; }

private:
    friend class CDSoundSource;

    CDSoundEngine() = default;
    bool init();
    bool _initOpenAL();
    void _lazyInitOpenAL();
    void _generateSources();
    void _generateBuffers(int startIndex, int endIndex);
    bool _resizeBuffers(int increment);
    void _testGetGain();
    int _getSourceIndexForSourceGroup(int sourceGroupId);
    void _freeSourceGroups();
    // The buffer could not be reached for want of a context: marked failed,
    // the error kept; returns false.
    bool _failBufferWithoutContext(int soundId);
    // Makes the AL calls on one source in the engine's context, while the
    // engine works; any AL error they leave is cleared.
    void withSource(uint32_t sourceId, void (*calls)(uint32_t));
    // Runs the action on every source in use, while the engine works.
    void forEachUsableSource(void (CDSoundEngine::*action)(uint32_t));
    bool _unloadBufferLocked(int soundId);
    bool _loadBufferFromDataLocked(int soundId, const void* soundData, int format, int size, int freq);
    bool _validBufferLocked(int soundId) const;
    void _lockSource(int sourceIndex, bool lock);
    bool _attachSound(int sourceIndex, int soundId, int* error);
    void _joinLoaders();

    // Guarded by _mutexBufferLoad: loads may run on a loader thread while the
    // main thread plays.
    std::vector<_bufferInfo> _buffers;
    _sourceInfo _sources[CD_SOURCE_LIMIT];
    std::vector<_sourceGroup> _sourceGroups;
    ALCdevice* _device = nullptr;
    ALCcontext* _context = nullptr;
    std::atomic<bool> _contextCurrent{true};
    float _preMuteGain = 1.0f;
    mutable std::mutex _mutexBufferLoad;
    bool mute_ = false;
    bool enabled_ = true;
    std::atomic<int> lastErrorCode_{0};
    std::atomic<bool> functioning_{false};
    std::atomic<float> asynchLoadProgress_{0.0f};
    bool getGainWorks_ = false;
    int sourceTotal_ = 0;

    std::mutex _loaderMutex;
    std::vector<std::thread> _loaders;
};

// One source of the engine held for a caller who drives it directly. While
// it exists, the engine's plays skip its source.
class CDSoundSource : public fw::Ref, public CDAudioInterruptProtocol {
public:
    static CDSoundSource* create(uint32_t sourceId, int sourceIndex, std::shared_ptr<CDSoundEngine> engine);
    ~CDSoundSource() override;
    bool init(uint32_t sourceId, int sourceIndex, std::shared_ptr<CDSoundEngine> engine);

    void setPitch(float pitch);
    float pitch();
    void setGain(float gain);
    float gain();
    void setPan(float pan);
    float pan();
    void setLooping(bool looping);
    bool looping();
    bool isPlaying();
    bool play();
    bool pause();
    bool stop();
    bool rewind();
    bool setSoundId(int soundId);
    int soundId() const { return _soundId; }
    float durationInSeconds();
    bool mute() const override { return mute_; }
    void setMute(bool newMuteValue) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabledValue) override;
    int lastError() const { return lastError_; }
    uint32_t sourceId() const { return _sourceId; }
    int sourceIndex() const { return _sourceIndex; }

private:
    friend class CDSoundEngine;
    CDSoundSource() = default;

    int lastError_ = 0;
    uint32_t _sourceId = 0;
    int _sourceIndex = -1;
    // Held, so that a source kept past the engine's end cannot reach freed memory.
    std::shared_ptr<CDSoundEngine> _engine;
    int _soundId = -1;
    float _preMuteGain = 1.0f;
    bool enabled_ = true;
    bool mute_ = false;
};

class CDBufferLoadRequest {
public:
    CDBufferLoadRequest(int soundId, const std::string& filePath) : _soundId(soundId), _filePath(filePath) {}
    int soundId() const { return _soundId; }
    const std::string& filePath() const { return _filePath; }

private:
    int _soundId;
    std::string _filePath;
};

} // namespace Resonance
