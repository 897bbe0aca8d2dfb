#include "base/EventListenerFocus.h"

#include <new>

#include "base/EventFocus.h"
#include "base/fwCreate.h"

namespace fw {

const std::string EventListenerFocus::LISTENER_ID = "__fw_focus_event";

EventListenerFocus* EventListenerFocus::create()
{
    return createInitialized<EventListenerFocus>(&EventListenerFocus::init);
}

bool EventListenerFocus::init()
{
    auto forward = [this](Event* event) {
        // Checked at registration, but a callback cleared afterwards must
        // not throw out of the dispatch.
        if (onFocusChanged) {
            auto* focusEvent = static_cast<EventFocus*>(event);
            onFocusChanged(focusEvent->getWidgetLoseFocus(), focusEvent->getWidgetGetFocus());
        }
    };
    return EventListener::init(Type::FOCUS, LISTENER_ID, forward);
}

bool EventListenerFocus::checkAvailable()
{
    return static_cast<bool>(onFocusChanged);
}

EventListenerFocus* EventListenerFocus::clone()
{
    return cloneWithMembers(*this, &EventListenerFocus::onFocusChanged);
}

} // namespace fw
