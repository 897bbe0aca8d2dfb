// A tween of a named number: instead of changing a node property itself it
// hands each new value and the property's name (the key) to its target,
// which decides what the key means. Nodes take part by implementing
// ActionTweenDelegate.
#pragma once

#include <string>

#include "2d/actions/ActionInterval.h"

namespace fw {

class ActionTweenDelegate {
public:
    virtual ~ActionTweenDelegate() = default;
    virtual void updateTweenAction(float value, const std::string& key) = 0;
};

class ActionTween : public ActionInterval {
public:
    static ActionTween* create(float duration, const std::string& key, float from, float to);
    bool initWithDuration(float duration, const std::string& key, float from, float to);

    ActionTween* clone() const override;
    // From the end value back to the start value.
    ActionTween* reverse() const override;
    void startWithTarget(Node* target) override;
    // A target that is not a delegate is left alone; the tween still runs
    // its duration.
    void update(float time) override;

    ActionTween() = default;

protected:
    std::string _key;
    float _from = 0.0f;
    float _to = 0.0f;
    float _delta = 0.0f;
};

} // namespace fw
