// The create() idiom: a new object, allocated without throwing, initialised,
// and handed out autoreleased; null when memory runs out or the
// initialisation fails.
//
//   createAutoreleased<T>(args...)          nothing to initialise: T(args...)
//   createInitialized<T>(init, args...)     T(), then init
//   initAutoreleased(fresh, init, args...)  an object the caller made itself,
//                                           for classes whose constructor is
//                                           not public or takes arguments
//
// `init` is a member function pointer called on the object with args, or a
// callable taking the object (with args); it answers whether the object is
// usable. A failed object is released, not deleted: an init may have
// retained it, autoreleased it or handed it to others, and its last owner
// is the one that frees it.
#pragma once

#include <functional>
#include <new>
#include <utility>

namespace fw {

// `fresh`, autoreleased; null stays null.
template <class T>
T* autoreleased(T* fresh)
{
    if (fresh) {
        fresh->autorelease();
    }
    return fresh;
}

template <class T, class... Args>
T* createAutoreleased(Args&&... args)
{
    return autoreleased(new (std::nothrow) T(std::forward<Args>(args)...));
}

template <class T, class Init, class... Args>
T* initAutoreleased(T* fresh, Init&& init, Args&&... args)
{
    if (!fresh) {
        return nullptr;
    }
    if (std::invoke(std::forward<Init>(init), fresh, std::forward<Args>(args)...)) {
        fresh->autorelease();
        return fresh;
    }
    fresh->release();
    return nullptr;
}

template <class T, class Init, class... Args>
T* createInitialized(Init&& init, Args&&... args)
{
    return initAutoreleased(new (std::nothrow) T(), std::forward<Init>(init), std::forward<Args>(args)...);
}

} // namespace fw
