// One phase (began, moved, ended or cancelled) of one or more touches. The
// producer (the GL view) sets the code, appends the touches of this phase and
// dispatches the event; it owns the touches, the event does not retain them.
#pragma once

#include <vector>

#include "base/Event.h"

namespace fw {

class Touch;

class EventTouch : public Event {
public:
    // At most this many fingers take part in one event.
    static const int MAX_TOUCHES = 15;

    enum class EventCode {
        BEGAN = 0,
        MOVED = 1,
        ENDED = 2,
        CANCELLED = 3,
    };

    EventTouch() : Event(Type::TOUCH) { _touches.reserve(MAX_TOUCHES); }

    EventCode getEventCode() const { return _eventCode; }
    void setEventCode(EventCode eventCode) { _eventCode = eventCode; }

    const std::vector<Touch*>& getTouches() const { return _touches; }
    void setTouches(const std::vector<Touch*>& touches) { _touches = touches; }
    void addTouch(Touch* touch) { _touches.push_back(touch); }

private:
    // The producer sets the code before dispatching; began until then.
    EventCode _eventCode = EventCode::BEGAN;
    std::vector<Touch*> _touches;
};

} // namespace fw
