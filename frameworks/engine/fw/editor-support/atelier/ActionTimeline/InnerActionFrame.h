// Starts or positions the nested action timeline that runs on the node under
// the node's own tag.
#pragma once

#include <string>

#include "editor-support/atelier/ActionTimeline/Frame.h"

namespace atelier {
namespace timeline {

class InnerActionFrame : public Frame {
public:
    enum InnerActionType { LoopAction = 0, NoLoopAction = 1, SingleFrame = 2 };
    // The animation name that stands for the whole nested timeline.
    static const std::string AnimationAllName;

    static InnerActionFrame* create();
    InnerActionFrame() = default;

    void onFrameEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setInnerActionType(int type) { _innerActionType = type; }
    int getInnerActionType() const { return _innerActionType; }
    void setEnterWithName(bool enterWithName) { _enterWithName = enterWithName; }
    bool getEnterWithName() const { return _enterWithName; }
    // Ignored while the range comes from a name.
    void setStartFrameIndex(int index);
    int getStartFrameIndex() const { return _startFrameIndex; }
    void setEndFrameIndex(int index);
    int getEndFrameIndex() const { return _endFrameIndex; }
    // Ignored while the range comes from the two indices.
    void setAnimationName(std::string animationName);
    const std::string& getAnimationName() const { return _animationName; }
    void setSingleFrameIndex(int index) { _singleFrameIndex = index; }
    int getSingleFrameIndex() const { return _singleFrameIndex; }

protected:
    int _innerActionType = SingleFrame;
    int _startFrameIndex = 0;
    int _endFrameIndex = 0;
    int _singleFrameIndex = 0;
    std::string _animationName;
    bool _enterWithName = false;
};

} // namespace timeline
} // namespace atelier
