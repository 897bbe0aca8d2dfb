/*
 * Turns positions and scales given relative to a container or a resolution into plain node values,
 * reading the resolution scale from SBReader on each call and keeping no state.
 */
#include "editor-support/scenebuilder/SBDefinitions.h"

#include <cmath>

#include "2d/Node.h"
#include "editor-support/scenebuilder/SBReader.h"

namespace scenebuilder {

fw::Vec2 resolvePosition(const fw::Vec2& point, PositionReference reference, const fw::Size& container)
{
    const float cw = container.width;
    const float ch = container.height;
    switch (reference) {
    case PositionReference::FromBottomLeft:
        return point;
    // An axis measured from the far edge is flipped by subtracting from the container's size: (10,
    // 20) in a 480 by 320 container becomes (10, 300).
    case PositionReference::FromTopLeft:
        return fw::Vec2(point.x, ch - point.y);
    case PositionReference::FromTopRight:
        return fw::Vec2(cw - point.x, ch - point.y);
    case PositionReference::FromBottomRight:
        return fw::Vec2(cw - point.x, point.y);
    case PositionReference::PercentOfContainer:
        // Truncated toward zero as whole points; trunc rather than an integer
        // cast, which is undefined for a value out of the int range.
        return fw::Vec2(std::trunc(cw * point.x / 100.0f), std::trunc(ch * point.y / 100.0f));
    case PositionReference::ResolutionScaled: {
        const float scale = SBReader::getResolutionScale();
        return fw::Vec2(point.x * scale, point.y * scale);
    }
    }
    // Reached only by a reference matching no case; the point is then dropped for the origin.
    return fw::Vec2(0.0f, 0.0f);
}

void setNodeScale(fw::Node* node, float x, float y, ScaleMode mode)
{
    if (node == nullptr) {
        return;
    }
    // The scale is multiplied in once, now, so a later change of it does not reach this node.
    if (mode == ScaleMode::ResolutionScaled) {
        const float scale = SBReader::getResolutionScale();
        x *= scale;
        y *= scale;
    }
    node->setScaleX(x);
    node->setScaleY(y);
}

} // namespace scenebuilder
