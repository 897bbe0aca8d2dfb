// A timeline key frame: moves the node's anchor point, interpolating it.
#pragma once

#include "editor-support/atelier/ActionTimeline/Frame.h"
#include "math/Vec2.h"

namespace atelier {
namespace timeline {

class AnchorPointFrame : public Frame {
public:
    static AnchorPointFrame* create();
    AnchorPointFrame() = default;

    void onFrameEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setAnchorPoint(const fw::Vec2& point) { _anchorPoint = point; }
    const fw::Vec2& getAnchorPoint() const { return _anchorPoint; }

protected:
    void onFrameApply(float percent) override;

    fw::Vec2 _anchorPoint{0.5f, 0.5f};
    fw::Vec2 _betweenAnchorPoint;
};

} // namespace timeline
} // namespace atelier
