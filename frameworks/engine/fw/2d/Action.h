// Actions: small objects that change one node over time, stepped once per
// frame by the action manager until they are done. Here the root class, the
// timed base and Follow (keeps a node in the middle of the screen).
#pragma once

#include <string>

#include "base/Clonable.h"
#include "base/Ref.h"
#include "math/Geometry.h"
#include "math/Vec2.h"

namespace fw {

class Node;

class Action : public Ref, public Clonable {
public:
    static const int INVALID_TAG = -1;

    ~Action() override = default;

    // "<Action | Tag = %d", without a closing bracket.
    virtual std::string getDescription() const;
    // A new, unstarted, autoreleased copy, or null (the root has none).
    Action* clone() const override;
    // A new autoreleased action doing the opposite, or null.
    virtual Action* reverse() const;
    // True ends the run: the manager stops and drops the action.
    virtual bool isDone() const;
    // Prepares a run on the node; the root records it as target and
    // original target.
    virtual void startWithTarget(Node* target);
    // Ends the run: the target is cleared, the original target kept.
    virtual void stop();
    // Called once per frame with the frame's delta time.
    virtual void step(float dt);
    // Applies the progress, 0 (start) to 1 (end).
    virtual void update(float time);

    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    // The node the action was last started on; the manager files the action
    // under it.
    Node* getOriginalTarget() const { return _originalTarget; }
    void setOriginalTarget(Node* originalTarget) { _originalTarget = originalTarget; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    unsigned int getFlags() const { return _flags; }
    void setFlags(unsigned int flags) { _flags = flags; }

protected:
    Action() = default;

    // Neither node is retained: the manager keeps the node alive while it
    // has actions.
    Node* _originalTarget = nullptr;
    Node* _target = nullptr;
    int _tag = INVALID_TAG;
    unsigned int _flags = 0;

private:
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;
};

// An action with a duration, in seconds.
class FiniteTimeAction : public Action {
public:
    FiniteTimeAction* clone() const override { return nullptr; }
    FiniteTimeAction* reverse() const override { return nullptr; }

    float getDuration() const { return _duration; }
    // Stored as given, without the lower bound the initialisers apply.
    void setDuration(float duration) { _duration = duration; }

protected:
    FiniteTimeAction() = default;

    float _duration = 0.0f;
};

// Moves its target so that the followed node stays in the middle of the
// screen (plus an offset), optionally kept inside a world rectangle.
class Follow : public Action {
public:
    // A zero rectangle means no boundary.
    static Follow* create(Node* followedNode, const Rect& rect = Rect::ZERO);
    static Follow* createWithOffset(Node* followedNode, float xOffset, float yOffset, const Rect& rect = Rect::ZERO);
    bool initWithTarget(Node* followedNode, const Rect& rect = Rect::ZERO);
    // Measures the window now; false (after a log) without a followed node.
    bool initWithTargetAndOffset(Node* followedNode, float xOffset, float yOffset, const Rect& rect = Rect::ZERO);

    bool isBoundarySet() const { return _boundarySet; }
    // The flag only: the boundaries are not recomputed.
    void setBoundarySet(bool value) { _boundarySet = value; }

    Follow* clone() const override;
    Follow* reverse() const override;
    void step(float dt) override;
    // Done once the followed node is no longer running.
    bool isDone() const override;
    void stop() override;

    // Public so that scripts can make one with "new" (no init runs).
    Follow() = default;

protected:
    ~Follow() override;

    Node* _followedNode = nullptr;
    bool _boundarySet = false;
    bool _boundaryFullyCovered = false;
    Vec2 _halfScreenSize;
    Size _fullScreenSize;
    float _leftBoundary = 0.0f;
    float _rightBoundary = 0.0f;
    float _topBoundary = 0.0f;
    float _bottomBoundary = 0.0f;
    Vec2 _offset;
    Rect _worldRect;
};

} // namespace fw
