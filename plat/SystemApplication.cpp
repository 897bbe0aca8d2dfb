/*
 * Relays life-cycle events to one delegate and then to a list of observers, and keeps the
 * application state in step with them. A second part answers what the application asks of the
 * system by recording it in Requests and telling one request observer; nothing is really opened,
 * badged or excluded. Turning the interface joins the key window, its root controller and the
 * screen settings. All of it lives in process-wide state without locks, which reset puts back to
 * its starting values.
 */
#include "plat/SystemApplication.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <sys/stat.h>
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
// The order of this list is the order in which post calls the observers.
std::vector<std::pair<const void*, SystemApplication::Observer>> s_observers;

struct Requests {
    std::set<std::string> handledSchemes;
    std::vector<std::string> opened;
    int badge = 0;
    unsigned notificationTypes = 0;
    int remoteRequests = 0;
    std::vector<std::string> excluded;
    SystemApplication::RequestObserver observer;
};

Requests& requests()
{
    static auto* const r = new Requests(); // never destroyed: callable from exit handlers
    return *r;
}

void tell(const std::string& request, const std::string& argument)
{
    if (requests().observer) {
        // Called through a copy, so the observer may replace or remove itself, or call reset,
        // while it is running.
        const auto observer = requests().observer;
        observer(request, argument);
    }
}

void keepLatest(std::vector<std::string>& records, std::string entry)
{
    // Drops the oldest entry first, so the list never grows past the limit: with 100 records held,
    // the next one pushes out the first.
    if (records.size() >= SystemApplication::kMaxRecords) {
        records.erase(records.begin());
    }
    records.push_back(std::move(entry));
}

// The scheme in lower case; empty when the address has none.
std::string schemeOf(const std::string& url)
{
    const size_t colon = url.find(':');
    // A colon in first place leaves no scheme before it. Refusing it here also means scheme[0]
    // below always exists.
    if (colon == std::string::npos || colon == 0) {
        return std::string();
    }
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') {
            return std::string();
        }
        scheme += static_cast<char>(std::tolower(c));
    }
    return std::isalpha(static_cast<unsigned char>(scheme[0])) ? scheme : std::string();
}

void post(ApplicationNotification notification)
{
    // A copy: an observer may add or remove observers.
    const auto observers = s_observers;
    // An observer removed during this round is still called in it, and one added during it first
    // hears the next notification.
    for (const auto& entry : observers) {
        entry.second(notification);
    }
}

bool systemBeforeVersion6()
{
    // strtof stops at the second dot, so "5.1.1" reads as 5.1 and counts as before 6. Comparing
    // numbers rather than text keeps "10.0" above 6. Text that holds no number reads as 0 and
    // takes the older path.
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
    // Without a delegate the launch counts as accepted. The observers are told whatever the answer
    // is.
    const bool answer = s_delegate ? s_delegate->didFinishLaunchingWithOptions(options) : true;
    post(ApplicationNotification::DidFinishLaunching);
    return answer;
}

void SystemApplication::resignActive()
{
    if (s_delegate) {
        s_delegate->willResignActive();
    }
    // Set after the delegate call, so willResignActive still sees the state from before the event.
    // The other events that change the state set it before calling the delegate.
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
    // Only the form with options is called here; a delegate that wants the other two has to pass
    // the address on itself.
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
            // Replacing in place keeps the owner's position in the calling order.
            entry.second = std::move(observer);
            return;
        }
    }
    s_observers.emplace_back(owner, std::move(observer));
}

void SystemApplication::removeObserver(const void* owner)
{
    for (auto it = s_observers.begin(); it != s_observers.end(); ++it) {
        // The owner is only compared as an address and never read through. addObserver keeps one
        // entry per owner, so the first match is the only one.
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
    // Read before the status bar changes, because interfaceOrientation takes its answer from there
    // and the controller must be told the old value.
    const InterfaceOrientation from = interfaceOrientation();
    if (!root || orientationMaskOf(orientation) == 0 || orientation == from) {
        return false;
    }
    // Up to this answer nothing has been changed, so a refusal leaves the screen, the status bar
    // and the window as they were.
    const bool allowed = systemBeforeVersion6() ? root->shouldAutorotateToInterfaceOrientation(orientation)
                                                : root->shouldAutorotate() && (root->supportedInterfaceOrientations() &
                                                                               orientationMaskOf(orientation)) != 0;
    if (!allowed) {
        return false;
    }
    const Size s = ScreenSettings::getBounds().size;
    const double shorter = std::min(s.width, s.height);
    const double longer = std::max(s.width, s.height);
    // Sorting the sides makes the result independent of how the screen lies now: 1024 by 768
    // becomes 768 by 1024 for portrait and stays as it is for landscape. The bounds and the status
    // bar are set before the window follows and the controller is told, so both find the new
    // values.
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

bool SystemApplication::canOpenExternalURL(const std::string& url)
{
    const std::string scheme = schemeOf(url);
    if (scheme.empty()) {
        return false;
    }
    // The two web schemes are accepted outright, so setSchemeHandled cannot turn them off.
    return scheme == "http" || scheme == "https" || requests().handledSchemes.count(scheme) != 0;
}

bool SystemApplication::openExternalURL(const std::string& url)
{
    if (!canOpenExternalURL(url)) {
        return false;
    }
    keepLatest(requests().opened, url);
    tell("openURL", url);
    return true;
}

void SystemApplication::setSchemeHandled(const std::string& scheme, bool handled)
{
    std::string lower;
    for (char c : scheme) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (handled) {
        requests().handledSchemes.insert(lower);
    } else {
        requests().handledSchemes.erase(lower);
    }
}

std::vector<std::string> SystemApplication::openedExternalURLs()
{
    return requests().opened;
}

void SystemApplication::setApplicationIconBadgeNumber(int number)
{
    // Stored before the observer is told, so it can already read the new number back.
    requests().badge = number;
    tell("badge", std::to_string(number));
}

int SystemApplication::applicationIconBadgeNumber()
{
    return requests().badge;
}

void SystemApplication::registerUserNotificationTypes(unsigned types)
{
    requests().notificationTypes = types;
    tell("notificationTypes", std::to_string(types));
}

unsigned SystemApplication::userNotificationTypes()
{
    return requests().notificationTypes;
}

void SystemApplication::requestRemoteNotifications()
{
    ++requests().remoteRequests;
    tell("remoteNotifications", std::string());
}

int SystemApplication::remoteNotificationRequests()
{
    return requests().remoteRequests;
}

bool SystemApplication::excludeFromBackup(const std::string& path, std::string* error)
{
    struct stat info;
    // Only existence is checked, for files and folders alike. The mark is just an entry in the
    // list: the file itself is not touched, and marking a path twice records it twice.
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        if (error) {
            *error = "no such file or folder";
        }
        return false;
    }
    keepLatest(requests().excluded, path);
    tell("excludeFromBackup", path);
    return true;
}

std::vector<std::string> SystemApplication::excludedFromBackup()
{
    return requests().excluded;
}

void SystemApplication::setRequestObserver(RequestObserver observer)
{
    requests().observer = std::move(observer);
}

void SystemApplication::reset()
{
    s_delegate = nullptr;
    s_observers.clear();
    s_state = ApplicationState::Inactive;
    // Drops the request observer and the declared schemes along with the records.
    requests() = Requests();
}

} // namespace plat
