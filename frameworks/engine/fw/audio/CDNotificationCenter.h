// The simple audio engine's own notices: a small in-process centre where
// observers register for a name and a post calls them on the posting thread.
// The sound engine posts "kCDN_BadAlContext" and "kCDN_AsynchLoadComplete",
// the audio manager "kCDN_AudioManagerInitialised".
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/SharedInstance.h"

namespace Resonance {

extern const char* const kCDN_BadAlContext;
extern const char* const kCDN_AsynchLoadComplete;
extern const char* const kCDN_AudioManagerInitialised;

class CDNotificationCenter {
public:
    using Observer = std::function<void()>;

    static CDNotificationCenter* getInstance();
    static void destroyInstance();

    // One entry per owner and name; adding again replaces it.
    void addObserver(const void* owner, const std::string& name, Observer observer);
    void removeObserver(const void* owner, const std::string& name);
    void removeAllObservers(const void* owner);
    // Calls the name's observers unlocked, so they may add or remove entries.
    void postNotification(const std::string& name);

private:
    friend class fw::LazyInstance<CDNotificationCenter>;
    CDNotificationCenter() = default;

    struct Entry {
        const void* owner;
        std::string name;
        Observer observer;
    };
    std::mutex _mutex;
    std::vector<Entry> _entries;
};

} // namespace Resonance
