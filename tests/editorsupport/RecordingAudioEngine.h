// A stand-in for the simple audio engine that plays nothing and writes down
// every call it gets, one line each, for tests of what the editor's audio
// component asks of the engine.
#pragma once

#include <string>
#include <vector>

#include "audio/SimpleAudioEngine.h"

namespace fw::test {

// Turns a call to the engine into one string in `calls`, its name followed by its arguments with
// spaces between, so that a test can compare a whole run of calls in order. Queries are written
// down too and answer with fixed values, whatever the setters were given. A test keeps the pointer
// from install() to read `calls`, and must drop it once the facade's end() has let the engine go.
class RecordingAudioEngine : public Resonance::SimpleAudioEngine {
public:
    // Installs a new one as the engine's facade, which owns it until end().
    static RecordingAudioEngine* install()
    {
        auto* engine = new RecordingAudioEngine();
        Resonance::SimpleAudioEngine::setInstance(engine);
        return engine;
    }

    void preloadBackgroundMusic(const char* path) override { log("preloadBackgroundMusic " + text(path)); }
    void playBackgroundMusic(const char* path, bool loop) override
    {
        log("playBackgroundMusic " + text(path) + " " + flag(loop));
    }
    void stopBackgroundMusic(bool release) override { log("stopBackgroundMusic " + flag(release)); }
    void pauseBackgroundMusic() override { log("pauseBackgroundMusic"); }
    void resumeBackgroundMusic() override { log("resumeBackgroundMusic"); }
    void rewindBackgroundMusic() override { log("rewindBackgroundMusic"); }
    // The comma operator logs first and then yields the answer, so a query leaves its line as
    // well.
    bool willPlayBackgroundMusic() override { return log("willPlayBackgroundMusic"), true; }
    bool isBackgroundMusicPlaying() override { return log("isBackgroundMusicPlaying"), true; }
    // Differs from the effects volume of 0.75, so a result shows which of the two was asked for.
    float getBackgroundMusicVolume() override { return log("getBackgroundMusicVolume"), 0.25f; }
    void setBackgroundMusicVolume(float v) override { log("setBackgroundMusicVolume " + std::to_string(v)); }
    float getEffectsVolume() override { return log("getEffectsVolume"), 0.75f; }
    void setEffectsVolume(float v) override { log("setEffectsVolume " + std::to_string(v)); }
    unsigned int playEffect(const char* path, bool loop, float pitch, float pan, float gain) override
    {
        // std::to_string gives floats six decimals: a pitch of 1 is written as 1.000000.
        log("playEffect " + text(path) + " " + flag(loop) + " " + std::to_string(pitch) + " " + std::to_string(pan) +
            " " + std::to_string(gain));
        // Raised before it is returned: the first effect gets 101, and clearing `calls` does not
        // start the ids again.
        return ++nextId;
    }
    void pauseEffect(unsigned int id) override { log("pauseEffect " + std::to_string(id)); }
    void pauseAllEffects() override { log("pauseAllEffects"); }
    void resumeEffect(unsigned int id) override { log("resumeEffect " + std::to_string(id)); }
    void resumeAllEffects() override { log("resumeAllEffects"); }
    void stopEffect(unsigned int id) override { log("stopEffect " + std::to_string(id)); }
    void stopAllEffects() override { log("stopAllEffects"); }
    void preloadEffect(const char* path) override { log("preloadEffect " + text(path)); }
    void unloadEffect(const char* path) override { log("unloadEffect " + text(path)); }

    std::vector<std::string> calls;
    unsigned int nextId = 100;

private:
    void log(const std::string& call) { calls.push_back(call); }
    // Building a std::string from a null pointer is undefined, so a null path gets a text of its
    // own.
    static std::string text(const char* s) { return s ? s : "(null)"; }
    static std::string flag(bool b) { return b ? "1" : "0"; }
};

} // namespace fw::test
