/*
 * Keeps a simulated session's state behind one mutex and tells registered observers about
 * interruptions and activity changes. Some setters fix what the device will answer; setCategory
 * and setActive look at those answers before they store the category or the active flag. The hooks
 * reach the observers through post, which calls them on the hook's own thread with the lock
 * released.
 */
#include "audio/AudioSessionStandIn.h"

#include <algorithm>

namespace fw {
namespace experimental {

namespace {
LockedLazyInstance<AudioSessionStandIn> s_session;
} // namespace

AudioSessionStandIn* AudioSessionStandIn::getInstance()
{
    return s_session.get();
}

void AudioSessionStandIn::destroyInstance()
{
    s_session.destroy();
}

bool AudioSessionStandIn::setCategory(const std::string& category)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // A refusal leaves the former category in place, so getCategory goes on giving the last
    // accepted one.
    if (_categoryRefused) {
        return false;
    }
    _category = category;
    return true;
}

std::string AudioSessionStandIn::getCategory() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _category;
}

bool AudioSessionStandIn::setActive(bool active)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Counted before the refusal is looked at: two refused setActive(true) calls raise the count
    // by 2 and leave _active as it was. Deactivation is not counted, though a refusal applies to
    // it as well.
    if (active) {
        ++_activationRequests;
    }
    if (_activationRefused) {
        return false;
    }
    _active = active;
    return true;
}

bool AudioSessionStandIn::isActive() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _active;
}

int AudioSessionStandIn::getActivationRequests() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _activationRequests;
}

bool AudioSessionStandIn::isOtherAudioPlaying() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _otherAudioPlaying;
}

std::string AudioSessionStandIn::getRoute() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _route;
}

void AudioSessionStandIn::setCategoryRefused(bool refused)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _categoryRefused = refused;
}

void AudioSessionStandIn::setActivationRefused(bool refused)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _activationRefused = refused;
}

void AudioSessionStandIn::setOtherAudioPlaying(bool playing)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _otherAudioPlaying = playing;
}

void AudioSessionStandIn::setRoute(const std::string& route)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _route = route;
}

bool AudioSessionStandIn::isApplicationActive() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _applicationActive;
}

void AudioSessionStandIn::postInterruption(int interruptionType)
{
    post(Notification::INTERRUPTION, interruptionType);
}

void AudioSessionStandIn::applicationWillResignActive()
{
    // post locks _mutex itself, and a std::mutex cannot be locked twice by one thread, so the
    // notice goes out before the lock below is taken.
    post(Notification::WILL_RESIGN_ACTIVE, 0);
    std::lock_guard<std::mutex> lock(_mutex);
    _applicationActive = false;
}

void AudioSessionStandIn::applicationDidBecomeActive()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _applicationActive = true;
    }
    post(Notification::DID_BECOME_ACTIVE, 0);
}

void AudioSessionStandIn::addObserver(const void* owner, Observer observer)
{
    std::lock_guard<std::mutex> lock(_mutex);
    for (auto& entry : _observers) {
        if (entry.first == owner) {
            // Replacing in place keeps the owner's turn in the calling order.
            entry.second = std::move(observer);
            return;
        }
    }
    _observers.emplace_back(owner, std::move(observer));
}

void AudioSessionStandIn::removeObserver(const void* owner)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _observers.erase(std::remove_if(_observers.begin(), _observers.end(),
                                    [owner](const auto& entry) { return entry.first == owner; }),
                     _observers.end());
}

void AudioSessionStandIn::post(Notification notification, int interruptionType)
{
    // Observers run unlocked: they may ask the session for its state or
    // remove themselves.
    std::vector<std::pair<const void*, Observer>> observers;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // An observer added or removed during the round changes _observers and not this copy, so
        // the change shows from the next post on.
        observers = _observers;
    }
    for (auto& entry : observers) {
        entry.second(notification, interruptionType);
    }
}

} // namespace experimental
} // namespace fw
