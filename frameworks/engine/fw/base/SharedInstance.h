// The process-wide instance behind a getInstance(), in two forms: for a
// reference-counted class with an init step, sharedInstance() over the
// class's own slot (its destroyInstance releases it); for a plain class,
// a LazyInstance slot, which deletes it on destroy().
#pragma once

#include <functional>
#include <mutex>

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

// The slot behind a plain class's getInstance/destroyInstance pair: the
// instance is made on first use and deleted on destroy. A class whose
// constructor or destructor is private befriends LazyInstance<T>.
//
// The slot is constant-initialised, so a file-scope one is ready before any
// static constructor may ask for the instance.
template <class T>
class LazyInstance {
public:
    constexpr LazyInstance() = default;
    LazyInstance(const LazyInstance&) = delete;
    LazyInstance& operator=(const LazyInstance&) = delete;

    // The instance if there is one, without making it.
    T* peek() const { return _instance; }

    T* get()
    {
        if (!_instance) {
            _instance = new T();
        }
        return _instance;
    }

    // The slot still holds the instance while its destructor runs, so what
    // it tears down may reach it through get(); it is empty afterwards and
    // the next get() makes a new one.
    void destroy()
    {
        delete _instance;
        _instance = nullptr;
    }

private:
    T* _instance = nullptr;
};

// A LazyInstance for a class whose instance threads other than the main one
// may ask for or destroy: both happen under the slot's lock.
template <class T>
class LockedLazyInstance : private LazyInstance<T> {
public:
    T* get()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return LazyInstance<T>::get();
    }

    void destroy()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        LazyInstance<T>::destroy();
    }

private:
    std::mutex _mutex;
};

} // namespace fw
