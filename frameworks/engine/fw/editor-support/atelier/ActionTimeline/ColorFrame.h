// A timeline key frame: tints the node, interpolating each channel.
#pragma once

#include "editor-support/atelier/ActionTimeline/Frame.h"
#include "math/Color.h"

namespace atelier {
namespace timeline {

class ColorFrame : public Frame {
public:
    static ColorFrame* create();
    ColorFrame() = default;

    void onFrameEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setColor(const fw::Color3B& color) { _color = color; }
    const fw::Color3B& getColor() const { return _color; }

protected:
    void onFrameApply(float percent) override;

    fw::Color3B _color{255, 255, 255};
    int _betweenRed = 0;
    int _betweenGreen = 0;
    int _betweenBlue = 0;
};

} // namespace timeline
} // namespace atelier
