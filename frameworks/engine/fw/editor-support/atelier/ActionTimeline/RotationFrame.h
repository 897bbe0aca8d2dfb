// A timeline key frame: turns the node, interpolating the angle.
#pragma once

#include "editor-support/atelier/ActionTimeline/Frame.h"

namespace atelier {
namespace timeline {

class RotationFrame : public Frame {
public:
    static RotationFrame* create();
    RotationFrame() = default;

    void onFrameEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setRotation(float rotation) { _rotation = rotation; }
    float getRotation() const { return _rotation; }

protected:
    void onFrameApply(float percent) override;

    float _rotation = 0.0f;
    float _betweenRotation = 0.0f;
};

} // namespace timeline
} // namespace atelier
