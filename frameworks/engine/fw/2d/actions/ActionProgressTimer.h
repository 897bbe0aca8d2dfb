// Interval actions that move a progress timer's percentage (0 to 100): from
// whatever it shows when the action starts to a target (ProgressTo), or
// between two given values (ProgressFromTo). The timer clamps what it is
// given; on any other node both actions do nothing.
#pragma once

#include "2d/actions/ActionInterval.h"

namespace fw {

class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percent);
    bool initWithDuration(float duration, float percent);

    ProgressTo* clone() const override;
    // None: the start is only known once the action runs.
    ActionInterval* reverse() const override { return nullptr; }
    // Takes the start from the timer's percentage at this moment.
    void startWithTarget(Node* target) override;
    void update(float time) override;

    // Public so that scripts can make one with "new": both percentages 0.
    ProgressTo() = default;

protected:
    float _to = 0.0f;
    float _from = 0.0f;
};

class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
    bool initWithDuration(float duration, float fromPercentage, float toPercentage);

    ProgressFromTo* clone() const override;
    // The two percentages exchanged.
    ProgressFromTo* reverse() const override;
    void update(float time) override;

    // Public so that scripts can make one with "new": both percentages 0.
    ProgressFromTo() = default;

protected:
    float _to = 0.0f;
    float _from = 0.0f;
};

} // namespace fw
