// A timeline key frame: sets the blending of a node that blends.
#pragma once

#include "editor-support/atelier/ActionTimeline/Frame.h"
#include "math/BlendFunc.h"

namespace atelier {
namespace timeline {

class BlendFuncFrame : public Frame {
public:
    static BlendFuncFrame* create();
    BlendFuncFrame() = default;

    void onFrameEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setBlendFunc(fw::BlendFunc blendFunc) { _blendFunc = blendFunc; }
    fw::BlendFunc getBlendFunc() const { return _blendFunc; }

protected:
    fw::BlendFunc _blendFunc{1u, 0x303u}; // one, one minus source alpha
};

} // namespace timeline
} // namespace atelier
