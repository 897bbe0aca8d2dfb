// Listener of custom events: its identifier is the event name, and it calls
// its callback with the custom event.
#pragma once

#include <functional>
#include <string>

#include "base/EventListener.h"

namespace fw {

class EventCustom;

class EventListenerCustom : public EventListener {
public:
    // Autoreleased; null when allocation or initialisation fails.
    static EventListenerCustom* create(const std::string& eventName, const std::function<void(EventCustom*)>& callback);

    bool checkAvailable() override;
    EventListenerCustom* clone() override;

    EventListenerCustom() = default;
    bool init(const ListenerID& listenerId, const std::function<void(EventCustom*)>& callback);

protected:
    std::function<void(EventCustom*)> _onCustomEvent;
};

} // namespace fw
