// The "instant" easing of a timeline: the inner action shows its end state
// from the first frame, while the ease still lasts the inner action's time.
#pragma once

#include "2d/actions/ActionEase.h"

namespace scenebuilder {

class SBEaseInstant : public fw::ActionEase {
public:
    // Autoreleased; null without an inner action.
    static SBEaseInstant* create(fw::ActionInterval* action);

    // Around the same inner action object: clones share it.
    SBEaseInstant* clone() const override;
    // Around the inner action's reverse; null when it has none.
    SBEaseInstant* reverse() const override;
    void update(float time) override;

protected:
    SBEaseInstant() = default;
};

} // namespace scenebuilder
