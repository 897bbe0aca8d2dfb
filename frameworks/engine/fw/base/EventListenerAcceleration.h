// Listener of accelerometer samples.
#pragma once

#include <functional>

#include "base/EventListener.h"

namespace fw {

class Acceleration;

class EventListenerAcceleration : public EventListener {
public:
    static const std::string LISTENER_ID;

    using Callback = std::function<void(Acceleration*, Event*)>;

    static EventListenerAcceleration* create(const Callback& callback);

    EventListenerAcceleration() = default;
    bool init(const Callback& callback);

    // True even with an empty callback; the forwarding function then skips the sample.
    bool checkAvailable() override { return true; }
    EventListenerAcceleration* clone() override;

    // May be replaced or cleared at any time between deliveries, because it is looked up for each
    // event and not captured at creation.
    Callback onAccelerationEvent;
};

} // namespace fw
