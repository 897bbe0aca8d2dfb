// Hears the events of exactly one hot-update manager and hands them, typed,
// to a callback. Its listener id is the manager's event name.
#pragma once

#include <functional>

#include "base/EventListenerCustom.h"

namespace fw::extension {

class AssetsManagerEx;
class EventAssetsManagerEx;

class EventListenerAssetsManagerEx : public EventListenerCustom {
public:
    using Callback = std::function<void(EventAssetsManagerEx*)>;

    // Autoreleased; null when it cannot be made.
    static EventListenerAssetsManagerEx* create(const AssetsManagerEx* manager, const Callback& callback);

    EventListenerAssetsManagerEx() = default;
    ~EventListenerAssetsManagerEx() override;
    bool init(const AssetsManagerEx* manager, const Callback& callback);

    // The dispatcher registers the listener only with a manager and a callback.
    bool checkAvailable() override;
    // Another listener of the same manager with the same callback.
    EventListenerAssetsManagerEx* clone() override;

private:
    Callback _callback;
    const AssetsManagerEx* _manager = nullptr;
};

} // namespace fw::extension
