// A timeline key frame: skews the node, interpolating both skew angles.
#pragma once

#include "editor-support/atelier/ActionTimeline/Frame.h"

namespace atelier {
namespace timeline {

class SkewFrame : public Frame {
public:
    static SkewFrame* create();
    SkewFrame() = default;

    void onFrameEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setSkewX(float skewX) { _skewX = skewX; }
    float getSkewX() const { return _skewX; }
    void setSkewY(float skewY) { _skewY = skewY; }
    float getSkewY() const { return _skewY; }

protected:
    void onFrameApply(float percent) override;
    // The rotation-skew kind writes the same values through other setters.
    virtual void writeSkew(float x, float y);

    float _skewX = 0.0f;
    float _skewY = 0.0f;
    float _betweenSkewX = 0.0f;
    float _betweenSkewY = 0.0f;
};

} // namespace timeline
} // namespace atelier
