#include "base/EventListenerMouse.h"

#include <new>

#include "base/EventMouse.h"
#include "base/fwCreate.h"

namespace fw {

const std::string EventListenerMouse::LISTENER_ID = "__fw_mouse";

EventListenerMouse* EventListenerMouse::create()
{
    return createInitialized<EventListenerMouse>(&EventListenerMouse::init);
}

bool EventListenerMouse::init()
{
    auto forward = [this](Event* event) {
        auto* mouseEvent = static_cast<EventMouse*>(event);
        const std::function<void(EventMouse*)>* callback = nullptr;
        switch (mouseEvent->getMouseEventType()) {
        case EventMouse::MouseEventType::MOUSE_DOWN:
            callback = &onMouseDown;
            break;
        case EventMouse::MouseEventType::MOUSE_UP:
            callback = &onMouseUp;
            break;
        case EventMouse::MouseEventType::MOUSE_MOVE:
            callback = &onMouseMove;
            break;
        case EventMouse::MouseEventType::MOUSE_SCROLL:
            callback = &onMouseScroll;
            break;
        default:
            break; // none, and values a script made up
        }
        if (callback && *callback) {
            (*callback)(mouseEvent);
        }
    };
    return EventListener::init(Type::MOUSE, LISTENER_ID, forward);
}

EventListenerMouse* EventListenerMouse::clone()
{
    return cloneWithMembers(*this, &EventListenerMouse::onMouseDown, &EventListenerMouse::onMouseUp,
                            &EventListenerMouse::onMouseMove, &EventListenerMouse::onMouseScroll);
}

} // namespace fw
