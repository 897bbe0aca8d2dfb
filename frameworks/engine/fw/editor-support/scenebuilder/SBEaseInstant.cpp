/*
 * Wraps an interval action so that its progress jumps straight to the end, and rebuilds that
 * wrapper for copies and reversals.
 */
#include "editor-support/scenebuilder/SBEaseInstant.h"

#include "base/fwCreate.h"

#include <new>

namespace scenebuilder {

SBEaseInstant* SBEaseInstant::create(fw::ActionInterval* action)
{
    if (action == nullptr) {
        return nullptr;
    }
    return fw::initAutoreleased(new (std::nothrow) SBEaseInstant(), &SBEaseInstant::initWithAction, action);
}

SBEaseInstant* SBEaseInstant::clone() const
{
    return create(_inner);
}

SBEaseInstant* SBEaseInstant::reverse() const
{
    return _inner != nullptr ? create(_inner->reverse()) : nullptr;
}

void SBEaseInstant::update(float time)
{
    // Time 0 already maps to 1; a negative time maps to 0.
    updateInner(time < 0.0f ? 0.0f : 1.0f);
}

} // namespace scenebuilder
