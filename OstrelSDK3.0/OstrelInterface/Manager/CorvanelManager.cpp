/*
 * Gives the game one object to call and passes most calls on to BQRealManager, keeping only the
 * start-up state here. The start screen's callback sets _finishStartCheck, and from then on
 * activation events go to BQRealManager instead of back to the start screen. A logout notification
 * from BQURLSession signs the player out and then tells the delegate. Opened addresses are noted
 * by host, and the two calls that carry a source or options also look for an invite's promotion
 * code. Blocks registered here hold a raw this, so the destructor has to undo them.
 */
#include "Manager/CorvanelManager.h"

#include "Categories/BQViewLayoutConstraint.h"
#include "Core/BQDebugLog.h"
#include "Debug/BQDebugHandle.h"
#include "Foundation/BQParameters.h"
#include "Foundation/BQPublicFunction.h"
#include "Foundation/BQUserInfoCenter.h"
#include "Log/BQLogHandle.h"
#include "Network/BQURLSession.h"
#include "Share/CVFacebookInvite.h"
#include "Share/CVLineShare.h"
#include "Views/BQLoading.h"
#include "plat/DefaultsStore.h"
#include "plat/Log.h"
#include "plat/NotificationCenter.h"
#include "plat/OutsideClients.h"
#include "plat/SocialDialogs.h"
#include "plat/SystemApplication.h"
#include "plat/TextCodec.h"

namespace cv {

const char* const CorvanelManager::kVersion = "1.3.0517";

namespace {

constexpr const char* kRemoteNotificationKey = "UIApplicationLaunchOptionsRemoteNotificationKey";

std::unique_ptr<CorvanelManager>& corvanelManagerSlot()
{
    // Only the pointer's holder lives for ever. The manager inside it can be destroyed and made
    // again, and the holder stays usable while other statics are torn down at exit.
    static auto* const manager = new std::unique_ptr<CorvanelManager>(); // never destroyed, as sharedSlot
    return *manager;
}

// The host of an address, or the empty text.
std::string hostOf(const std::string& url)
{
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) {
        return std::string();
    }
    // "://" is three characters long: with a scheme of three letters it is found at 3 and the
    // authority starts at 6. When no '/', '?' or '#' follows, the rest of the text is taken.
    const size_t start = scheme + 3;
    const size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // The last '@' ends the user part, so "me@host:80" becomes "host:80". A port stays in the
    // result.
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        authority = authority.substr(at + 1);
    }
    return authority;
}

std::string hex(const Value::Bytes& bytes)
{
    return plat::hexText(bytes.data(), bytes.size());
}

} // namespace

// Built on first use. After destroyInstance the next call makes a new manager with no delegate, no
// start screen and _finishStartCheck false, so the game must set its delegate again.
CorvanelManager& CorvanelManager::shareInstance()
{
    if (!corvanelManagerSlot()) {
        corvanelManagerSlot().reset(new CorvanelManager());
    }
    return *corvanelManagerSlot();
}

// References handed out earlier by shareInstance dangle after this, so callers should ask for the
// instance again instead of keeping one.
void CorvanelManager::destroyInstance()
{
    corvanelManagerSlot().reset();
}

CorvanelManager::CorvanelManager()
{
    // The block captures a raw this and the manager itself is the observer key, which is what lets
    // the destructor remove the observation.
    plat::NotificationCenter::defaultCenter().addObserver(this, BQURLSession::kLogoutNotification,
                                                          [this](const plat::Notification&) { needLogoutNoti(); });
}

CorvanelManager::~CorvanelManager()
{
    plat::NotificationCenter::defaultCenter().removeObserver(this);
    // The start callback also captures a raw this, and a parent view may still hold the screen. It
    // is therefore stopped and taken out before the manager goes.
    if (_startView) {
        _startView->stop();
        _startView->removeFromSuperview();
    }
}

// The flag is kept in the defaults store and not in the object, so it can be set before any
// instance exists.
void CorvanelManager::setShowDebugMessage(bool show)
{
    plat::DefaultsStore& defaults = plat::DefaultsStore::standard();
    defaults.setBool(BQDebugLog::kFlagKey, show);
    defaults.synchronize();
}

void CorvanelManager::corvanelStartWithSuperViewAndCompletion(plat::ui::View* superview, StartBlock completion)
{
    plat::log("Corvanel %s", kVersion);
    if (_startView) {
        // The replaced screen's fetch or download must not report to it.
        _startView->stop();
        _startView->removeFromSuperview();
        _startView.reset();
    }
    _startView = BQStartView::create();
    // Back to false on each start, so that activation events reach the new screen until its own
    // callback has run.
    _finishStartCheck = false;
    _startView->setStartCallback([this, completion](const Value& result, const plat::Error* error) {
        // Set before the next call, which reads it: with the flag still false,
        // applicationDidBecomeActive would ask the start screen for its configuration again
        // instead of reaching BQRealManager.
        _finishStartCheck = true;
        // Activations during start-up went to the start screen, so BQRealManager gets its first
        // one here, before the game's completion runs.
        applicationDidBecomeActive();
        if (completion) {
            completion(result, error);
        }
    });
    plat::ui::View* parent = superview != nullptr ? superview : BQViewLayoutConstraint::rootView();
    if (parent == nullptr) {
        plat::log("CorvanelManager: there is no view to show the start screen in");
        return;
    }
    parent->addSubview(_startView);
    _startView->setLayout();
}

void CorvanelManager::corvanelLoginWithSuperViewAndCompletion(plat::ui::View* superview, ResultBlock completion)
{
    BQRealManager::shareInstance().loginWithSuperView(superview, std::move(completion));
}

bool CorvanelManager::corvanelLogout()
{
    // Recorded while the current user's information is still in place. A forced sign-out takes the
    // same two steps, since needLogoutNoti calls this method.
    BQLogHandle::recordUserActivityType(BQLogHandle::kActivityLogout);
    BQUserInfoCenter::cleanCurrentUserInfo();
    return true;
}

void CorvanelManager::corvanelServerListWithSuperViewAndCompletion(plat::ui::View* superview, ServerBlock completion)
{
    BQRealManager::shareInstance().serverListWithSuperView(superview, std::move(completion));
}

bool CorvanelManager::corvanelSaveRoleNameAndRoleIdAndRoleLevel(const Text& name, const Text& roleId, const Text& level)
{
    BQRealManager::shareInstance().saveRole(name, roleId, level);
    return true;
}

bool CorvanelManager::corvanelNewRoleNameAndRoleId(const Text& name, const Text& roleId)
{
    BQRealManager::shareInstance().newRole(name, roleId);
    return true;
}

void CorvanelManager::corvanelCheckServerWithServerIdAndCompletion(const Text& serverId, ResultBlock completion)
{
    BQRealManager::shareInstance().checkServer(serverId, std::move(completion));
}

void CorvanelManager::corvanelCsWithSuperView(plat::ui::View* superview, ClosedBlock completion)
{
    BQRealManager::shareInstance().csWithSuperView(superview, std::move(completion));
}

void CorvanelManager::corvanelStoreWithSuperViewAndCompletion(plat::ui::View* superview, ResultBlock completion)
{
    BQRealManager::shareInstance().storeWithSuperView(superview, std::move(completion));
}

void CorvanelManager::corvanelStoreWithProItemidAndCompletion(const std::string& itemId, ResultBlock completion)
{
    BQRealManager::shareInstance().storeWithProItemid(itemId, std::move(completion));
}

void CorvanelManager::corvanelStoreWithProItemidAndValidationAndCompletion(const std::string& itemId,
                                                                           const Text& validation,
                                                                           ResultBlock completion)
{
    // The purchase call takes only an item and a completion, so the validation text travels
    // through BQParameters and must be set before the purchase starts.
    BQParameters::setValidation(validation);
    corvanelStoreWithProItemidAndCompletion(itemId, std::move(completion));
}

void CorvanelManager::corvanelMemberCenterWithSuperView(plat::ui::View* superview, ClosedBlock completion)
{
    BQRealManager::shareInstance().memberCenterWithSuperView(superview, std::move(completion));
}

void CorvanelManager::corvanelAPPScore()
{
    BQRealManager::shareInstance().appScore();
}

void CorvanelManager::corvanelLogEventWithNameParameters(const std::string& name,
                                                         const std::optional<Value>& parameters)
{
    BQRealManager::shareInstance().logEvent(name, parameters);
}

void CorvanelManager::corvanelPayEventPriceCurrency(const std::string& price, const Text& currency)
{
    BQLogHandle::payEventWithPriceCurrency(price, currency);
}

bool CorvanelManager::LineShareWithContentMessage(const std::string& text)
{
    // The text becomes part of the address, so it is escaped first; a raw space, '?' or '#' would
    // break or cut the message.
    const std::string url = "line://msg/text/" + BQPublicFunction::encodeToPercentEscapeString(text);
    if (plat::SystemApplication::openExternalURL(url)) {
        return true;
    }
    // The result of opening the store page is ignored: false tells the caller that LINE did not
    // open, even when the page did.
    plat::SystemApplication::openExternalURL(CVLineShare::kAppStorePage);
    return false;
}

void CorvanelManager::corvanelFacebookShare(const Text&, const Text&, const Text&, const Text&, const Text&,
                                            ResultBlock)
{
}

bool CorvanelManager::didFinishLaunchingWithOptions(const Value& options)
{
    BQRealManager::shareInstance().didFinishLaunchingWithOptions(options);
    // Only the key's presence counts, and its value is not read here. A launch without it logs no
    // event.
    if (options.find(kRemoteNotificationKey) != nullptr) {
        corvanelLogEventWithNameParameters("af_opened_from_push_notification", std::nullopt);
    }
    return true;
}

// Before the first start call there is neither a finished check nor a screen, and the event is
// dropped. While the start screen works, each activation makes it fetch its configuration. Once
// its callback has run, events go to BQRealManager.
void CorvanelManager::applicationDidBecomeActive()
{
    if (_finishStartCheck) {
        BQRealManager::shareInstance().applicationDidBecomeActive();
    } else if (_startView) {
        _startView->getConfigInfo();
    }
}

void CorvanelManager::applicationDidEnterBackground()
{
    BQLoading::sharedManager().hideLoading();
}

void CorvanelManager::didRegisterForRemoteNotificationsWithDeviceToken(const Value::Bytes& token)
{
    // The bracketed hex text is for the debug record only; BQParameters receives the raw bytes.
    BQDebugHandle::apiRuningWithName("BQ_DeviceToken", "<" + hex(token) + ">");
    BQParameters::setDeviceToken(token);
}

void CorvanelManager::didFailToRegisterForRemoteNotificationsWithError(const std::string& description)
{
    BQParameters::setDeviceTokenStr(description);
}

bool CorvanelManager::handleOpenURL(const std::string& url)
{
    // Notes the host and nothing more. This entry does not look for a promotion code or make a
    // social network record, as the two below do.
    BQDebugHandle::apiRuningWithName("BQ_handleOpenURL", hostOf(url));
    return true;
}

bool CorvanelManager::openURLSourceApplicationAnnotation(const std::string& url, const Text& sourceApplication,
                                                         const Value& annotation)
{
    if (const std::optional<std::string> code = plat::appInvitePromotionCode(url)) {
        facebookInviteCallback(*code);
    }
    // The debug record gets the host alone, while the social network client's record below gets
    // the whole address.
    BQDebugHandle::apiRuningWithName("BQ_openURL", hostOf(url));
    plat::OutsideClients::record(
        plat::OutsideClient::SocialNetwork, "openURL", url,
        Value::dict({{"sourceApplication", describe(sourceApplication)}, {"annotation", annotation}}));
    return true;
}

bool CorvanelManager::openURLOptions(const std::string& url, const Value& options)
{
    if (const std::optional<std::string> code = plat::appInvitePromotionCode(url)) {
        facebookInviteCallback(*code);
    }
    // Takes the same path as the call with a source application, but records the options as given;
    // the name "BQ_openURL2" tells the two apart in the debug record.
    BQDebugHandle::apiRuningWithName("BQ_openURL2", hostOf(url));
    plat::OutsideClients::record(plat::OutsideClient::SocialNetwork, "openURL", url, options);
    return true;
}

void CorvanelManager::facebookInviteCallback(const std::string& promoCode)
{
    if (CorvanelFBInviteDelegate* delegate = CVFacebookInvite::shareInstance().delegate()) {
        delegate->facebookInvite(promoCode);
    }
}

void CorvanelManager::needLogoutNoti()
{
    // With no delegate nobody could ask the player to sign in again, so the notification is
    // ignored and the current user information stays.
    if (_delegate == nullptr) {
        return;
    }
    // The sign-out comes before the delegate is told. A delegate that starts a new sign-in at once
    // would otherwise have its fresh record wiped.
    corvanelLogout();
    _delegate->corvanelNeedRelogin();
}

} // namespace cv
