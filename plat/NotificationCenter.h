// The process's notification centre: observers register for a name (and,
// optionally, one sender) and each post calls them at once, on the posting
// thread, in registration order. Keyboard and orientation changes reach the
// views this way.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plat/Value.h"

namespace plat {

struct Notification {
    std::string name;
    const void* object = nullptr; // the sender, compared by identity only
    Value userInfo;               // a dictionary, or null
};

class NotificationCenter {
public:
    using Callback = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // The observer is an identity for removal (never dereferenced). An empty
    // name observes every name; a sender filters by identity.
    void addObserver(const void* observer, const std::string& name, Callback callback, const void* object = nullptr);
    // Every registration of the observer, or those for one name (and sender,
    // when given). An observer removed while a post runs is not called again.
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, const std::string& name, const void* object = nullptr);
    bool isObserving(const void* observer, const std::string& name) const;

    void post(const std::string& name, const void* object = nullptr, const Value& userInfo = Value());

private:
    struct Entry {
        const void* observer;
        std::string name;
        const void* object;
        Callback callback;
        bool live = true;
    };
    mutable std::mutex _mutex;
    std::vector<std::shared_ptr<Entry>> _entries;
};

} // namespace plat
