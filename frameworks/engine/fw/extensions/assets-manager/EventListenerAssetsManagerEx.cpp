#include "extensions/assets-manager/EventListenerAssetsManagerEx.h"

#include "base/fwCreate.h"
#include "extensions/assets-manager/EventAssetsManagerEx.h"

namespace fw::extension {

EventListenerAssetsManagerEx* EventListenerAssetsManagerEx::create(const AssetsManagerEx* manager,
                                                                   const Callback& callback)
{
    return createInitialized<EventListenerAssetsManagerEx>(&EventListenerAssetsManagerEx::init, manager, callback);
}

EventListenerAssetsManagerEx::~EventListenerAssetsManagerEx() = default;

bool EventListenerAssetsManagerEx::init(const AssetsManagerEx* manager, const Callback& callback)
{
    _manager = manager;
    _callback = callback;
    // Another kind of event sent under the manager's name is not one of the
    // manager's reports: the callback, which reads the event, never sees it.
    auto forward = [this](EventCustom* event) {
        auto* update = dynamic_cast<EventAssetsManagerEx*>(event);
        if (update && _callback) {
            _callback(update);
        }
    };
    return EventListenerCustom::init(EventAssetsManagerEx::eventNameFor(manager), forward);
}

bool EventListenerAssetsManagerEx::checkAvailable()
{
    return EventListenerCustom::checkAvailable() && _manager != nullptr && _callback != nullptr;
}

EventListenerAssetsManagerEx* EventListenerAssetsManagerEx::clone()
{
    return create(_manager, _callback);
}

} // namespace fw::extension
