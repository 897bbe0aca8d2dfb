// A key frame of an editor timeline, the base of the frame kinds. Each kind
// drives one property of the node its timeline is bound to: entering a frame
// writes its value, applying it with the fraction of the span covered writes
// the value interpolated towards the next key frame. The event, inner-action
// and playable frames act instead of writing a property.
#pragma once

#include <string>
#include <vector>

#include "base/Ref.h"

namespace fw {
class Node;
}

namespace atelier {
namespace timeline {

class Timeline;
class ActionTimeline;

class Frame : public fw::Ref {
public:
    ~Frame() override = default;

    virtual void setFrameIndex(unsigned int frameIndex) { _frameIndex = frameIndex; }
    virtual unsigned int getFrameIndex() const { return _frameIndex; }
    // Not retained: the timeline holds the frame.
    virtual void setTimeline(Timeline* timeline) { _timeline = timeline; }
    virtual Timeline* getTimeline() const { return _timeline; }
    // Not retained: whoever binds the timeline keeps the node alive.
    virtual void setNode(fw::Node* node) { _node = node; }
    virtual fw::Node* getNode() const { return _node; }
    virtual void setTween(bool tween) { _tween = tween; }
    virtual bool isTween() const { return _tween; }
    virtual void setTweenType(int tweenType) { _tweenType = tweenType; }
    virtual int getTweenType() const { return _tweenType; }
    virtual void setEasingParams(const std::vector<float>& params) { _easingParams = params; }
    virtual const std::vector<float>& getEasingParams() const { return _easingParams; }
    // Whether a forward step that passes over the frame still enters it.
    virtual bool isEnterWhenPassed() const { return _enterWhenPassed; }

    // nextFrame is the key frame after this one (this one for the last).
    virtual void onFrameEnter(Frame* nextFrame, int currentFrameIndex) = 0;
    // Writes the value at a fraction of the span, eased by the tween type.
    virtual void apply(float percent);
    virtual Frame* clone() = 0;

protected:
    Frame() = default;

    virtual void onFrameApply(float percent);
    virtual float easedPercent(float percent);
    // Hands this frame to the frame-event listener of the action timeline.
    virtual void fireFrameEvent();
    virtual void copyFrameProperties(Frame* source);

    unsigned int _frameIndex = 0;
    bool _tween = true;
    bool _enterWhenPassed = false;
    int _tweenType = 0;
    std::vector<float> _easingParams;
    Timeline* _timeline = nullptr;
    fw::Node* _node = nullptr;
};

} // namespace timeline
} // namespace atelier
