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
    auto forward = [this](Event* event) {
        auto* keyboardEvent = static_cast<EventKeyboard*>(event);
        if (keyboardEvent->isPressed()) {
            if (onKeyPressed) {
                onKeyPressed(keyboardEvent->getKeyCode(), event);
            }
        } else if (onKeyReleased) {
            onKeyReleased(keyboardEvent->getKeyCode(), event);
        }
    };
    return EventListener::init(Type::KEYBOARD, LISTENER_ID, forward);
}

bool EventListenerKeyboard::checkAvailable()
{
    return onKeyPressed || onKeyReleased;
}

EventListenerKeyboard* EventListenerKeyboard::clone()
{
    return cloneWithMembers(*this, &EventListenerKeyboard::onKeyPressed, &EventListenerKeyboard::onKeyReleased);
}

} // namespace fw
