// Engine-wide helper macros: safe reference handling and the create() idiom.
#pragma once

#include <new>

#include "base/fwCreate.h"

// The do/while makes the body one statement, so the macro works with a semicolon in an unbraced
// if/else. p is evaluated twice and assigned to, so pass a plain variable: with slots[i++] one
// slot would be deleted and the next one nulled. A null p is fine, as delete ignores it.
#define FW_SAFE_DELETE(p)                                                                                              \
    do {                                                                                                               \
        delete (p);                                                                                                    \
        (p) = nullptr;                                                                                                 \
    } while (0)
// For memory from new[] only; pairing new[] with plain delete, or new with this, is undefined
// behaviour.
#define FW_SAFE_DELETE_ARRAY(p)                                                                                        \
    do {                                                                                                               \
        delete[](p);                                                                                                   \
        (p) = nullptr;                                                                                                 \
    } while (0)
// Gives up one reference but leaves p as it was. If that was the last reference p now dangles, so
// use this where p is about to go away or be overwritten.
#define FW_SAFE_RELEASE(p)                                                                                             \
    do {                                                                                                               \
        if (p) {                                                                                                       \
            (p)->release();                                                                                            \
        }                                                                                                              \
    } while (0)
// The null makes a repeated call harmless. It is written after release() returns, so the variable
// p names must outlive the object being released.
#define FW_SAFE_RELEASE_NULL(p)                                                                                        \
    do {                                                                                                               \
        if (p) {                                                                                                       \
            (p)->release();                                                                                            \
            (p) = nullptr;                                                                                             \
        }                                                                                                              \
    } while (0)
// When replacing a held pointer, retain the new object before releasing the old one. If both are
// the same object with a count of 1, it then goes 2, 1 instead of reaching 0.
#define FW_SAFE_RETAIN(p)                                                                                              \
    do {                                                                                                               \
        if (p) {                                                                                                       \
            (p)->retain();                                                                                             \
        }                                                                                                              \
    } while (0)
// Left without a do/while wrapper because the break would leave that wrapper instead of the
// caller's loop. It must stand inside a loop or switch, and it leaves only the innermost one. An
// else written after it would attach to this if.
#define FW_BREAK_IF(cond)                                                                                              \
    if (cond)                                                                                                          \
    break

// The caller supplies the final semicolon. Declaring the copy constructor, even as deleted,
// suppresses the implicit default constructor and the implicit moves, so the class must declare
// its own constructor.
#define FW_DISALLOW_COPY_AND_ASSIGN(T)                                                                                 \
    T(const T&) = delete;                                                                                              \
    T& operator=(const T&) = delete

// The create() idiom for a class whose init() takes nothing (see
// base/fwCreate.h). The object is made here, in the class's own scope, so a
// protected constructor is enough.
#define FW_CREATE_FUNC(T)                                                                                              \
    static T* create()                                                                                                 \
    {                                                                                                                  \
        return ::fw::initAutoreleased(new (std::nothrow) T(), [](T* object) { return object->init(); });               \
    }
