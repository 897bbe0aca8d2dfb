/*
 * Delivers named notifications synchronously, on the posting thread, in the order the observers
 * were added. post copies the matching entries under the mutex, then calls them without it, so a
 * callback may add, remove or post in turn. An entry added meanwhile waits for the next post,
 * while the live flag stops one that was removed before its turn.
 */
#include "plat/NotificationCenter.h"

#include <algorithm>

namespace plat {

NotificationCenter& NotificationCenter::defaultCenter()
{
    static auto* const center = new NotificationCenter(); // never destroyed: callable from exit handlers
    return *center;
}

void NotificationCenter::addObserver(const void* observer, const std::string& name, Callback callback,
                                     const void* object)
{
    // Calling an empty std::function throws, so one is never registered.
    if (!callback) {
        return;
    }
    auto entry = std::make_shared<Entry>(Entry{observer, name, object, std::move(callback)});
    std::lock_guard<std::mutex> lock(_mutex);
    _entries.push_back(std::move(entry));
}

void NotificationCenter::removeObserver(const void* observer)
{
    std::vector<std::shared_ptr<Entry>> removed; // callbacks die outside the lock
    std::lock_guard<std::mutex> lock(_mutex);
    // A stable partition keeps the remaining entries in the order they were added, which is the
    // order of delivery.
    auto keep = std::stable_partition(_entries.begin(), _entries.end(),
                                      [observer](const auto& e) { return e->observer != observer; });
    for (auto it = keep; it != _entries.end(); ++it) {
        (*it)->live = false;
        removed.push_back(std::move(*it));
    }
    _entries.erase(keep, _entries.end());
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name, const void* object)
{
    // Declared before the lock, so it is destroyed after the unlock and a callback's captures may
    // call back into the center.
    std::vector<std::shared_ptr<Entry>> removed;
    std::lock_guard<std::mutex> lock(_mutex);
    auto keep = std::stable_partition(_entries.begin(), _entries.end(), [&](const auto& e) {
        // A null object removes the observer's entries for this name whatever their object; the
        // name must match exactly.
        return !(e->observer == observer && e->name == name && (object == nullptr || e->object == object));
    });
    for (auto it = keep; it != _entries.end(); ++it) {
        (*it)->live = false;
        removed.push_back(std::move(*it));
    }
    _entries.erase(keep, _entries.end());
}

bool NotificationCenter::isObserving(const void* observer, const std::string& name) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return std::any_of(_entries.begin(), _entries.end(),
                       [&](const auto& e) { return e->observer == observer && e->name == name; });
}

void NotificationCenter::post(const std::string& name, const void* object, const Value& userInfo)
{
    std::vector<std::shared_ptr<Entry>> matching;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (const auto& e : _entries) {
            // An empty name or null object in the entry matches everything. A post with a null
            // object reaches only entries that have no object filter.
            if ((e->name.empty() || e->name == name) && (e->object == nullptr || e->object == object)) {
                matching.push_back(e);
            }
        }
    }
    const Notification notification{name, object, userInfo};
    for (const auto& e : matching) {
        bool live = false;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // Read again for each entry, as an earlier callback may have removed it.
            live = e->live;
        }
        if (live) {
            e->callback(notification);
        }
    }
}

} // namespace plat
