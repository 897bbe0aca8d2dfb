// The slot behind a class's getInstance/destroyInstance pair: the instance
// is made on first use and deleted on destroy. A class whose constructor or
// destructor is private befriends LazyInstance<T>.
//
// The slot is constant-initialised, so a file-scope one is ready before any
// static constructor may ask for the instance.
#pragma once

namespace fw {

template <class T>
class LazyInstance {
public:
    constexpr LazyInstance() = default;
    LazyInstance(const LazyInstance&) = delete;
    LazyInstance& operator=(const LazyInstance&) = delete;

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

} // namespace fw
