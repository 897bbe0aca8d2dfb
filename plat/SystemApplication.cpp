#include "plat/SystemApplication.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "plat/DeviceInfo.h"
#include "plat/ScreenSettings.h"
#include "plat/ui/ViewController.h"
#include "plat/ui/Window.h"

namespace plat {

namespace {

ApplicationDelegate* s_delegate = nullptr;
ApplicationState s_state = ApplicationState::Inactive;
std::vector<std::pair<const void*, SystemApplication::Observer>> s_observers;

void post(ApplicationNotification notification)
{
    // A copy: an observer may add or remove observers.
    const auto observers = s_observers;
    for (const auto& entry : observers) {
        entry.second(notification);
    }
}

bool systemBeforeVersion6()
{
    return std::strtof(DeviceInfo::systemVersion().c_str(), nullptr) < 6.0f;
}

} // namespace

void SystemApplication::setDelegate(ApplicationDelegate* delegate)
{
    s_delegate = delegate;
}

ApplicationDelegate* SystemApplication::delegate()
{
    return s_delegate;
}

ApplicationState SystemApplication::state()
{
    return s_state;
}

bool SystemApplication::launch(const Value& options)
{
    const bool answer = s_delegate ? s_delegate->didFinishLaunchingWithOptions(options) : true;
    post(ApplicationNotification::DidFinishLaunching);
    return answer;
}

void SystemApplication::resignActive()
{
    if (s_delegate) {
        s_delegate->willResignActive();
    }
    s_state = ApplicationState::Inactive;
    post(ApplicationNotification::WillResignActive);
}

void SystemApplication::becomeActive()
{
    s_state = ApplicationState::Active;
    if (s_delegate) {
        s_delegate->didBecomeActive();
    }
    post(ApplicationNotification::DidBecomeActive);
}

void SystemApplication::enterBackground()
{
    s_state = ApplicationState::Background;
    if (s_delegate) {
        s_delegate->didEnterBackground();
    }
    post(ApplicationNotification::DidEnterBackground);
}

void SystemApplication::enterForeground()
{
    s_state = ApplicationState::Inactive;
    if (s_delegate) {
        s_delegate->willEnterForeground();
    }
    post(ApplicationNotification::WillEnterForeground);
}

void SystemApplication::terminate()
{
    if (s_delegate) {
        s_delegate->willTerminate();
    }
    post(ApplicationNotification::WillTerminate);
}

void SystemApplication::receiveMemoryWarning()
{
    if (s_delegate) {
        s_delegate->didReceiveMemoryWarning();
    }
    post(ApplicationNotification::DidReceiveMemoryWarning);
}

bool SystemApplication::openURL(const std::string& url, const Value& options)
{
    return s_delegate ? s_delegate->openURLWithOptions(url, options) : false;
}

void SystemApplication::registerForRemoteNotifications(const Value::Bytes& token)
{
    if (s_delegate) {
        s_delegate->didRegisterForRemoteNotificationsWithDeviceToken(token);
    }
}

void SystemApplication::failToRegisterForRemoteNotifications(const std::string& error)
{
    if (s_delegate) {
        s_delegate->didFailToRegisterForRemoteNotificationsWithError(error);
    }
}

void SystemApplication::addObserver(const void* owner, Observer observer)
{
    for (auto& entry : s_observers) {
        if (entry.first == owner) {
            entry.second = std::move(observer);
            return;
        }
    }
    s_observers.emplace_back(owner, std::move(observer));
}

void SystemApplication::removeObserver(const void* owner)
{
    for (auto it = s_observers.begin(); it != s_observers.end(); ++it) {
        if (it->first == owner) {
            s_observers.erase(it);
            return;
        }
    }
}

bool SystemApplication::rotateInterface(InterfaceOrientation orientation)
{
    ui::Window* window = ui::Window::keyWindow();
    ui::ViewController* root = window ? window->rootViewController().get() : nullptr;
    const InterfaceOrientation from = interfaceOrientation();
    if (!root || orientationMaskOf(orientation) == 0 || orientation == from) {
        return false;
    }
    const bool allowed = systemBeforeVersion6()
                             ? root->shouldAutorotateToInterfaceOrientation(orientation)
                             : root->shouldAutorotate() &&
                                   (root->supportedInterfaceOrientations() & orientationMaskOf(orientation)) != 0;
    if (!allowed) {
        return false;
    }
    const Size s = ScreenSettings::getBounds().size;
    const double shorter = std::min(s.width, s.height);
    const double longer = std::max(s.width, s.height);
    ScreenSettings::setBounds(isPortrait(orientation) ? Size{shorter, longer} : Size{longer, shorter});
    ScreenSettings::setStatusBarOrientation(orientation);
    window->followScreen();
    root->didRotateFromInterfaceOrientation(from);
    return true;
}

InterfaceOrientation SystemApplication::interfaceOrientation()
{
    return ScreenSettings::getStatusBarOrientation();
}

void SystemApplication::reset()
{
    s_delegate = nullptr;
    s_observers.clear();
    s_state = ApplicationState::Inactive;
}

} // namespace plat
