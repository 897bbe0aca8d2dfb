// An event addressed by name: it reaches only the custom listeners created
// for exactly that name. The user data is not owned.
#pragma once

#include <string>

#include "base/Event.h"

namespace fw {

class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& eventName) : Event(Type::CUSTOM), _eventName(eventName) {}

    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }
    const std::string& getEventName() const { return _eventName; }

protected:
    void* _userData = nullptr;
    std::string _eventName;
};

} // namespace fw
