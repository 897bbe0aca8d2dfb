/*
 * Routes each key event to the pressed or released callback, looked up at delivery. Either
 * callback may be missing, and events for it are then dropped.
 */
#include "base/EventListenerKeyboard.h"

#include <new>

#include "base/fwCreate.h"

namespace fw {

const std::string EventListenerKeyboard::LISTENER_ID = "__fw_keyboard";

EventListenerKeyboard* EventListenerKeyboard::create()
{
    return createInitialized<EventListenerKeyboard>(&EventListenerKeyboard::init);
}

bool EventListenerKeyboard::init()
{
    return initForwarding<EventKeyboard>(Type::KEYBOARD, LISTENER_ID, [this](EventKeyboard* keyboardEvent) {
        // Both branches name members of the same type, so this binds a reference and copies no
        // std::function.
        const auto& callback = keyboardEvent->isPressed() ? onKeyPressed : onKeyReleased;
        if (callback) {
            callback(keyboardEvent->getKeyCode(), keyboardEvent);
        }
    });
}

bool EventListenerKeyboard::checkAvailable()
{
    return onKeyPressed || onKeyReleased;
}

EventListenerKeyboard* EventListenerKeyboard::clone()
{
    // Only the callbacks are copied, since the new listener's own init has already bound its
    // forwarding function.
    return cloneWithMembers(*this, &EventListenerKeyboard::onKeyPressed, &EventListenerKeyboard::onKeyReleased);
}

} // namespace fw
