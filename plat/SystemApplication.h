// What stands in for the device's shared application object: the one
// application delegate, the application's state, and the life-cycle events
// the system delivers (launch, resigning and becoming active, background and
// foreground, termination, memory warnings, URLs to open, the push token).
// On this host the program's start-up and its window deliver them, and
// tests inject them. Each goes to the delegate first and then, as the
// system's notices, to the observers. It also turns the interface when the
// device turns, as far as the key window's root controller allows (the view
// layer's driver turns the device through it). Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "plat/ScreenSettings.h"
#include "plat/Value.h"

namespace plat {

// The application delegate's methods; each default does nothing (and the
// URL ones decline).
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    virtual bool didFinishLaunchingWithOptions(const Value& options) { return true; }
    // The three ways a URL reaches the application; the system uses the
    // first (options hold the source application and an annotation).
    virtual bool openURLWithOptions(const std::string& url, const Value& options) { return false; }
    virtual bool openURLFromSourceApplication(const std::string& url, const std::string& sourceApplication,
                                              const Value& annotation)
    {
        return false;
    }
    virtual bool handleOpenURL(const std::string& url) { return false; }
    virtual void willResignActive() {}
    virtual void didBecomeActive() {}
    virtual void didEnterBackground() {}
    virtual void willEnterForeground() {}
    virtual void willTerminate() {}
    virtual void didReceiveMemoryWarning() {}
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(const Value::Bytes& token) {}
    virtual void didFailToRegisterForRemoteNotificationsWithError(const std::string& error) {}
};

enum class ApplicationState { Active, Inactive, Background };

// The system's notices, posted after the delegate has heard of the event.
enum class ApplicationNotification {
    DidFinishLaunching,
    WillResignActive,
    DidBecomeActive,
    DidEnterBackground,
    WillEnterForeground,
    WillTerminate,
    DidReceiveMemoryWarning,
};

// The keys of the URL options.
constexpr const char* kOpenURLOptionsSourceApplicationKey = "UIApplicationOpenURLOptionsSourceApplicationKey";
constexpr const char* kOpenURLOptionsAnnotationKey = "UIApplicationOpenURLOptionsAnnotationKey";

class SystemApplication {
public:
    // Not owned; null forgets it.
    static void setDelegate(ApplicationDelegate* delegate);
    static ApplicationDelegate* delegate();

    // Inactive until the first becomeActive.
    static ApplicationState state();

    // The events. Without a delegate only the state and the observers see them.
    static bool launch(const Value& options = Value(Value::Dict()));
    static void resignActive();    // -> Inactive
    static void becomeActive();    // -> Active
    static void enterBackground(); // -> Background
    static void enterForeground(); // -> Inactive
    static void terminate();
    static void receiveMemoryWarning();
    static bool openURL(const std::string& url, const Value& options = Value(Value::Dict()));
    static void registerForRemoteNotifications(const Value::Bytes& token);
    static void failToRegisterForRemoteNotifications(const std::string& error);

    // One observer per owner; adding again replaces it.
    using Observer = std::function<void(ApplicationNotification)>;
    static void addObserver(const void* owner, Observer observer);
    static void removeObserver(const void* owner);

    // The device turned to `orientation`: the key window's root controller
    // decides (from system version 6 on through shouldAutorotate and its
    // supported orientations, before that per orientation). When it allows
    // it, the status bar takes the orientation, the screen's bounds swap
    // between portrait and landscape, the key window follows the screen and
    // the controller hears where the interface was. Answers whether the
    // interface turned.
    static bool rotateInterface(InterfaceOrientation orientation);
    static InterfaceOrientation interfaceOrientation();

    // --- What the application asks of the system ----------------------------
    // Another application's or a web address, as the system opens it: an
    // address whose scheme some application takes (http and https always; a
    // scheme of an installed application once declared with
    // setSchemeHandled) is opened and answered true; anything else false.
    static bool openExternalURL(const std::string& url);
    static bool canOpenExternalURL(const std::string& url);
    static void setSchemeHandled(const std::string& scheme, bool handled);
    // The addresses opened, oldest first (the latest kMaxRecords).
    static std::vector<std::string> openedExternalURLs();

    static void setApplicationIconBadgeNumber(int number);
    static int applicationIconBadgeNumber();

    // The notification kinds the player is asked for (badge 1, sound 2,
    // alert 4), then the request for a push token, which arrives later
    // through registerForRemoteNotifications.
    static void registerUserNotificationTypes(unsigned types);
    static unsigned userNotificationTypes();
    static void requestRemoteNotifications();
    static int remoteNotificationRequests();

    // Marks an existing file or folder as left out of device backups. False,
    // with the reason, when there is nothing at the path.
    static bool excludeFromBackup(const std::string& path, std::string* error = nullptr);
    static std::vector<std::string> excludedFromBackup();

    // Hears each request above as it is made ("openURL", "badge",
    // "notificationTypes", "remoteNotifications", "excludeFromBackup") with
    // its argument as text; one observer, null removes it.
    using RequestObserver = std::function<void(const std::string& request, const std::string& argument)>;
    static void setRequestObserver(RequestObserver observer);

    static constexpr size_t kMaxRecords = 100;

    // No delegate, no observers, inactive, nothing requested (tests).
    static void reset();
};

} // namespace plat
