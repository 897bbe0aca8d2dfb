/*
 * Forwards accelerometer events to a callback as a sample pointer plus the event. The forwarding
 * function reads the callback member at delivery, so init may set it last and later replacements
 * take effect.
 */
#include "base/EventListenerAcceleration.h"

#include <new>

#include "base/EventAcceleration.h"
#include "base/fwCreate.h"

namespace fw {

const std::string EventListenerAcceleration::LISTENER_ID = "__fw_acceleration";

EventListenerAcceleration* EventListenerAcceleration::create(const Callback& callback)
{
    return createInitialized<EventListenerAcceleration>(
        [&](EventListenerAcceleration* object) { return object->init(callback); });
}

bool EventListenerAcceleration::init(const Callback& callback)
{
    const auto forward = [this](EventAcceleration* accelerationEvent) {
        // A listener whose callback was cleared after registration skips
        // the sample rather than throwing out of the dispatch.
        if (onAccelerationEvent) {
            // The sample pointer points into the event, so it is valid only while the event lives.
            onAccelerationEvent(&accelerationEvent->_acc, accelerationEvent);
        }
    };
    if (!initForwarding<EventAcceleration>(Type::ACCELERATION, LISTENER_ID, forward)) {
        return false;
    }
    onAccelerationEvent = callback;
    return true;
}

EventListenerAcceleration* EventListenerAcceleration::clone()
{
    // Going through create gives the copy a forwarding function bound to itself, not to this
    // listener.
    return create(onAccelerationEvent);
}

} // namespace fw
