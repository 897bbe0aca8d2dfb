// The link between one particle and the node that a ribbon trail tracks for
// it: showing it starts the node's trail, hiding it ends the trail.
#pragma once

#include <cstddef>

#include "base/Ref.h"

namespace fw {

class Node;
class PARibbonTrail;

class PARibbonTrailVisualData : public Ref {
public:
    // The node is not retained (its parent holds it); index is the chain
    // reserved for this link.
    PARibbonTrailVisualData(Node* node, PARibbonTrail* trail, size_t index) : _node(node), _trail(trail), _index(index)
    {
    }
    ~PARibbonTrailVisualData() override = default;

    // Tracks the node when shown, untracks it when hidden; the same state
    // again changes nothing.
    virtual void setVisible(bool visible);

    Node* getNode() const { return _node; }
    bool isVisible() const { return _visible; }
    size_t getIndex() const { return _index; }

private:
    Node* _node;
    bool _visible = false;
    PARibbonTrail* _trail;
    size_t _index;
};

} // namespace fw
