// The create idiom of the interval actions, for their own sources: a new
// action of class T initialised by its initWithDuration with the arguments,
// autoreleased, or null (and deleted) when initialisation fails.
#pragma once

#include <new>
#include <utility>

namespace fw {

template <class T, class... Args>
T* createWithDuration(Args&&... args)
{
    auto* ret = new (std::nothrow) T();
    if (ret && ret->initWithDuration(std::forward<Args>(args)...)) {
        ret->autorelease();
        return ret;
    }
    delete ret;
    return nullptr;
}

} // namespace fw
