// Stands in for the device's audio session and the application's activity
// notices. The session has a category, an active flag, whether other audio
// plays and the output route; the device's answers (a refused category or
// activation) are set from outside. The app shell calls the hooks when the
// application resigns or becomes active and when audio is interrupted (a
// call, an alarm); tests call them directly. Observers run on the thread
// that calls the hook.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/SharedInstance.h"

namespace fw {
namespace experimental {

class AudioSessionStandIn {
public:
    enum class Notification { INTERRUPTION, WILL_RESIGN_ACTIVE, DID_BECOME_ACTIVE };
    // The interruption types an interruption notice carries.
    static constexpr int INTERRUPTION_ENDED = 0;
    static constexpr int INTERRUPTION_BEGAN = 1;
    static constexpr const char* CATEGORY_AMBIENT = "AVAudioSessionCategoryAmbient";
    static constexpr const char* CATEGORY_SOLO_AMBIENT = "AVAudioSessionCategorySoloAmbient";
    static constexpr const char* CATEGORY_PLAYBACK = "AVAudioSessionCategoryPlayback";
    static constexpr const char* CATEGORY_PLAY_AND_RECORD = "AVAudioSessionCategoryPlayAndRecord";

    using Observer = std::function<void(Notification notification, int interruptionType)>;

    static AudioSessionStandIn* getInstance();
    // Back to a fresh session: active application, default category, no
    // observers.
    static void destroyInstance();

    // The session.
    bool setCategory(const std::string& category);
    std::string getCategory() const;
    bool setActive(bool active);
    bool isActive() const;
    // How often setActive was asked to activate, refused or not.
    int getActivationRequests() const;
    bool isOtherAudioPlaying() const;
    std::string getRoute() const;

    // What the device answers.
    void setCategoryRefused(bool refused);
    void setActivationRefused(bool refused);
    void setOtherAudioPlaying(bool playing);
    void setRoute(const std::string& route);

    bool isApplicationActive() const;

    // The hooks. An interruption of another type is delivered as it is.
    void beginInterruption() { postInterruption(INTERRUPTION_BEGAN); }
    void endInterruption() { postInterruption(INTERRUPTION_ENDED); }
    void postInterruption(int interruptionType);
    // Posted while the application is still active; it is inactive afterwards.
    void applicationWillResignActive();
    // The application is active when the observers hear of it.
    void applicationDidBecomeActive();

    // One observer per owner; adding again replaces it.
    void addObserver(const void* owner, Observer observer);
    void removeObserver(const void* owner);

private:
    friend class LazyInstance<AudioSessionStandIn>;
    AudioSessionStandIn() = default;
    void post(Notification notification, int interruptionType);

    mutable std::mutex _mutex;
    std::string _category = CATEGORY_SOLO_AMBIENT;
    bool _active = false;
    bool _otherAudioPlaying = false;
    std::string _route = "Speaker";
    bool _categoryRefused = false;
    bool _activationRefused = false;
    int _activationRequests = 0;
    bool _applicationActive = true;
    std::vector<std::pair<const void*, Observer>> _observers;
};

} // namespace experimental
} // namespace fw
