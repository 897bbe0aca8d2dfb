// A node that holds a layout's root node (as its child) together with the
// action timeline that animates it. It does not keep the action alive:
// whoever creates the node keeps the action referenced, usually by running it.
#pragma once

#include "2d/Node.h"

namespace atelier {
namespace timeline {

class ActionTimeline;

class ActionTimelineNode : public fw::Node {
public:
    // Takes root away from its parent and adds it as a child; runs nothing.
    static ActionTimelineNode* create(fw::Node* root, ActionTimeline* action);
    ActionTimelineNode() = default;

    bool init() override;
    virtual bool init(fw::Node* root, ActionTimeline* action);

    // Only store: setting a root does not add it as a child.
    virtual void setRoot(fw::Node* root) { _root = root; }
    virtual fw::Node* getRoot() const { return _root; }
    virtual void setActionTimeline(ActionTimeline* action) { _action = action; }
    virtual ActionTimeline* getActionTimeline() const { return _action; }

protected:
    fw::Node* _root = nullptr;
    ActionTimeline* _action = nullptr;
};

} // namespace timeline
} // namespace atelier
