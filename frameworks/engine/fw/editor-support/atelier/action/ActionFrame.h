// One key frame of a widget animation in the older UI files: the frame at
// which a value is reached and the easing toward it. Each kind turns itself
// into the interval action that reaches its value.
#pragma once

#include <vector>

#include "base/Ref.h"

namespace fw {
class ActionInterval;
}

namespace atelier {

enum class FrameType { Move = 0, Scale = 1, Rotate = 2, Tint = 3, Fade = 4 };

class ActionFrame : public fw::Ref {
public:
    ActionFrame() = default;
    ~ActionFrame() override = default;

    // The action reaching this frame's value in duration seconds,
    // autoreleased; null for a frame of no kind.
    virtual fw::ActionInterval* getAction(float duration);
    // The same, knowing the previous key frame.
    virtual fw::ActionInterval* getAction(float duration, ActionFrame* srcFrame);
    virtual void setEasingParameter(std::vector<float>& parameter);
    // Null stays null; easing 0 or an unknown type returns the action itself.
    // The custom curve (-1) takes its first four parameters, missing ones 0.
    virtual fw::ActionInterval* wrapWithEasing(fw::ActionInterval* action);

    void setFrameIndex(int index) { _frameIndex = index; }
    int getFrameIndex() const { return _frameIndex; }
    void setFrameTime(float time) { _frameTime = time; }
    float getFrameTime() const { return _frameTime; }
    void setFrameType(int type) { _frameType = type; }
    int getFrameType() const { return _frameType; }
    void setEasingType(int type) { _easingType = type; }
    int getEasingType() const { return _easingType; }
    const std::vector<float>& getEasingParameter() const { return _easingParameter; }

protected:
    int _frameType = 0;
    int _frameIndex = 0;
    float _frameTime = 0.0f;
    int _easingType = 0;
    std::vector<float> _easingParameter;
};

} // namespace atelier
