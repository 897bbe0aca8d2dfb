// The scissor clipping of a clipping layout: while the layout's children draw,
// the GL view's scissor box is narrowed to the layout's clipping rectangle
// (itself cut to the nearest clipping layout above it) and put back after.
#pragma once

#include "math/Geometry.h"

namespace fw {

class Node;

// Mixed into layouts next to Node. A layout answers isClippingEnabled; the
// search for a clipping parent walks up through parents that carry this mixin.
class ScissorClipping {
public:
    virtual ~ScissorClipping() = default;

    virtual bool isClippingEnabled() const = 0;

    // Run from custom commands around the layout's children.
    void onBeforeVisitScissor();
    void onAfterVisitScissor();

    // The cached rectangle in world points; recomputed only when dirty.
    const Rect& getClippingRect();
    void setClippingRectDirty() { _clippingRectDirty = true; }
    bool isClippingRectDirty() const { return _clippingRectDirty; }
    ScissorClipping* getClippingParent() const { return _clippingParent; }

protected:
    // owner is the layout itself seen as a node; it outlives this state.
    explicit ScissorClipping(Node* owner) : _owner(owner) {}

private:
    Node* _owner;
    bool _scissorOldState = false;
    Rect _clippingOldRect;
    Rect _clippingRect;
    // Not retained: an ancestor outlives the descendants it clips.
    ScissorClipping* _clippingParent = nullptr;
    bool _clippingRectDirty = true;
};

} // namespace fw
