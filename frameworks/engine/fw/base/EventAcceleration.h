// An accelerometer sample as an event; it holds its own copy of the sample.
#pragma once

#include "base/Acceleration.h"
#include "base/Event.h"

namespace fw {

class EventAcceleration : public Event {
public:
    explicit EventAcceleration(const Acceleration& acc) : Event(Type::ACCELERATION), _acc(acc) {}

    // Read by the acceleration listener, which hands out its address.
    Acceleration _acc;
};

} // namespace fw
