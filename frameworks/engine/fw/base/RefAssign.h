// Pointing a retained slot at another object.
#pragma once

namespace fw {

// Points `slot` at `object`, retaining the new object before releasing the
// old one (so an object that only the slot kept alive is not freed while it
// is still being handed over). Either may be null. False, and nothing
// touched, when the slot already holds `object`.
template <class T, class U>
bool assignRetained(T*& slot, U* object)
{
    if (slot == object) {
        return false;
    }
    if (object != nullptr) {
        object->retain();
    }
    if (slot != nullptr) {
        slot->release();
    }
    slot = object;
    return true;
}

} // namespace fw
