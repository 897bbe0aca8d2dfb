// A node that clips its subtree to an axis-aligned rectangle with the GL
// scissor test: cheaper than a stencil, but the rectangle follows only the
// node's position and the scales of the node and its ancestors, never their
// rotation or skew. An inner one replaces the scissor box of an outer one
// for its subtree and switches the test off when it ends.
#pragma once

#include "2d/Node.h"
#include "math/Geometry.h"
#include "renderer/CustomCommand.h"

namespace fw {

class ClippingRectangleNode : public Node {
public:
    // Null when the initialiser fails.
    static ClippingRectangleNode* create(const Rect& clippingRegion);
    static ClippingRectangleNode* create();

    // In node space.
    const Rect& getClippingRegion() const { return _clippingRegion; }
    void setClippingRegion(const Rect& clippingRegion) { _clippingRegion = clippingRegion; }
    // Off, the commands are still queued but leave the scissor test alone.
    bool isClippingEnabled() const { return _clippingEnabled; }
    void setClippingEnabled(bool enabled) { _clippingEnabled = enabled; }

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    ClippingRectangleNode();

protected:
    ~ClippingRectangleNode() override;

    // Run by the renderer around the subtree's commands.
    void onBeforeVisitScissor();
    void onAfterVisitScissor();

    Rect _clippingRegion;
    bool _clippingEnabled = true;
    CustomCommand _beforeVisitCmdScissor;
    CustomCommand _afterVisitCmdScissor;
};

} // namespace fw
