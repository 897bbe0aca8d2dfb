#include "editor-support/scenebuilder/SBEaseInstant.h"

#include <new>

namespace scenebuilder {

SBEaseInstant* SBEaseInstant::create(fw::ActionInterval* action)
{
    if (action == nullptr) {
        return nullptr;
    }
    auto* ease = new (std::nothrow) SBEaseInstant();
    if (ease == nullptr) {
        return nullptr;
    }
    if (!ease->initWithAction(action)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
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
    updateInner(time < 0.0f ? 0.0f : 1.0f);
}

} // namespace scenebuilder
