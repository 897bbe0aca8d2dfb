// The component through which editor-made scenes and layouts attach sound to
// a node. Every playback operation forwards to the simple audio engine; the
// component keeps only a file, a loop flag and the id of the effect it last
// started. Playable frames of a timeline start and stop it.
#pragma once

#include <cstdint>
#include <string>

#include "2d/fwProtocols.h"
#include "editor-support/atelier/EditorComponent.h"

namespace atelier {

class ComAudio : public EditorComponent<ComAudio, fw::PlayableProtocol> {
public:
    static const std::string COMPONENT_NAME; // "FWComAudio"

    // Reads a scene file's entry (a SceneComponentData): "FWBackgroundAudio"
    // starts its music at once, "FWComAudio" preloads its effect.
    bool serialize(void* data) override;
    // No script notification.
    void onEnter() override;
    // Both stop the background music and every effect of the program.
    void onExit() override;
    void onAdd() override;
    void onRemove() override;

    // Plays the file as an effect with the loop flag, keeping its id.
    void start() override;
    // Stops the effect that start last played.
    void stop() override;

    // The simple audio engine's own end.
    void end();
    // Also makes the path the file and clears the loop flag.
    void preloadBackgroundMusic(const char* filePath);
    void playBackgroundMusic(const char* filePath, bool loop);
    void playBackgroundMusic(const char* filePath);
    void playBackgroundMusic();
    void stopBackgroundMusic(bool releaseData);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool willPlayBackgroundMusic();
    bool isBackgroundMusicPlaying();
    float getBackgroundMusicVolume();
    void setBackgroundMusicVolume(float volume);
    float getEffectsVolume();
    void setEffectsVolume(float volume);
    unsigned int playEffect(const char* filePath, bool loop);
    unsigned int playEffect(const char* filePath);
    unsigned int playEffect();
    void pauseEffect(unsigned int soundId);
    void pauseAllEffects();
    void resumeEffect(unsigned int soundId);
    void resumeAllEffects();
    void stopEffect(unsigned int soundId);
    void stopAllEffects();
    // Also makes the path the file and clears the loop flag.
    void preloadEffect(const char* filePath);
    void unloadEffect(const char* filePath);

    // The fields alone; the engine is not touched.
    void setFile(const char* filePath) { _filePath = filePath ? filePath : ""; }
    const char* getFile() const { return _filePath.c_str(); }
    void setLoop(bool loop) { _loop = loop; }
    bool isLoop() const { return _loop; }

private:
    std::string _filePath;
    bool _loop = false;
    uint32_t _startedSoundId = 0;
};

} // namespace atelier
