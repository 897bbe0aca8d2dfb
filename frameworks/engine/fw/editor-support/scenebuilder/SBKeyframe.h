// One keyframe of a SceneBuilder timeline: the value (or, for sprite frames,
// the object) a property reaches at a time, and the easing towards the next.
#pragma once

#include <cstdint>

#include "base/Ref.h"
#include "base/Value.h"

namespace scenebuilder {

class SBKeyframe : public fw::Ref {
public:
    static SBKeyframe* create();

    SBKeyframe() = default;
    ~SBKeyframe() override;

    const fw::Value& getValue() const { return _value; }
    void setValue(const fw::Value& value) { _value = value; }
    fw::Ref* getObject() const { return _object; }
    // Retains the new object, then releases the old one; null clears.
    void setObject(fw::Ref* object);
    float getTime() const { return _time; }
    void setTime(float time) { _time = time; }
    int32_t getEasingKind() const { return _easingKind; }
    void setEasingKind(int32_t easingKind) { _easingKind = easingKind; }
    // The rate or the period of the easings that take one; 0 otherwise.
    float getEasingOption() const { return _easingOption; }
    void setEasingOption(float easingOption) { _easingOption = easingOption; }

private:
    fw::Value _value;
    fw::Ref* _object = nullptr;
    float _time = 0.0f;
    int32_t _easingKind = 0;
    float _easingOption = 0.0f;
};

} // namespace scenebuilder
