// Plays a sound effect through the simple audio engine, at once.
#pragma once

#include <string>

#include "2d/actions/ActionInstant.h"

namespace scenebuilder {

class SBSoundEffect : public fw::ActionInstant {
public:
    // Autoreleased.
    static SBSoundEffect* create(const std::string& soundFile, float pitch, float pan, float gain);

    SBSoundEffect* clone() const override;
    // The same sound again.
    SBSoundEffect* reverse() const override;
    // Plays the file once at pitch 1, pan 0 and gain 1: documents made by the
    // editor sound as they did in it, whatever the keyframe stores.
    void update(float time) override;

    const std::string& getSoundFile() const { return _soundFile; }
    float getPitch() const { return _pitch; }
    float getPan() const { return _pan; }
    float getGain() const { return _gain; }

protected:
    SBSoundEffect() = default;

    std::string _soundFile;
    float _pitch = 0.0f;
    float _pan = 0.0f;
    float _gain = 0.0f;
};

} // namespace scenebuilder
