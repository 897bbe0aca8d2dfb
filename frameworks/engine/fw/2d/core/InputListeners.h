// The listeners of an object that takes input through handlers of its own
// (a layer, an editor controller): each new listener, autoreleased and not
// yet registered, calls the object's handlers through their virtual slots,
// so a subclass's handlers are the ones reached. Null when a listener
// cannot be made.
#pragma once

#include <vector>

#include "2d/core/EventDispatcher.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouch.h"

namespace fw::input {

// One touch at a time, claimed by handleTouchBegan.
template <class Handler>
EventListenerTouchOneByOne* touchOneByOne(Handler* handler, bool swallowTouches)
{
    auto* listener = EventListenerTouchOneByOne::create();
    if (!listener) {
        return nullptr;
    }
    listener->setSwallowTouches(swallowTouches);
    listener->onTouchBegan = [handler](Touch* t, Event* e) { return handler->handleTouchBegan(t, e); };
    listener->onTouchMoved = [handler](Touch* t, Event* e) { handler->handleTouchMoved(t, e); };
    listener->onTouchEnded = [handler](Touch* t, Event* e) { handler->handleTouchEnded(t, e); };
    listener->onTouchCancelled = [handler](Touch* t, Event* e) { handler->handleTouchCancelled(t, e); };
    return listener;
}

template <class Handler>
EventListenerTouchAllAtOnce* touchAllAtOnce(Handler* handler)
{
    auto* listener = EventListenerTouchAllAtOnce::create();
    if (!listener) {
        return nullptr;
    }
    listener->onTouchesBegan = [handler](const std::vector<Touch*>& t, Event* e) { handler->handleTouchesBegan(t, e); };
    listener->onTouchesMoved = [handler](const std::vector<Touch*>& t, Event* e) { handler->handleTouchesMoved(t, e); };
    listener->onTouchesEnded = [handler](const std::vector<Touch*>& t, Event* e) { handler->handleTouchesEnded(t, e); };
    listener->onTouchesCancelled = [handler](const std::vector<Touch*>& t, Event* e) {
        handler->handleTouchesCancelled(t, e);
    };
    return listener;
}

template <class Handler>
EventListenerKeyboard* keyboard(Handler* handler)
{
    auto* listener = EventListenerKeyboard::create();
    if (!listener) {
        return nullptr;
    }
    listener->onKeyPressed = [handler](EventKeyboard::KeyCode k, Event* e) { handler->handleKeyPressed(k, e); };
    listener->onKeyReleased = [handler](EventKeyboard::KeyCode k, Event* e) { handler->handleKeyReleased(k, e); };
    return listener;
}

template <class Handler>
EventListenerAcceleration* acceleration(Handler* handler)
{
    return EventListenerAcceleration::create(
        [handler](Acceleration* a, Event* e) { handler->handleAcceleration(a, e); });
}

// Unregisters the listener an object keeps (retained) in `slot`, releases it
// and empties the slot. Removing a listener that is no longer registered does
// nothing; without a dispatcher the listener is only released.
inline void dropKept(EventDispatcher* dispatcher, EventListener*& slot)
{
    if (!slot) {
        return;
    }
    if (dispatcher) {
        dispatcher->removeEventListener(slot);
    }
    slot->release();
    slot = nullptr;
}

} // namespace fw::input
