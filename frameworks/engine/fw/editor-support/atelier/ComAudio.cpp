/*
 * Turns a scene entry into preloaded or playing sound and hands playback calls to the one shared
 * audio engine. The two preload methods record the file and clear the loop flag, the play
 * overloads without arguments read both back, and start keeps the id that stop needs. Music and
 * effects share that single file field, so the last preload or setFile decides what either of them
 * plays.
 */
#include "editor-support/atelier/ComAudio.h"

#include <new>

#include "audio/SimpleAudioEngine.h"
#include "base/fwCreate.h"
#include "editor-support/atelier/SceneFileEntry.h"
#include "platform/FileUtils.h"

namespace atelier {

const std::string ComAudio::COMPONENT_NAME = "FWComAudio";

namespace {

// Asked for at each call, so no pointer is held across end(). Callers take null as no engine:
// commands then do nothing and queries answer false or 0.
Resonance::SimpleAudioEngine* engine()
{
    return Resonance::SimpleAudioEngine::getInstance();
}

} // namespace

bool ComAudio::serialize(void* data)
{
    SceneFileEntry entry;
    if (!readSceneFileEntry(static_cast<const SceneComponentData*>(data), 4, &entry)) {
        return false;
    }
    // A binary entry that names no file is kept; a JSON one is not.
    const bool kept = entry.binary;
    // Set before the path is looked at, so a kept entry without a file still gets its name.
    setName(entry.name.empty() ? entry.className : entry.name);
    if (entry.path.empty()) {
        return kept;
    }
    const std::string fullPath = fw::FileUtils::getInstance()->fullPathForFilename(entry.path);
    if (entry.className == "FWBackgroundAudio") {
        preloadBackgroundMusic(fullPath.c_str());
        // Has to follow the preload, which clears the loop flag. The flag then also serves a later
        // playBackgroundMusic() without arguments.
        setLoop(entry.loop);
        playBackgroundMusic(fullPath.c_str(), entry.loop);
        return true;
    }
    // Nothing sounds yet: start() plays the preloaded file later.
    if (entry.className == COMPONENT_NAME) {
        // The entry's loop flag is not kept for effects.
        preloadEffect(fullPath.c_str());
        return true;
    }
    // An entry of any other class loads nothing, and its form alone decides the result.
    return kept;
}

void ComAudio::onEnter()
{
}

void ComAudio::onExit()
{
    // True asks the engine to release the music data as well, where stopBackgroundMusic() without
    // arguments passes false.
    stopBackgroundMusic(true);
    stopAllEffects();
}

void ComAudio::onAdd()
{
}

void ComAudio::onRemove()
{
    // Repeats the stops of onExit, so removal does not depend on an exit call to silence the
    // sound.
    stopBackgroundMusic(true);
    stopAllEffects();
}

void ComAudio::start()
{
    // A second start replaces the id: after effects 7 and 8, stop() reaches 8 only.
    _startedSoundId = playEffect();
}

void ComAudio::stop()
{
    stopEffect(_startedSoundId);
}

void ComAudio::end()
{
    Resonance::SimpleAudioEngine::end();
}

void ComAudio::preloadBackgroundMusic(const char* filePath)
{
    if (auto* audio = engine()) {
        audio->preloadBackgroundMusic(filePath);
    }
    // Runs with or without an engine, so the fields follow the last preload request.
    setFile(filePath);
    setLoop(false);
}

void ComAudio::playBackgroundMusic(const char* filePath, bool loop)
{
    // Leaves the file and loop fields alone: a later call without arguments goes back to the
    // recorded file.
    if (auto* audio = engine()) {
        audio->playBackgroundMusic(filePath, loop);
    }
}

void ComAudio::playBackgroundMusic(const char* filePath)
{
    // Plays once, whatever the loop flag says.
    playBackgroundMusic(filePath, false);
}

void ComAudio::playBackgroundMusic()
{
    playBackgroundMusic(_filePath.c_str(), _loop);
}

void ComAudio::stopBackgroundMusic(bool releaseData)
{
    if (auto* audio = engine()) {
        audio->stopBackgroundMusic(releaseData);
    }
}

void ComAudio::stopBackgroundMusic()
{
    stopBackgroundMusic(false);
}

void ComAudio::pauseBackgroundMusic()
{
    if (auto* audio = engine()) {
        audio->pauseBackgroundMusic();
    }
}

void ComAudio::resumeBackgroundMusic()
{
    if (auto* audio = engine()) {
        audio->resumeBackgroundMusic();
    }
}

void ComAudio::rewindBackgroundMusic()
{
    if (auto* audio = engine()) {
        audio->rewindBackgroundMusic();
    }
}

bool ComAudio::willPlayBackgroundMusic()
{
    auto* audio = engine();
    return audio && audio->willPlayBackgroundMusic();
}

bool ComAudio::isBackgroundMusicPlaying()
{
    auto* audio = engine();
    return audio && audio->isBackgroundMusicPlaying();
}

float ComAudio::getBackgroundMusicVolume()
{
    auto* audio = engine();
    // 0 also stands for no engine, so it does not prove that the volume was turned down.
    return audio ? audio->getBackgroundMusicVolume() : 0.0f;
}

void ComAudio::setBackgroundMusicVolume(float volume)
{
    if (auto* audio = engine()) {
        audio->setBackgroundMusicVolume(volume);
    }
}

float ComAudio::getEffectsVolume()
{
    auto* audio = engine();
    return audio ? audio->getEffectsVolume() : 0.0f;
}

void ComAudio::setEffectsVolume(float volume)
{
    if (auto* audio = engine()) {
        audio->setEffectsVolume(volume);
    }
}

unsigned int ComAudio::playEffect(const char* filePath, bool loop)
{
    auto* audio = engine();
    // The id returned is what the pause, resume and stop calls take; it is 0 without an engine.
    return audio ? audio->playEffect(filePath, loop, 1.0f, 0.0f, 1.0f) : 0;
}

unsigned int ComAudio::playEffect(const char* filePath)
{
    return playEffect(filePath, false);
}

unsigned int ComAudio::playEffect()
{
    return playEffect(_filePath.c_str(), _loop);
}

void ComAudio::pauseEffect(unsigned int soundId)
{
    if (auto* audio = engine()) {
        audio->pauseEffect(soundId);
    }
}

void ComAudio::pauseAllEffects()
{
    if (auto* audio = engine()) {
        audio->pauseAllEffects();
    }
}

void ComAudio::resumeEffect(unsigned int soundId)
{
    if (auto* audio = engine()) {
        audio->resumeEffect(soundId);
    }
}

void ComAudio::resumeAllEffects()
{
    if (auto* audio = engine()) {
        audio->resumeAllEffects();
    }
}

void ComAudio::stopEffect(unsigned int soundId)
{
    if (auto* audio = engine()) {
        audio->stopEffect(soundId);
    }
}

void ComAudio::stopAllEffects()
{
    if (auto* audio = engine()) {
        audio->stopAllEffects();
    }
}

void ComAudio::preloadEffect(const char* filePath)
{
    if (auto* audio = engine()) {
        audio->preloadEffect(filePath);
    }
    setFile(filePath);
    setLoop(false);
}

void ComAudio::unloadEffect(const char* filePath)
{
    if (auto* audio = engine()) {
        // The file field is kept, so playEffect() without arguments still names an unloaded file.
        audio->unloadEffect(filePath);
    }
}

} // namespace atelier
