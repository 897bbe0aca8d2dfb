// The one object of a kind that the SDK keeps for the whole process: made on
// first use, let go by the kind's destroyInstance, which may still close what
// the object holds once it is out of the slot.
#pragma once

#include <memory>
#include <utility>

namespace cv {

template <class T>
std::shared_ptr<T>& sharedSlot()
{
    // Never destroyed: at exit the object is simply left, so its destructor
    // (timers, sessions, observers) never runs after the services it calls
    // have gone.
    static auto* const slot = new std::shared_ptr<T>();
    return *slot;
}

// The kept object, made now if there is none.
template <class T>
T& sharedObject()
{
    std::shared_ptr<T>& slot = sharedSlot<T>();
    if (!slot) {
        slot = std::make_shared<T>();
    }
    return *slot;
}

// Empties the slot and hands over what it held: null when nothing was made.
template <class T>
std::shared_ptr<T> takeSharedObject()
{
    return std::move(sharedSlot<T>());
}

} // namespace cv
