/*
 * Sends each mouse event to one of four callbacks through a table of member pointers indexed by
 * event type. The table stores members, not function values, so callbacks set after init are still
 * found.
 */
#include "base/EventListenerMouse.h"

#include <iterator>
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
    return initForwarding<EventMouse>(Type::MOUSE, LISTENER_ID, [this](EventMouse* mouseEvent) {
        // The callbacks in the order of the event types from MOUSE_DOWN on;
        // MOUSE_NONE and values a script made up reach none.
        using Callback = std::function<void(EventMouse*)> EventListenerMouse::*;
        static constexpr Callback kCallbacks[] = {&EventListenerMouse::onMouseDown, &EventListenerMouse::onMouseUp,
                                                  &EventListenerMouse::onMouseMove, &EventListenerMouse::onMouseScroll};
        // MOUSE_DOWN gives index 0 and so onMouseDown; the type three above it gives 3 and
        // onMouseScroll, while 4 falls outside the table and is ignored. A new entry must keep the
        // enum's order.
        const int index = static_cast<int>(mouseEvent->getMouseEventType()) -
                          static_cast<int>(EventMouse::MouseEventType::MOUSE_DOWN);
        if (index < 0 || index >= static_cast<int>(std::size(kCallbacks))) {
            return;
        }
        const auto& callback = this->*kCallbacks[index];
        // An unset callback is skipped, because calling an empty std::function throws.
        if (callback) {
            callback(mouseEvent);
        }
    });
}

EventListenerMouse* EventListenerMouse::clone()
{
    return cloneWithMembers(*this, &EventListenerMouse::onMouseDown, &EventListenerMouse::onMouseUp,
                            &EventListenerMouse::onMouseMove, &EventListenerMouse::onMouseScroll);
}

} // namespace fw
