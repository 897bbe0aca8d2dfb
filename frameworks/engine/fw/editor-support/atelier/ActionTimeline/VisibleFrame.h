// A timeline key frame: shows or hides the node.
#pragma once

#include "editor-support/atelier/ActionTimeline/Frame.h"

namespace atelier {
namespace timeline {

class VisibleFrame : public Frame {
public:
    static VisibleFrame* create();
    VisibleFrame() = default;

    void onFrameEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setVisible(bool visible) { _visible = visible; }
    bool isVisible() const { return _visible; }

protected:
    bool _visible = true;
};

} // namespace timeline
} // namespace atelier
