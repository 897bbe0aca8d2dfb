// The studio's SDK layer between the edition's adapter and the publisher's
// facade. Four roads: sign-in (the publisher's screens, then a check of the
// sign-in at the studio's HTTP API), purchase (an order id from the studio,
// then the publisher's server check and store), the player's game
// information posted to the studio, and the same role and payment events fanned
// out to the game-analytics client (with its ad tracking) and the
// attribution client. Identifiers come from the bundle's "ykConf.plist".
// Class methods over one shared instance that holds the delegates, weakly.
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "YKInfo.h"
#include "plat/Value.h"

namespace plat::ui {
class ActivityIndicatorView;
class ViewController;
} // namespace plat::ui

// What the layer tells its delegates; a delegate answers what it overrides.
class YKSDKDelegate {
public:
    virtual ~YKSDKDelegate() = default;
    virtual void onInitSuccess(const plat::Value& info) {}
    virtual void onInitFail(const plat::Value& info) {}
    // {"Token": the studio's token, "UserId": the publisher's user id}.
    virtual void onLoginSuccess(const plat::Value& info) {}
    virtual void onLoginFailed(const std::string& message) {}
    virtual void onLogout(const std::string& message) {}
    virtual void onPaySuccess(const std::string& message) {}
    // Nothing when the studio refused the order without a message.
    virtual void onPayFailed(const std::optional<std::string>& message) {}
};

class YKSDK {
public:
    static YKSDK& shareInstance();

    static void setInitDelegate(std::weak_ptr<YKSDKDelegate> delegate);
    static void setLoginDelegate(std::weak_ptr<YKSDKDelegate> delegate);
    static void setPayDelegate(std::weak_ptr<YKSDKDelegate> delegate);

    // Answers onInitSuccess with an empty dictionary at once.
    static void initSDK();
    // The publisher's sign-in, then the studio's check; the login delegate
    // hears the result. When the check fails the player is told in the
    // publisher's prompt, whose button opens the publisher's sign-in again.
    static void login();
    // Answers onLogout("onProvide"); the publisher's sign-in is left as it is
    // (the callers sign out there).
    static void logout();
    // The studio's order id, the publisher's server check and its store; the
    // pay delegate hears the result.
    static void pay(const YKPayInfo& info);

    // Analytics, then the player's information to the studio.
    static void onCreateRoleEvent(const YKRoleEventInfo& info);
    static void onLoginEvent(const YKRoleEventInfo& info);
    static void onLevelChangedEvent(const YKRoleEventInfo& info);
    static void onNameChangedEvent(const YKRoleEventInfo& info);
    // Analytics only.
    static void onCreateOrderEvent(const YKText& orderId, const YKText& roleId, int32_t total,
                                   const YKText& currencyType);
    static void onPaymentStartEvent(const YKPayEventInfo& info);
    static void onPaymentSuccessEvent(const YKPayEventInfo& info);
    static void onCustomEventEvent(const std::string& name, const plat::Value& data);
    static void onCustomEvent(const std::string& name, const plat::Value& data);
    // Starts the analytics clients, once; the first event starts them too.
    static void handleApplicationDidFinishLaunching();

    // Forwarded to the delegate when one is set.
    static void onInitSuccess(const plat::Value& info);
    static void onInitFail(const plat::Value& info);
    static void onLoginSuccess(const plat::Value& info);
    static void onLoginFailed(const std::string& message);
    static void onLogout(const std::string& message);
    static void onPaySuccess(const std::string& message);
    static void onPayFailed(const std::optional<std::string>& message);

    // The key's text in the bundle's "ykConf.plist", read anew each call;
    // nothing when the file or key is missing. The value is logged masked.
    static std::optional<std::string> readConfig(const std::string& key);
    static std::optional<std::string> ykAppID();
    static std::optional<std::string> ykSubAppID();
    static std::optional<std::string> ykSubAppKey();
    static std::optional<std::string> ykSubAppAdSrc();
    static std::optional<std::string> ykAttributionAppKey();
    static std::optional<std::string> ykAnalyticsAppID();
    static std::optional<std::string> ykAdTrackingAppID();
    static std::optional<std::string> googleClientID();
    static std::optional<std::string> adjustAppToken();
    static std::optional<std::string> adjustEventLevelupToken();
    static std::optional<std::string> adjustEventCreateroleToken();
    static std::optional<std::string> adjustEventRegisterToken();
    static std::optional<std::string> adjustEventRevenueToken();

    // The advertising identifier as UUID text.
    static std::string IDFA();
    // One large white spinner, centred across the topmost controller's view
    // at 240 points down; a second start replaces the first.
    static void startIndicator();
    static void stopIndicator();
    // The spinner shown, or null (tests).
    static plat::ui::ActivityIndicatorView* indicator();
    // The key window's root controller, or the top of it when it is a
    // navigation controller; null without a key window.
    static plat::ui::ViewController* currentViewController();
    static bool handleOpenURL(const std::string& url, const std::string& sourceApplication) { return true; }
    static void setAppScheme(const std::string& scheme) {}
    static void showFloatView() {}
    static void hideFloatView() {}

    // Posts the player's information; the event's name is not sent.
    void onEvent(const std::string& name, const YKRoleEventInfo& role);

    // No delegates, no spinner, analytics not started (tests).
    static void reset();

private:
    YKSDK() = default;

    std::weak_ptr<YKSDKDelegate> _initDelegate;
    std::weak_ptr<YKSDKDelegate> _loginDelegate;
    std::weak_ptr<YKSDKDelegate> _payDelegate;
};
