/*
 * Keeps a list of callbacks keyed by owner and name, and runs those whose name is posted.
 * Registration, removal and posting share that one list behind one mutex. A post copies the
 * matching callbacks under the lock and calls the copies after releasing it.
 */
#include "audio/CDNotificationCenter.h"

#include <algorithm>

namespace Resonance {

const char* const kCDN_BadAlContext = "kCDN_BadAlContext";
const char* const kCDN_AsynchLoadComplete = "kCDN_AsynchLoadComplete";
const char* const kCDN_AudioManagerInitialised = "kCDN_AudioManagerInitialised";

namespace {
fw::LockedLazyInstance<CDNotificationCenter> s_center;
} // namespace

CDNotificationCenter* CDNotificationCenter::getInstance()
{
    return s_center.get();
}

void CDNotificationCenter::destroyInstance()
{
    s_center.destroy();
}

void CDNotificationCenter::addObserver(const void* owner, const std::string& name, Observer observer)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // A replaced entry keeps its place, so posts still reach it in the order of first
    // registration.
    for (Entry& entry : _entries) {
        if (entry.owner == owner && entry.name == name) {
            entry.observer = std::move(observer);
            return;
        }
    }
    _entries.push_back(Entry{owner, name, std::move(observer)});
}

void CDNotificationCenter::removeObserver(const void* owner, const std::string& name)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(),
                                  [&](const Entry& entry) { return entry.owner == owner && entry.name == name; }),
                   _entries.end());
}

void CDNotificationCenter::removeAllObservers(const void* owner)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _entries.erase(
        std::remove_if(_entries.begin(), _entries.end(), [&](const Entry& entry) { return entry.owner == owner; }),
        _entries.end());
}

void CDNotificationCenter::postNotification(const std::string& name)
{
    // The mutex is not recursive, so an observer that registers another from inside its call would
    // deadlock if the lock were still held. An observer removed after the copy is made still runs
    // in this post.
    std::vector<Observer> observers;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (const Entry& entry : _entries) {
            if (entry.name == name) {
                observers.push_back(entry.observer);
            }
        }
    }
    for (Observer& observer : observers) {
        observer();
    }
}

} // namespace Resonance
