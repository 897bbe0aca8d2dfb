/*
 * Forwards audio calls in two layers. The facade resolves file names to full paths, clamps volumes
 * and passes each call to a lazily created platform engine, which drives the audio manager for
 * music and the sound engine for effects. Preloading or playing a file starts the platform engine;
 * the other facade calls do nothing, or return false or zero, until that has happened. An effect
 * goes from path to buffer id through the buffer manager, then to a source in group 0, and the id
 * returned by the play is what later pause, resume and stop calls take. Ending tears both layers
 * down and clears the started flag, so a later play builds them again.
 */
#include "audio/SimpleAudioEngine.h"

#include <cmath>
#include <mutex>
#include <new>

#include "audio/CDAudioManager.h"
#include "platform/FileUtils.h"

namespace Resonance {

namespace {

// Read and written without a lock, unlike s_engine, so facade calls belong on one thread.
SimpleAudioEngine* s_facade = nullptr;
// Whether a file name operation has started the platform engine.
bool s_started = false;

std::string fullPath(const char* filePath)
{
    // A null name is replaced by an empty one before the lookup, because a string cannot be built
    // from a null pointer.
    return fw::FileUtils::getInstance()->fullPathForFilename(filePath != nullptr ? filePath : "");
}

// For calls that must not bring audio up by themselves. Callers have to handle null, which means
// either that nothing has started the engine or that creating it failed.
platform::SimpleAudioEngine* startedEngine()
{
    return s_started ? platform::SimpleAudioEngine::sharedEngine() : nullptr;
}

platform::SimpleAudioEngine* startEngine()
{
    // Set before the creation is tried, so it stays true after a failure. Later calls through
    // startedEngine() then try the creation again, and end() still runs the platform teardown.
    s_started = true;
    return platform::SimpleAudioEngine::sharedEngine();
}

// fmin and fmax prefer the number, so NaN becomes 1.
float clampVolume(float volume)
{
    // The order matters for NaN: fmin runs first and turns it into 1, which fmax keeps; with fmax
    // innermost it would become 0. Ordinary values clamp as expected, so 1.7 gives 1 and -0.5
    // gives 0.
    return static_cast<float>(std::fmax(std::fmin(static_cast<double>(volume), 1.0), 0.0));
}

} // namespace

// --- the facade ---------------------------------------------------------

SimpleAudioEngine* SimpleAudioEngine::getInstance()
{
    if (s_facade == nullptr) {
        s_facade = new (std::nothrow) SimpleAudioEngine();
    }
    return s_facade;
}

SimpleAudioEngine* SimpleAudioEngine::peekInstance()
{
    return s_facade;
}

void SimpleAudioEngine::setInstance(SimpleAudioEngine* engine)
{
    // Passing the current facade again must change nothing, or it would be deleted and then kept
    // as a dangling pointer. The platform engine and s_started are left alone, so music and
    // effects carry on across a swap.
    if (engine != s_facade) {
        delete s_facade;
        s_facade = engine;
    }
}

void SimpleAudioEngine::end()
{
    if (s_facade != nullptr) {
        delete s_facade;
        s_facade = nullptr;
    }
    if (s_started) {
        platform::SimpleAudioEngine::end();
    }
    // Without this reset, a mere query after the teardown would go through startedEngine() and
    // create the platform engine again.
    s_started = false;
}

SimpleAudioEngine::~SimpleAudioEngine() = default;

void SimpleAudioEngine::preloadBackgroundMusic(const char* filePath)
{
    const std::string path = fullPath(filePath);
    if (platform::SimpleAudioEngine* engine = startEngine()) {
        engine->preloadBackgroundMusic(path);
    }
}

void SimpleAudioEngine::playBackgroundMusic(const char* filePath, bool loop)
{
    const std::string path = fullPath(filePath);
    if (platform::SimpleAudioEngine* engine = startEngine()) {
        engine->playBackgroundMusic(path, loop);
    }
}

void SimpleAudioEngine::stopBackgroundMusic(bool releaseData)
{
    (void)releaseData;
    if (platform::SimpleAudioEngine* engine = startedEngine()) {
        engine->stopBackgroundMusic();
    }
}

void SimpleAudioEngine::pauseBackgroundMusic()
{
    if (platform::SimpleAudioEngine* engine = startedEngine()) {
        engine->pauseBackgroundMusic();
    }
}

void SimpleAudioEngine::resumeBackgroundMusic()
{
    if (platform::SimpleAudioEngine* engine = startedEngine()) {
        engine->resumeBackgroundMusic();
    }
}

void SimpleAudioEngine::rewindBackgroundMusic()
{
    if (platform::SimpleAudioEngine* engine = startedEngine()) {
        engine->rewindBackgroundMusic();
    }
}

bool SimpleAudioEngine::willPlayBackgroundMusic()
{
    platform::SimpleAudioEngine* engine = startedEngine();
    return engine != nullptr && engine->willPlayBackgroundMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying()
{
    platform::SimpleAudioEngine* engine = startedEngine();
    return engine != nullptr && engine->isBackgroundMusicPlaying();
}

float SimpleAudioEngine::getBackgroundMusicVolume()
{
    platform::SimpleAudioEngine* engine = startedEngine();
    // Zero here can also mean that the engine has not started, not that someone set the volume to
    // zero.
    return engine != nullptr ? engine->backgroundMusicVolume() : 0.0f;
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume)
{
    // A volume set before the first preload or play is dropped, not remembered for later.
    // setEffectsVolume() behaves the same way.
    if (platform::SimpleAudioEngine* engine = startedEngine()) {
        engine->setBackgroundMusicVolume(clampVolume(volume));
    }
}

float SimpleAudioEngine::getEffectsVolume()
{
    platform::SimpleAudioEngine* engine = startedEngine();
    return engine != nullptr ? engine->effectsVolume() : 0.0f;
}

void SimpleAudioEngine::setEffectsVolume(float volume)
{
    if (platform::SimpleAudioEngine* engine = startedEngine()) {
        engine->setEffectsVolume(clampVolume(volume));
    }
}

unsigned int SimpleAudioEngine::playEffect(const char* filePath, bool loop, float pitch, float pan, float gain)
{
    const std::string path = fullPath(filePath);
    platform::SimpleAudioEngine* engine = startEngine();
    return engine != nullptr ? engine->playEffect(path, loop, pitch, pan, gain) : kCDPlayRefused;
}

void SimpleAudioEngine::pauseEffect(unsigned int soundId)
{
    if (platform::SimpleAudioEngine* engine = startedEngine()) {
        engine->pauseEffect(soundId);
    }
}

void SimpleAudioEngine::pauseAllEffects()
{
    if (platform::SimpleAudioEngine* engine = startedEngine()) {
        engine->pauseAllEffects();
    }
}

void SimpleAudioEngine::resumeEffect(unsigned int soundId)
{
    if (platform::SimpleAudioEngine* engine = startedEngine()) {
        engine->resumeEffect(soundId);
    }
}

void SimpleAudioEngine::resumeAllEffects()
{
    if (platform::SimpleAudioEngine* engine = startedEngine()) {
        engine->resumeAllEffects();
    }
}

void SimpleAudioEngine::stopEffect(unsigned int soundId)
{
    if (platform::SimpleAudioEngine* engine = startedEngine()) {
        engine->stopEffect(soundId);
    }
}

void SimpleAudioEngine::stopAllEffects()
{
    if (platform::SimpleAudioEngine* engine = startedEngine()) {
        engine->stopAllEffects();
    }
}

void SimpleAudioEngine::preloadEffect(const char* filePath)
{
    const std::string path = fullPath(filePath);
    if (platform::SimpleAudioEngine* engine = startEngine()) {
        engine->preloadEffect(path);
    }
}

void SimpleAudioEngine::unloadEffect(const char* filePath)
{
    // Resolved the same way as in preloadEffect() and playEffect(), so the buffer manager is asked
    // about the path it was given when loading. Before the start there is nothing to unload, so
    // the engine is not created for this.
    const std::string path = fullPath(filePath);
    if (platform::SimpleAudioEngine* engine = startedEngine()) {
        engine->unloadEffect(path);
    }
}

// --- the platform engine ------------------------------------------------

namespace platform {

namespace {
std::mutex s_engineMutex;
SimpleAudioEngine* s_engine = nullptr;
} // namespace

SimpleAudioEngine* SimpleAudioEngine::sharedEngine()
{
    // Held through init() as well, so two threads cannot each build an engine. The mutex is not
    // recursive, so nothing reached from init() may call sharedEngine().
    std::lock_guard<std::mutex> lock(s_engineMutex);
    if (s_engine == nullptr) {
        auto* engine = new (std::nothrow) SimpleAudioEngine();
        if (engine == nullptr || !engine->init()) {
            // Covers both failures, since deleting null is harmless. s_engine stays null, so the
            // next call starts over.
            delete engine;
            return nullptr;
        }
        s_engine = engine;
    }
    return s_engine;
}

void SimpleAudioEngine::end()
{
    SimpleAudioEngine* engine = nullptr;
    {
        // The pointer is detached under the lock, and the teardown runs after the lock is
        // released.
        std::lock_guard<std::mutex> lock(s_engineMutex);
        engine = s_engine;
        s_engine = nullptr;
    }
    if (engine != nullptr) {
        engine->_audioManager = nullptr;
    }
    // Runs even when there is no engine, because a failed init() can leave an audio manager
    // behind. The engine is deleted after this, so its shared reference keeps the sound engine
    // alive while the manager goes away, and its buffer manager is destroyed before that reference
    // is dropped.
    CDAudioManager::end();
    delete engine;
}

bool SimpleAudioEngine::init()
{
    _audioManager = CDAudioManager::sharedManager();
    if (_audioManager == nullptr) {
        return false;
    }
    // Shared with the audio manager, whereas the manager itself is held as a plain pointer that
    // end() clears.
    _soundEngine = _audioManager->soundEngine();
    _bufferManager.reset(new (std::nothrow) CDBufferManager(_soundEngine));
    if (!_bufferManager) {
        return false;
    }
    _mute = false;
    _enabled = true;
    return true;
}

SimpleAudioEngine::~SimpleAudioEngine() = default;

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& filePath)
{
    _audioManager->preloadBackgroundMusic(filePath);
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath)
{
    // Loops by default here, while the facade's default is to play once; the facade passes its
    // flag explicitly and does not use this overload.
    playBackgroundMusic(filePath, true);
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath, bool loop)
{
    _audioManager->playBackgroundMusic(filePath, loop);
}

void SimpleAudioEngine::stopBackgroundMusic()
{
    _audioManager->stopBackgroundMusic();
}

void SimpleAudioEngine::pauseBackgroundMusic()
{
    _audioManager->pauseBackgroundMusic();
}

void SimpleAudioEngine::resumeBackgroundMusic()
{
    _audioManager->resumeBackgroundMusic();
}

void SimpleAudioEngine::rewindBackgroundMusic()
{
    _audioManager->rewindBackgroundMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying()
{
    return _audioManager->isBackgroundMusicPlaying();
}

bool SimpleAudioEngine::willPlayBackgroundMusic()
{
    return _audioManager->willPlayBackgroundMusic();
}

uint32_t SimpleAudioEngine::playEffect(const std::string& filePath, bool loop)
{
    return playEffect(filePath, loop, 1.0f, 0.0f, 1.0f);
}

uint32_t SimpleAudioEngine::playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain)
{
    // This id indexes the sound engine's buffer table. It is not the value returned to the caller,
    // which is an OpenAL source id or one of the two refusal codes.
    const int soundId = _bufferManager->bufferForFile(filePath, true);
    if (soundId == -1) {
        return kCDPlayRefused;
    }
    return _soundEngine->playSound(soundId, 0, pitch, pan, gain, loop);
}

// Despite its name, soundId is the source id that playEffect() returned, not a buffer id; the same
// holds for pauseEffect() and resumeEffect().
void SimpleAudioEngine::stopEffect(uint32_t soundId)
{
    _soundEngine->stopSound(soundId);
}

void SimpleAudioEngine::pauseEffect(uint32_t soundId)
{
    _soundEngine->pauseSound(soundId);
}

void SimpleAudioEngine::resumeEffect(uint32_t soundId)
{
    _soundEngine->resumeSound(soundId);
}

void SimpleAudioEngine::pauseAllEffects()
{
    _soundEngine->pauseAllSounds();
}

void SimpleAudioEngine::resumeAllEffects()
{
    _soundEngine->resumeAllSounds();
}

void SimpleAudioEngine::stopAllEffects()
{
    _soundEngine->stopAllSounds();
}

void SimpleAudioEngine::preloadEffect(const std::string& filePath)
{
    // The result is dropped, so a failed preload goes unreported; a later playEffect() asks for
    // the buffer again and returns kCDPlayRefused if that fails too.
    _bufferManager->bufferForFile(filePath, true);
}

void SimpleAudioEngine::unloadEffect(const std::string& filePath)
{
    _bufferManager->releaseBufferForFile(filePath);
}

void SimpleAudioEngine::setMute(bool muteValue)
{
    // Compared with this class's own copy, so repeating a value does not reach the manager, even
    // if the manager's state was changed directly in between. setEnabled() works the same way.
    if (muteValue != _mute) {
        _mute = muteValue;
        _audioManager->setMute(muteValue);
    }
}

void SimpleAudioEngine::setEnabled(bool enabledValue)
{
    if (enabledValue != _enabled) {
        _enabled = enabledValue;
        _audioManager->setEnabled(enabledValue);
    }
}

float SimpleAudioEngine::backgroundMusicVolume()
{
    return _audioManager->backgroundMusic()->volume();
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume)
{
    _audioManager->backgroundMusic()->setVolume(volume);
}

float SimpleAudioEngine::effectsVolume()
{
    return _soundEngine->masterGain();
}

void SimpleAudioEngine::setEffectsVolume(float volume)
{
    // This is the gain of the whole sound engine, separate from the gain given to each
    // playEffect() call.
    _soundEngine->setMasterGain(volume);
}

CDSoundSource* SimpleAudioEngine::soundSourceForFile(const std::string& filePath)
{
    const int soundId = _bufferManager->bufferForFile(filePath, true);
    if (soundId == -1) {
        return nullptr;
    }
    // The source comes out of group 0, the group playEffect() uses, so each one held leaves one
    // fewer for ordinary effects until it is destroyed.
    return _soundEngine->soundSourceForSound(soundId, 0);
}

} // namespace platform
} // namespace Resonance
