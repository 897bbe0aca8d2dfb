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
    return initForwarding<EventFocus>(Type::FOCUS, LISTENER_ID, [this](EventFocus* focusEvent) {
        // Checked at registration, but a callback cleared afterwards must
        // not throw out of the dispatch.
        if (onFocusChanged) {
            onFocusChanged(focusEvent->getWidgetLoseFocus(), focusEvent->getWidgetGetFocus());
        }
    });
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
