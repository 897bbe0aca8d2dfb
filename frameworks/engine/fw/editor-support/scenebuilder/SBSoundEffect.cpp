/*
 * Carries a sound's path and levels through clone and reverse, and starts the sound when the
 * action is updated.
 */
#include "editor-support/scenebuilder/SBSoundEffect.h"

#include <new>

#include "audio/SimpleAudioEngine.h"
#include "base/fwCreate.h"

namespace scenebuilder {

SBSoundEffect* SBSoundEffect::create(const std::string& soundFile, float pitch, float pan, float gain)
{
    return fw::initAutoreleased(new (std::nothrow) SBSoundEffect(), [&](SBSoundEffect* action) {
        action->_soundFile = soundFile;
        action->_pitch = pitch;
        action->_pan = pan;
        action->_gain = gain;
        return true;
    });
}

SBSoundEffect* SBSoundEffect::clone() const
{
    return create(_soundFile, _pitch, _pan, _gain);
}

SBSoundEffect* SBSoundEffect::reverse() const
{
    return create(_soundFile, _pitch, _pan, _gain);
}

void SBSoundEffect::update(float /*time*/)
{
    // The stored pitch, pan and gain are not used here; they only reach copies and the getters.
    // Without an engine nothing is played.
    if (Resonance::SimpleAudioEngine* engine = Resonance::SimpleAudioEngine::getInstance()) {
        engine->playEffect(_soundFile.c_str(), false, 1.0f, 0.0f, 1.0f);
    }
}

} // namespace scenebuilder
