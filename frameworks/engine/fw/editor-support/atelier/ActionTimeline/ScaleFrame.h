// A timeline key frame: scales the node, interpolating both axes.
#pragma once

#include "editor-support/atelier/ActionTimeline/Frame.h"

namespace atelier {
namespace timeline {

class ScaleFrame : public Frame {
public:
    static ScaleFrame* create();
    ScaleFrame() = default;

    void onFrameEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    // Overwrites both axes: setScaleX(3) followed by setScale(2) leaves 2 and 2, so per-axis
    // values must be set afterwards.
    void setScale(float scale)
    {
        _scaleX = scale;
        _scaleY = scale;
    }
    void setScaleX(float scaleX) { _scaleX = scaleX; }
    float getScaleX() const { return _scaleX; }
    void setScaleY(float scaleY) { _scaleY = scaleY; }
    float getScaleY() const { return _scaleY; }

protected:
    void onFrameApply(float percent) override;

    // Starts at 1 on both axes, so a frame that is never given a scale holds natural size and not
    // zero.
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _betweenScaleX = 0.0f;
    float _betweenScaleY = 0.0f;
};

} // namespace timeline
} // namespace atelier
