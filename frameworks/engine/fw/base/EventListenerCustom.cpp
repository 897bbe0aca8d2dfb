#include "base/EventListenerCustom.h"

#include <new>

#include "base/EventCustom.h"
#include "base/fwCreate.h"

namespace fw {

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback)
{
    return createInitialized<EventListenerCustom>(
        [&](EventListenerCustom* object) { return object->init(eventName, callback); });
}

bool EventListenerCustom::init(const ListenerID& listenerId, const std::function<void(EventCustom*)>& callback)
{
    _onCustomEvent = callback;
    // The forwarding function looks the callback up at delivery time, so a
    // listener whose callback is replaced later forwards to the new one.
    auto forward = [this](Event* event) {
        if (_onCustomEvent) {
            _onCustomEvent(static_cast<EventCustom*>(event));
        }
    };
    return EventListener::init(Type::CUSTOM, listenerId, forward);
}

bool EventListenerCustom::checkAvailable()
{
    return _onEvent && _onCustomEvent;
}

EventListenerCustom* EventListenerCustom::clone()
{
    return createInitialized<EventListenerCustom>(
        [&](EventListenerCustom* object) { return object->init(_listenerID, _onCustomEvent); });
}

} // namespace fw
