// The process-wide instance behind a getInstance().
#pragma once

#include <functional>

namespace fw {

// The instance kept in `slot`, made on first use: `make` allocates it
// (without throwing) and `init`, a member function, sets it up, its answer
// aside. Both are named inside the class, so protected ones serve. Null
// while memory runs out.
template <class T, class Make, class Init>
T* sharedInstance(T*& slot, Make&& make, Init init)
{
    if (!slot) {
        slot = make();
        if (slot) {
            std::invoke(init, slot);
        }
    }
    return slot;
}

} // namespace fw
