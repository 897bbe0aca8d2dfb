// The create() idiom for classes with nothing to initialise.
#pragma once

#include <new>
#include <utility>

namespace fw {

// The autoreleased object a create() hands out: allocated without throwing,
// null when memory runs out.
template <class T, class... Args>
T* createAutoreleased(Args&&... args)
{
    T* object = new (std::nothrow) T(std::forward<Args>(args)...);
    if (object) {
        object->autorelease();
    }
    return object;
}

} // namespace fw
