// A timeline key frame: moves the node, interpolating its position.
#pragma once

#include "editor-support/atelier/ActionTimeline/Frame.h"
#include "math/Vec2.h"

namespace atelier {
namespace timeline {

class PositionFrame : public Frame {
public:
    static PositionFrame* create();
    PositionFrame() = default;

    void onFrameEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setPosition(const fw::Vec2& position) { _position = position; }
    const fw::Vec2& getPosition() const { return _position; }
    // Changes one axis and leaves the other as it was, so x and y can be set in either order.
    void setX(float x) { _position.x = x; }
    float getX() const { return _position.x; }
    void setY(float y) { _position.y = y; }
    float getY() const { return _position.y; }

protected:
    void onFrameApply(float percent) override;

    fw::Vec2 _position;
    // The setters above write the key value alone; changing the position leaves these two as they
    // stand until the frame's own code writes them.
    float _betweenX = 0.0f;
    float _betweenY = 0.0f;
};

} // namespace timeline
} // namespace atelier
