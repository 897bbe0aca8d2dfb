/*
 * Creates and clones the two touch listener kinds, one taking touches singly and the other in
 * groups. Unlike the listeners that forward through the base callback, these register none, so
 * touches have to be delivered through the onTouch members directly.
 */
#include "base/EventListenerTouch.h"

#include <new>

#include "base/fwCreate.h"

namespace fw {

const std::string EventListenerTouchOneByOne::LISTENER_ID = "__fw_touch_one_by_one";
const std::string EventListenerTouchAllAtOnce::LISTENER_ID = "__fw_touch_all_at_once";

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create()
{
    return createInitialized<EventListenerTouchOneByOne>(&EventListenerTouchOneByOne::init);
}

bool EventListenerTouchOneByOne::init()
{
    // With nullptr the base callback stays empty, and calling it would throw.
    return EventListener::init(Type::TOUCH_ONE_BY_ONE, LISTENER_ID, nullptr);
}

bool EventListenerTouchOneByOne::checkAvailable()
{
    // onTouchBegan alone is required; a listener with just the moved, ended or cancelled callback
    // is refused.
    return static_cast<bool>(onTouchBegan);
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone()
{
    using Self = EventListenerTouchOneByOne;
    // The swallow flag and claimed touches are copied along with the callbacks.
    return cloneWithMembers(*this, &Self::onTouchBegan, &Self::onTouchMoved, &Self::onTouchEnded,
                            &Self::onTouchCancelled, &Self::_claimedTouches, &Self::_needSwallow);
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create()
{
    return createInitialized<EventListenerTouchAllAtOnce>(&EventListenerTouchAllAtOnce::init);
}

bool EventListenerTouchAllAtOnce::init()
{
    return EventListener::init(Type::TOUCH_ALL_AT_ONCE, LISTENER_ID, nullptr);
}

bool EventListenerTouchAllAtOnce::checkAvailable()
{
    // Any one of the four callbacks is enough here.
    return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone()
{
    using Self = EventListenerTouchAllAtOnce;
    return cloneWithMembers(*this, &Self::onTouchesBegan, &Self::onTouchesMoved, &Self::onTouchesEnded,
                            &Self::onTouchesCancelled);
}

} // namespace fw
