/*
 * Chains publisher and studio calls for sign-in and purchase, and copies game events to three
 * tracking clients. Sign-in and purchase run as nested callbacks, each step starting only when the
 * one before it has answered, and results reach the game through weakly held delegates. Every
 * tracked event first passes through handleApplicationDidFinishLaunching, so the clients' start
 * records precede it. Ids are read from ykConf.plist at the moment they are needed. The delegates
 * live in the shared instance, while the spinner and the analytics flag are function-local
 * statics, which reset clears as well.
 */
#include "YKSDK.h"

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include <sys/stat.h>

#include "Core/BQRedaction.h"
#include "Core/CVJson.h"
#include "PublisherFacade.h"
#include "YKStudioRequest.h"
#include "base/fwLog.h"
#include "plat/DeviceDirectories.h"
#include "plat/DeviceInfo.h"
#include "plat/OutsideClients.h"
#include "plat/PropertyList.h"
#include "plat/ui/ActivityIndicatorView.h"
#include "plat/ui/ViewController.h"
#include "plat/ui/Window.h"

namespace {

using plat::OutsideClient;
using plat::OutsideClients;
using plat::Value;

// Whether the studio's reply carries its data. A transport failure or a
// refusal is handed to `fail` (a refusal with the studio's message when it
// gives one); a bad status ends the road without an event (the request has
// logged its failure line).
template <class Fail>
bool studioAnswered(const YKStudioReply& reply, Fail&& fail)
{
    // Only Succeeded lets the caller go on to read the reply's data. `fail` takes an optional text
    // because a refusal may come without a message; each caller decides what to do with nothing.
    switch (reply.outcome) {
    case YKStudioReply::Outcome::TransportFailure:
        fail(std::optional<std::string>(reply.description));
        return false;
    case YKStudioReply::Outcome::BadStatus:
        return false;
    case YKStudioReply::Outcome::Refused:
        fail(reply.message() ? std::optional<std::string>(*reply.message()) : std::nullopt);
        return false;
    case YKStudioReply::Outcome::Succeeded:
        return true;
    }
    // Reached only by a value outside the enumerators, which counts as unanswered.
    return false;
}

// What the player reads when the studio's check of a sign-in failed
// without a message of its own.
constexpr const char* kSignInNotChecked = "The sign-in could not be checked. Please try again.";

// The studio did not vouch for the publisher's sign-in. The game hears no
// more than before (the delegate's failure, or nothing for a bad status),
// but the player is never left without a screen: the SDK's prompt says so,
// and its button signs out of the publisher and opens its sign-in again.
void signInCheckFailed(const YKStudioReply& reply)
{
    // Only a refusal's own message is shown to the player. A transport failure's description goes
    // to the delegate but not to the prompt, which then shows kSignInNotChecked, as it does for a
    // refusal whose message is missing or empty.
    const std::string* message = reply.outcome == YKStudioReply::Outcome::Refused ? reply.message() : nullptr;
    PublisherFacade::shareInstance()->showSignInFailure(message && !message->empty() ? *message : kSignInNotChecked,
                                                        [] {
                                                            // The publisher's sign-out is called directly
                                                            // because YKSDK::logout only tells the delegate. It
                                                            // comes before login so that the new attempt does
                                                            // not start from the sign-in the studio did not
                                                            // accept.
                                                            PublisherFacade::shareInstance()->corvanelLogout();
                                                            YKSDK::login();
                                                        });
}

// Returns a reference to the one slot, so callers can fill or empty it as well as read it. The
// spinner is kept here rather than in the shared instance, so reset has to clear it through
// stopIndicator.
std::shared_ptr<plat::ui::ActivityIndicatorView>& spinnerSlot()
{
    static std::shared_ptr<plat::ui::ActivityIndicatorView> spinner;
    return spinner;
}

// Process-wide flag, false until the first start; reset sets it back so that the start records can
// be made again.
bool& analyticsStarted()
{
    static bool started = false;
    return started;
}

// The fallback stands in for an unset text only: a text set to "" comes back as "", not as the
// fallback.
std::string textOr(const YKText& text, const std::string& fallback = std::string())
{
    return text ? *text : fallback;
}

// A log line's view of a value: JSON with its secrets masked.
std::string masked(const Value& value)
{
    std::optional<std::string> text = cv::writeJson(cv::BQRedaction::redactValue(value));
    return text ? *text : value.description();
}

// What a facade error says: its description, else its domain and code.
std::string errorDescription(const Value& error)
{
    // An error with neither description, domain nor code still gives a readable text: "Error
    // Domain= Code=0".
    if (const std::string* text = error.findString("NSLocalizedDescription")) {
        return *text;
    }
    const Value* code = error.find("code");
    return "Error Domain=" + (error.findString("domain") ? *error.findString("domain") : std::string()) +
           " Code=" + (code ? code->description() : std::string("0"));
}

// Trackers get the level as a number although the event carries it as text; an unset level counts
// as 0.
long long levelNumber(const YKText& level)
{
    return level ? Value(*level).integerValue() : 0;
}

void recordGame(std::string call, std::string name = std::string(), Value values = Value())
{
    OutsideClients::record(OutsideClient::GameAnalytics, std::move(call), std::move(name), std::move(values));
}

// This client takes no event name, so an event is told apart by its call alone, such as "register"
// or "orderPaid".
void recordAd(std::string call, Value values)
{
    OutsideClients::record(OutsideClient::AdTracking, std::move(call), std::string(), std::move(values));
}

void recordAttribution(std::string call, std::string name = std::string(), Value values = Value())
{
    OutsideClients::record(OutsideClient::Attribution, std::move(call), std::move(name), std::move(values));
}

void setAccount(const YKRoleEventInfo& info)
{
    // The account is keyed by the role id, not by the user id. Unset texts go in as empty ones, so
    // all five keys are present whatever the event holds.
    recordGame("setAccount", std::string(),
               Value::dict({{"accountId", textOr(info.roleID)},
                            {"accountName", textOr(info.roleName)},
                            {"accountType", 1},
                            {"level", levelNumber(info.roleLevel)},
                            {"gameServer", textOr(info.serverName)}}));
}

// A role's registration or sign-in: the account, then the event under the
// same call for the attribution and ad trackers.
void recordRoleEntry(const char* call, const char* gameEvent, const YKRoleEventInfo& info)
{
    setAccount(info);
    const Value role = Value::dict({{"roleID", textOr(info.roleID)}});
    recordAttribution(call, std::string(), role);
    // Game analytics alone gets the full dictionary, under the event name; the attribution and ad
    // trackers get just the role id, under the call name.
    recordGame("onEvent", gameEvent, info.toDictionary());
    recordAd(call, role);
}

// Unset texts become empty ones here, so the keys are fixed, unlike toDictionary, which drops
// them. An amount of 4.99 is recorded as 4, and 0.99 as 0.
Value paymentValues(const YKPayEventInfo& info)
{
    // The ad interface takes whole units: the amount truncated toward zero.
    return Value::dict({{"roleID", textOr(info.roleID)},
                        {"orderID", textOr(info.orderID)},
                        {"amount", static_cast<long long>(std::trunc(info.currencyAmount))},
                        {"currencyType", textOr(info.currencyType)},
                        {"paymentType", textOr(info.paymentType)}});
}

// Keeps the fraction that the ad values lose, and carries no role id. Widening the float does not
// restore lost precision: 4.99 arrives as about 4.9899998.
Value attributionPaymentValues(const YKPayEventInfo& info)
{
    return Value::dict({{"orderID", textOr(info.orderID)},
                        {"paymentType", textOr(info.paymentType)},
                        {"currencyType", textOr(info.currencyType)},
                        {"amount", static_cast<double>(info.currencyAmount)}});
}

// A payment's step as each tracker records it under its own call.
void recordPayment(const char* attributionCall, const char* gameEvent, const char* adCall, const YKPayEventInfo& info)
{
    // One event yields three shapes: fixed keys with a fractional amount for attribution, set
    // fields only for game analytics, and fixed keys with whole units for ads. A field added to
    // YKPayEventInfo must be added to each of them separately.
    recordAttribution(attributionCall, std::string(), attributionPaymentValues(info));
    recordGame("onEvent", gameEvent, info.toDictionary());
    recordAd(adCall, paymentValues(info));
}

// Calls one delegate method through a member pointer; virtual dispatch still picks the override.
template <typename Method, typename Argument>
void tell(const std::weak_ptr<YKSDKDelegate>& slot, Method method, const Argument& argument)
{
    // The lock holds a strong reference for the length of the call, so the delegate cannot be
    // destroyed while it answers. When the slot is empty or its object is gone, the message is
    // dropped silently.
    if (std::shared_ptr<YKSDKDelegate> delegate = slot.lock()) {
        ((*delegate).*method)(argument);
    }
}

} // namespace

YKSDK& YKSDK::shareInstance()
{
    // A function-local static is made once even when two threads ask first.
    static YKSDK instance;
    return instance;
}

// The slot does not keep the delegate alive: its owner must hold a shared_ptr for as long as it
// wants to hear results. Passing an empty pointer clears the slot.
void YKSDK::setInitDelegate(std::weak_ptr<YKSDKDelegate> delegate)
{
    shareInstance()._initDelegate = std::move(delegate);
}

void YKSDK::setLoginDelegate(std::weak_ptr<YKSDKDelegate> delegate)
{
    shareInstance()._loginDelegate = std::move(delegate);
}

void YKSDK::setPayDelegate(std::weak_ptr<YKSDKDelegate> delegate)
{
    shareInstance()._payDelegate = std::move(delegate);
}

// Requests already under way are not cancelled; their results find no delegate until a new one is
// set.
void YKSDK::reset()
{
    YKSDK& sdk = shareInstance();
    sdk._initDelegate.reset();
    sdk._loginDelegate.reset();
    sdk._payDelegate.reset();
    stopIndicator();
    analyticsStarted() = false;
}

void YKSDK::onInitSuccess(const Value& info)
{
    tell(shareInstance()._initDelegate, &YKSDKDelegate::onInitSuccess, info);
}

void YKSDK::onInitFail(const Value& info)
{
    tell(shareInstance()._initDelegate, &YKSDKDelegate::onInitFail, info);
}

void YKSDK::onLoginSuccess(const Value& info)
{
    tell(shareInstance()._loginDelegate, &YKSDKDelegate::onLoginSuccess, info);
}

void YKSDK::onLoginFailed(const std::string& message)
{
    tell(shareInstance()._loginDelegate, &YKSDKDelegate::onLoginFailed, message);
}

void YKSDK::onLogout(const std::string& message)
{
    tell(shareInstance()._loginDelegate, &YKSDKDelegate::onLogout, message);
}

void YKSDK::onPaySuccess(const std::string& message)
{
    tell(shareInstance()._payDelegate, &YKSDKDelegate::onPaySuccess, message);
}

// The optional lets "no message" pass through unchanged. Its signature also matches what
// studioAnswered asks of `fail`, so pay hands this function over as it is.
void YKSDK::onPayFailed(const std::optional<std::string>& message)
{
    tell(shareInstance()._payDelegate, &YKSDKDelegate::onPayFailed, message);
}

void YKSDK::initSDK()
{
    onInitSuccess(Value::dict({}));
}

void YKSDK::logout()
{
    onLogout("onProvide");
}

void YKSDK::login()
{
    PublisherFacade::shareInstance()->corvanelLoginWithSuperView(nullptr, [](const Value& record, const Value& error) {
        // The error is tested first, so the record is read only when there is none.
        if (!error.isNull()) {
            onLoginFailed(errorDescription(error));
            return;
        }
        fw::log("返回接口的消息：%s", masked(record).c_str());
        const std::string* sessionId = record.findString("sessionid");
        const std::string* token = record.findString("token");
        const std::string* userId = record.findString("userid");
        // All three are required, although only the session id and token go to the studio; the
        // user id is kept for the login delegate's result.
        if (!sessionId || !token || !userId) {
            onLoginFailed("The sign-in record lacks its session id, token or user id");
            return;
        }
        const std::optional<std::string> appId = ykAppID();
        if (!appId) {
            onLoginFailed("ykConf has no ykAppID");
            return;
        }
        // The studio takes LoginInfo as one text field that itself holds JSON, such as
        // {"sessionid":"s1","token":"t1"}, so it is serialised here before the request is built.
        // If writing fails, an empty object is sent.
        const std::string loginInfo =
            cv::writeJson(Value::dict({{"sessionid", *sessionId}, {"token", *token}})).value_or("{}");
        fw::log("%s", masked(Value::dict({{"LoginInfo", loginInfo}})).c_str());
        // The user id is copied into the callback because the pointer leads into the publisher's
        // record, which need not outlive this callback.
        YKStudioRequest::post(YKStudioRequest::kVerifyPath, {{"AppId", *appId}, {"LoginInfo", loginInfo}},
                              [userId = *userId](const YKStudioReply& reply) {
                                  if (!studioAnswered(reply, [](const std::optional<std::string>& message) {
                                          // The login delegate takes a plain text, so a refusal
                                          // without a message needs a default.
                                          onLoginFailed(message.value_or("失败"));
                                      })) {
                                      // Also runs for a bad status, about which the delegate hears
                                      // nothing; the prompt is then the only sign of the failure.
                                      // In the other cases the delegate is told before the prompt
                                      // opens.
                                      signInCheckFailed(reply);
                                      return;
                                  }
                                  // Held in a local so that the token pointer taken from it stays
                                  // valid until the delegate has been called.
                                  const plat::Value data = reply.data();
                                  const std::string* studioToken = data.findString("Token");
                                  if (!studioToken) {
                                      onLoginFailed("The studio's reply has no token");
                                      signInCheckFailed(reply);
                                      return;
                                  }
                                  // Logs the mask itself, so the line shows that a token came
                                  // without showing it.
                                  fw::log("Token:%s", cv::BQRedaction::kMask);
                                  // The two values have different sources: Token from the studio's
                                  // reply, UserId from the publisher's record.
                                  onLoginSuccess(Value::dict({{"Token", *studioToken}, {"UserId", userId}}));
                              });
    });
}

void YKSDK::pay(const YKPayInfo& info)
{
    PublisherFacade* facade = PublisherFacade::shareInstance();
    facade->corvanelLogEventWithName("enter_payment", Value());
    // Unset texts are sent as empty fields. ExtraInfo falls back to the order id only when unset:
    // with orderID "A1", an unset extraInfo sends "A1" and one set to "" sends "".
    const YKStudioRequest::Fields fields = {
        {"AppId", textOr(ykAppID())},
        {"UserId", textOr(info.userID)},
        {"ProductId", textOr(info.productID)},
        {"ExtraInfo", textOr(info.extraInfo, textOr(info.orderID))},
        {"OrderId", textOr(info.orderID)},
        {"PlayerId", textOr(info.roleID)},
        {"ServerId", textOr(info.serverID)},
        {"ChargeMoney", info.amount},
        {"AdSrc", textOr(readConfig("ykAdSrc"))},
    };
    // The purchase info is captured by copy because the reply may arrive after the caller's object
    // is gone.
    YKStudioRequest::post(YKStudioRequest::kOrderIdPath, fields, [info](const YKStudioReply& reply) {
        if (!studioAnswered(reply, onPayFailed)) {
            return;
        }
        const Value data = reply.data();
        // The store opens only from inside this check's callback. The event code further down is
        // outside it, so the payment's start is recorded whatever the check or the store answers.
        PublisherFacade::shareInstance()->corvanelCheckServerWithServerId(
            textOr(info.serverID), [productId = textOr(info.productID)](const Value&, const Value& error) {
                if (!error.isNull()) {
                    return; // the publisher shows its own alert
                }
                PublisherFacade::shareInstance()->corvanelStoreWithProItemid(
                    productId, [](const Value& result, const Value& error) {
                        if (!error.isNull()) {
                            return;
                        }
                        fw::log("%s", masked(result).c_str());
                        const Value* code = result.find("code");
                        // The code may come as a number or as text, so 1000 and "1000" both count
                        // as paid. A missing code, or one of another type, is a failure, and the
                        // type is tested before the conversion.
                        if (code && (code->isNumber() || code->isString()) && code->integerValue() == 1000) {
                            onPaySuccess("Success");
                        } else {
                            onPayFailed(std::string("Failed"));
                        }
                    });
            });
        // A field the reply lacks stays unset: game analytics then gets no such key, while the ad
        // tracker gets an empty text.
        YKPayEventInfo event;
        if (const std::string* sdkUserId = data.findString("SdkUserId")) {
            event.roleID = *sdkUserId;
        }
        if (const std::string* orderId = data.findString("OrderId")) {
            event.orderID = *orderId;
        }
        event.productID = info.productID;
        event.currencyType = "USD";
        // The event holds a float, so the trackers see a rounded amount; the studio's ChargeMoney
        // above keeps the double.
        event.currencyAmount = static_cast<float>(info.amount);
        event.paymentType = "unknown";
        onPaymentStartEvent(event);
    });
}

void YKSDK::onEvent(const std::string&, const YKRoleEventInfo& role)
{
    // All eight fields are sent, unset ones as empty text. The user id goes to the studio here,
    // though toDictionary keeps it from the trackers. The reply is ignored, so a failed post is
    // not reported to the caller or tried again.
    YKStudioRequest::post(YKStudioRequest::kGameInfoPath,
                          {{"AppId", textOr(ykAppID())},
                           {"UserId", textOr(role.userID)},
                           {"PlayerId", textOr(role.roleID)},
                           {"ServerId", textOr(role.serverID)},
                           {"ServerName", textOr(role.serverName)},
                           {"Name", textOr(role.roleName)},
                           {"Lv", textOr(role.roleLevel)},
                           {"Vip", textOr(role.roleVIPLevel)}},
                          [](const YKStudioReply&) {});
}

void YKSDK::handleApplicationDidFinishLaunching()
{
    // Lets the launch hook and every event call this freely: only the first call after process
    // start or reset records anything.
    if (analyticsStarted()) {
        return;
    }
    analyticsStarted() = true;
    // Each id is read from the file at this moment; a missing one is recorded as an empty text and
    // does not stop the start.
    recordAttribution("start", std::string(),
                      Value::dict({{"appKey", textOr(ykAttributionAppKey())}, {"channel", "_default_"}}));
    recordGame("start", std::string(), Value::dict({{"appId", textOr(ykAnalyticsAppID())}, {"channel", "app store"}}));
    recordAd("start", Value::dict({{"appId", textOr(ykAdTrackingAppID())}, {"channel", "app store"}}));
}

void YKSDK::onCreateRoleEvent(const YKRoleEventInfo& info)
{
    handleApplicationDidFinishLaunching();
    recordRoleEntry("register", "Register", info);
    // Tests that a name is set, not that it has characters: an empty name still records
    // roleCreated, an unset one does not.
    if (info.roleName) {
        recordAd("roleCreated", Value::dict({{"roleID", textOr(info.roleID)}}));
    }
    shareInstance().onEvent("CreateRole", info);
}

void YKSDK::onLoginEvent(const YKRoleEventInfo& info)
{
    handleApplicationDidFinishLaunching();
    recordRoleEntry("login", "Login", info);
    shareInstance().onEvent("EnterGame", info);
}

void YKSDK::onLevelChangedEvent(const YKRoleEventInfo& info)
{
    // Goes through the custom event, so the attribution and game clients hear of it but the ad
    // tracker does not.
    onCustomEventEvent("LevelChanged", info.toDictionary());
    shareInstance().onEvent("LevelChanged", info);
}

void YKSDK::onNameChangedEvent(const YKRoleEventInfo& info)
{
    onCustomEventEvent("NameChanged", info.toDictionary());
    shareInstance().onEvent("NameChanged", info);
}

void YKSDK::onCreateOrderEvent(const YKText& orderId, const YKText& roleId, int32_t total, const YKText& currencyType)
{
    // Comes before the ad record because it also starts the clients; in the other order the ad
    // tracker could get an order before its start. The role id goes to the ad tracker alone.
    onCustomEventEvent(
        "CreateOrder",
        Value::dict({{"OrderID", textOr(orderId)}, {"Total", total}, {"CurrencyType", textOr(currencyType)}}));
    recordAd("orderPlaced", Value::dict({{"roleID", textOr(roleId)},
                                         {"orderID", textOr(orderId)},
                                         {"total", total},
                                         {"currencyType", textOr(currencyType)}}));
}

void YKSDK::onPaymentStartEvent(const YKPayEventInfo& info)
{
    handleApplicationDidFinishLaunching();
    recordPayment("paymentStarted", "PaymentStart", "payment", info);
}

void YKSDK::onPaymentSuccessEvent(const YKPayEventInfo& info)
{
    handleApplicationDidFinishLaunching();
    recordPayment("paymentCompleted", "PaymentSuccess", "orderPaid", info);
}

void YKSDK::onCustomEventEvent(const std::string& name, const Value& data)
{
    handleApplicationDidFinishLaunching();
    recordAttribution("customEvent", name, data);
    recordGame("onEvent", name, data);
}

void YKSDK::onCustomEvent(const std::string& name, const Value& data)
{
    onCustomEventEvent(name, data);
}

std::optional<std::string> YKSDK::readConfig(const std::string& key)
{
    const std::string path = plat::DeviceDirectories::getResourceRoot() + "/ykConf.plist";
    // Only a regular file of a settings file's size is read: nothing in its
    // place can hold the game up or fill the memory. A missing file is the
    // usual case; anything else wrong with it is named, never what it holds.
    std::string text;
    // Stays empty both for a missing file and for a file without the key, so the log line then
    // ends at "(null)" with no reason.
    std::string why;
    Value config;
    std::optional<std::string> value;
    struct stat st;
    if (!plat::readWholeFile(path, &text, &why, plat::kMaxSettingsFileBytes)) {
        // lstat does not follow links, so a link to nothing still counts as present and keeps its
        // reason. The reason is cleared only when nothing can be found at the path.
        if (::lstat(path.c_str(), &st) != 0) {
            why.clear();
        }
    } else if (!plat::readPropertyList(text, &config) || !config.isDict()) {
        why = path + " is not a property-list dictionary";
    } else if (const std::string* found = config.findString(key)) {
        // Copied out because the pointer leads into the local dictionary, which ends with this
        // call.
        value = *found;
    }
    // Every value here is an id, key or token: never printed.
    fw::log("YKSDK readConfig:%s return %s%s%s", key.c_str(), value ? cv::BQRedaction::kMask : "(null)",
            why.empty() ? "" : ": ", why.c_str());
    return value;
}

// clang-format off
std::optional<std::string> YKSDK::ykAppID() { return readConfig("ykAppID"); }
// The plist key is "qvAppID", unlike the method's name; the same holds for the key of the next
// method.
std::optional<std::string> YKSDK::ykSubAppID() { return readConfig("qvAppID"); }
std::optional<std::string> YKSDK::ykSubAppKey() { return readConfig("qvAppKey"); }
// Reads the same key that pay looks up directly for its AdSrc field, so a renamed key must change
// in both places.
std::optional<std::string> YKSDK::ykSubAppAdSrc() { return readConfig("ykAdSrc"); }
// This id and the two below it are used when the analytics clients start.
std::optional<std::string> YKSDK::ykAttributionAppKey() { return readConfig("attributionAppKey"); }
std::optional<std::string> YKSDK::ykAnalyticsAppID() { return readConfig("analyticsAppID"); }
std::optional<std::string> YKSDK::ykAdTrackingAppID() { return readConfig("adTrackingAppID"); }
std::optional<std::string> YKSDK::googleClientID() { return readConfig("googleClientID"); }
std::optional<std::string> YKSDK::adjustAppToken() { return readConfig("adjustAppToken"); }
std::optional<std::string> YKSDK::adjustEventLevelupToken() { return readConfig("adjustEventLevelupToken"); }
std::optional<std::string> YKSDK::adjustEventCreateroleToken() { return readConfig("adjustEventCreateroleToken"); }
std::optional<std::string> YKSDK::adjustEventRegisterToken() { return readConfig("adjustEventRegisterToken"); }
std::optional<std::string> YKSDK::adjustEventRevenueToken() { return readConfig("adjustEventRevenueToken"); }
// clang-format on

std::string YKSDK::IDFA()
{
    return plat::DeviceInfo::advertisingIdentifier();
}

// The pointer is borrowed, so it should be used at once rather than stored. A navigation
// controller with nothing on top is returned itself, and a window without a root controller gives
// null.
plat::ui::ViewController* YKSDK::currentViewController()
{
    plat::ui::Window* window = plat::ui::Window::keyWindow();
    plat::ui::ViewController* controller = window ? window->rootViewController().get() : nullptr;
    if (auto* navigation = dynamic_cast<plat::ui::NavigationController*>(controller)) {
        if (plat::ui::ViewController* top = navigation->topViewController()) {
            controller = top;
        }
    }
    return controller;
}

void YKSDK::startIndicator()
{
    // Runs before the controller is looked up, so a start that finds no controller still removes
    // the old spinner and leaves none.
    stopIndicator();
    plat::ui::ViewController* controller = currentViewController();
    if (!controller) {
        return;
    }
    const std::shared_ptr<plat::ui::View>& view = controller->view();
    auto spinner = std::make_shared<plat::ui::ActivityIndicatorView>(plat::ui::ActivityIndicatorStyle::WhiteLarge);
    const plat::Size size = spinner->intrinsicContentSize();
    // The frame's origin is its top left corner, so half the spinner's size is taken off each
    // centre coordinate: in a view 320 wide, a 40 by 40 spinner is placed at 140, 220. The frame
    // is set once and does not follow later changes of the view's width.
    spinner->setFrame(plat::Rect{{view->bounds().size.width / 2 - size.width / 2, 240 - size.height / 2}, size});
    view->addSubview(spinner);
    spinner->startAnimating();
    // Without this reference stopIndicator could not find the spinner to remove it.
    spinnerSlot() = std::move(spinner);
}

void YKSDK::stopIndicator()
{
    // The slot is emptied before the spinner is taken down, so indicator() already answers null
    // during the removal. The local reference keeps the spinner alive until both calls are done,
    // and a stop with no spinner does nothing.
    std::shared_ptr<plat::ui::ActivityIndicatorView> spinner = std::move(spinnerSlot());
    spinnerSlot().reset();
    if (spinner) {
        spinner->stopAnimating();
        spinner->removeFromSuperview();
    }
}

// The slot keeps ownership: the pointer must not be used after the next start, stop or reset.
plat::ui::ActivityIndicatorView* YKSDK::indicator()
{
    return spinnerSlot().get();
}
