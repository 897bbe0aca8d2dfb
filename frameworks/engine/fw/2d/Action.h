// Base of everything the action manager steps over time on a target node.
// Subclasses decide what a step does and when they are done.
#pragma once

#include "base/Ref.h"

namespace fw {

class Node;

class Action : public Ref {
public:
    static const int INVALID_TAG = -1;

    ~Action() override = default;

    virtual void startWithTarget(Node* target)
    {
        _originalTarget = target;
        _target = target;
    }
    virtual void stop() { _target = nullptr; }
    virtual bool isDone() const { return true; }
    // Called once per frame with the frame's delta time.
    virtual void step(float dt) {}
    // Called with the progress of the action, 0 to 1.
    virtual void update(float time) {}

    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    // The node the action was started on; it stays set after stop.
    Node* getOriginalTarget() const { return _originalTarget; }
    void setOriginalTarget(Node* target) { _originalTarget = target; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    unsigned int getFlags() const { return _flags; }
    void setFlags(unsigned int flags) { _flags = flags; }

protected:
    Action() = default;

    Node* _originalTarget = nullptr;
    Node* _target = nullptr;
    int _tag = INVALID_TAG;
    unsigned int _flags = 0;
};

} // namespace fw
