// A timeline key frame: sets the node's opacity, interpolating it on every apply.
#pragma once

#include <cstdint>

#include "editor-support/atelier/ActionTimeline/Frame.h"

namespace atelier {
namespace timeline {

class AlphaFrame : public Frame {
public:
    static AlphaFrame* create();
    AlphaFrame() = default;

    void onFrameEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setAlpha(uint8_t alpha) { _alpha = alpha; }
    uint8_t getAlpha() const { return _alpha; }

protected:
    void onFrameApply(float percent) override;

    uint8_t _alpha = 255;
    int _betweenAlpha = 0;
};

} // namespace timeline
} // namespace atelier
