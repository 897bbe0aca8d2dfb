// One named timeline of a SceneBuilder document: its length, the sequence
// chained after it and its callback and sound channels.
#pragma once

#include <cstdint>
#include <string>

#include "base/Ref.h"

namespace scenebuilder {

class SBSequenceProperty;

class SBSequence : public fw::Ref {
public:
    static SBSequence* create();

    SBSequence() = default;
    // Releases the channels.
    ~SBSequence() override;

    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    int32_t getSequenceId() const { return _sequenceId; }
    void setSequenceId(int32_t sequenceId) { _sequenceId = sequenceId; }
    // The sequence run when this one ends; -1 for none.
    int32_t getNextSequenceId() const { return _nextSequenceId; }
    void setNextSequenceId(int32_t nextSequenceId) { _nextSequenceId = nextSequenceId; }
    SBSequenceProperty* getCallbackChannel() const { return _callbackChannel; }
    // Retains the new channel, then releases the old one.
    void setCallbackChannel(SBSequenceProperty* channel);
    SBSequenceProperty* getSoundChannel() const { return _soundChannel; }
    void setSoundChannel(SBSequenceProperty* channel);

private:
    float _duration = 0.0f;
    std::string _name;
    int32_t _sequenceId = 0;
    int32_t _nextSequenceId = 0;
    SBSequenceProperty* _callbackChannel = nullptr;
    SBSequenceProperty* _soundChannel = nullptr;
};

} // namespace scenebuilder
