// A timeline key frame: turns the node by separate X and Y rotation skews.
#pragma once

#include "editor-support/atelier/ActionTimeline/SkewFrame.h"

namespace atelier {
namespace timeline {

class RotationSkewFrame : public SkewFrame {
public:
    static RotationSkewFrame* create();
    RotationSkewFrame() = default;

    Frame* clone() override;

protected:
    void writeSkew(float x, float y) override;
};

} // namespace timeline
} // namespace atelier
