/*
 * Opens and closes the SDK's windows and passes launches, activations, roles and events on to the
 * outside clients and the logs. Windows other than customer service follow one path: a maker
 * returns a Window, its view goes into the field for that kind, and show places it before building
 * its contents. A filled field blocks a second window of that kind until closeWindow empties it,
 * except for the server picker, which is replaced. The launch call belongs before the first
 * activation, as it starts the attribution client that applicationDidBecomeActive reports to. The
 * store_ing flag links sign-in, launch and activation.
 */
#include "Manager/BQRealManager.h"

#include <algorithm>
#include <vector>

#include "Categories/BQViewLayoutConstraint.h"
#include "Core/BQDebugLog.h"
#include "Core/BQRedaction.h"
#include "Core/CVJson.h"
#include "Debug/BQDebugHandle.h"
#include "Foundation/BQParameters.h"
#include "Foundation/BQPublicFunction.h"
#include "Foundation/BQUserInfoCenter.h"
#include "Log/BQLogHandle.h"
#include "Login/BQLoginHandle.h"
#include "Login/BQSignInWindows.h"
#include "MemberCenter/BQMemberCenterView.h"
#include "Network/BQAdsupport.h"
#include "ServerList/BQServerListView.h"
#include "Store/BQProItemStoreHandle.h"
#include "Store/BQStoreHandle.h"
#include "Store/BQStoreView.h"
#include "Views/BQAlertView.h"
#include "Views/BQTapAction.h"
#include "plat/DefaultsStore.h"
#include "plat/DeviceDirectories.h"
#include "plat/Log.h"
#include "plat/OutsideClients.h"
#include "plat/SystemApplication.h"

namespace cv {

using plat::OutsideClient;
using plat::OutsideClients;

namespace {

// The slot itself outlives the manager: destroyInstance empties it and the next shareInstance
// fills it again.
std::unique_ptr<BQRealManager>& realManagerSlot()
{
    static auto* const manager = new std::unique_ptr<BQRealManager>(); // never destroyed, as sharedSlot
    return *manager;
}

// A null text and an empty one both count as not given; a level of "0" counts as given.
bool nonEmpty(const Text& text)
{
    return text && !text->empty();
}

void missing(const char* what)
{
    plat::log("BQRealManager: no %s is installed; nothing opens", what);
}

// The values of a role report, as the game gave them.
Value roleValues(const Text& name, const Text& roleId, const Text* level)
{
    Value values = Value::dict({{"rolename", describe(name)}, {"roleid", describe(roleId)}});
    // A null pointer leaves the level key out, which is how newRole reports a role without one.
    if (level != nullptr) {
        values.set("rolelevel", describe(*level));
    }
    return values;
}

} // namespace

BQRealManager::BQRealManager()
{
    // The completion is set before the window is handed over, so it is in place by the time show
    // builds the contents.
    _makers.memberCenter = [](ClosedBlock completion) {
        auto view = BQMemberCenterView::create();
        view->setCloseCallback(std::move(completion));
        return Window{view, whileAlive(*view, &BQMemberCenterView::initSubViews)};
    };
    _makers.store = [](ResultBlock completion) {
        auto view = BQStoreView::create();
        view->setCallback(std::move(completion));
        return Window{view, whileAlive(*view, &BQStoreView::initSubViews)};
    };
    // Each service looks its handle up when it is called, so making the manager does not yet ask
    // for a store handle.
    _services.addListen = [] { BQStoreHandle::sharedManagerWithView(nullptr).addListen(); };
    _services.repayback = [] { BQStoreHandle::sharedManagerWithView(nullptr).repayback(); };
    _services.reissueRequestAction = [] { BQStoreHandle::sharedManagerWithView(nullptr).reissueRequestAction(); };
    // The wrapper of a game-item purchase stops the item handle.
    _services.removeListen = [] { BQProItemStoreHandle::sharedManager().removeListen(); };
    _services.buyItem = [](const std::string& itemId, ResultBlock completion) {
        BQProItemStoreHandle::sharedManager().storeWithProItemidAndCompletion(itemId, std::move(completion));
    };
}

BQRealManager& BQRealManager::shareInstance()
{
    // The manager has to be in the slot before the windows are installed: an installer that asked
    // for shareInstance would otherwise find the slot empty and make another.
    if (!realManagerSlot()) {
        realManagerSlot().reset(new BQRealManager());
        installSignInWindows(*realManagerSlot());
    }
    return *realManagerSlot();
}

void BQRealManager::destroyInstance()
{
    realManagerSlot().reset();
}

void BQRealManager::setShowDebugMessage(bool show)
{
    OutsideClients::record(OutsideClient::Attribution, "setDebug", std::string(), Value(show));
    plat::DefaultsStore& defaults = plat::DefaultsStore::standard();
    defaults.setBool(BQDebugLog::kFlagKey, show);
    defaults.synchronize();
}

bool BQRealManager::isShowDebugMessage()
{
    return BQDebugLog::isOn();
}

void BQRealManager::show(const Window& window, plat::ui::View* superview)
{
    // Placing comes first so that initSubViews builds inside a view that already has its
    // superview. A maker may leave initSubViews empty.
    BQViewLayoutConstraint::addWithBlackToSupperView(*window.view, superview);
    if (window.initSubViews) {
        window.initSubViews();
    }
}

void BQRealManager::loginWithSuperView(plat::ui::View* superview, ResultBlock completion)
{
    // Runs before the guard, so even a call refused because a window is open clears the flag and
    // lets later activations be reported.
    BQPublicFunction::set_store_ing(false);
    // These fields are emptied by removeAllFunctionView and, for the automatic sign-in,
    // removeFreeLoginViewView, so a sign-in has to end through one of them before another can
    // open.
    if (_loginView || _freeLoginView || _switchLoginView) {
        return;
    }
    // A superview left with interaction off would pass no touches to the new window.
    if (superview != nullptr) {
        superview->setUserInteractionEnabled(true);
    }
    const bool enableFacebook = BQParameters::isShowFb();
    if (BQUserInfoCenter::getCurrentUserInfo()) {
        if (!_makers.freeLogin) {
            return missing("automatic sign-in window");
        }
        Window window = _makers.freeLogin(std::move(completion));
        _freeLoginView = window.view;
        show(window, superview);
        return;
    }
    const std::optional<Value> saved = BQUserInfoCenter::getUserListInfo();
    // A list that is missing, not an array or empty counts as no saved accounts. With two saved
    // accounts and no current user the test fails and switching opens below.
    if (!saved || !saved->isArray() || saved->arrayItems().empty()) {
        if (!_makers.login) {
            return missing("sign-in window");
        }
        // Of the three sign-in windows only this one gets a wrapped completion: the windows are
        // closed first, so the game hears the answer with the fields empty and can open another
        // window from its completion.
        Window window = _makers.login(enableFacebook, [completion](const Value* record, const plat::Error* error) {
            BQRealManager::shareInstance().removeAllFunctionView();
            if (completion) {
                completion(record, error);
            }
        });
        // The field is filled before show, so a second login call made while the window is being
        // built is refused.
        _loginView = window.view;
        show(window, superview);
        return;
    }
    if (!_makers.switchLogin) {
        return missing("account switching window");
    }
    Window window = _makers.switchLogin(enableFacebook, std::move(completion));
    _switchLoginView = window.view;
    show(window, superview);
}

void BQRealManager::serverListWithSuperView(plat::ui::View* superview, ServerBlock completion)
{
    // A new picker takes the place of the one on screen.
    closeWindow(_serverListView);
    // A maker is optional here, unlike for the store or the member centre: without one the SDK's
    // own picker is used.
    Window window = _makers.serverList ? _makers.serverList(std::move(completion))
                                       : BQServerListView::windowMaker(std::move(completion));
    _serverListView = window.view;
    show(window, superview);
}

void BQRealManager::csWithSuperView(plat::ui::View* superview, ClosedBlock completion)
{
    // A refused call drops its completion unheard, as it does for the store and the member centre.
    if (_serviceView) {
        return;
    }
    _serviceView = BQServiceView::initWithIsRootView(true);
    _serviceView->setCallback(std::move(completion));
    BQViewLayoutConstraint::addWithBlackToSupperView(*_serviceView, superview);
    _serviceView->initSubViews();
}

void BQRealManager::storeWithSuperView(plat::ui::View* superview, ResultBlock completion)
{
    if (_storeView) {
        return;
    }
    if (!_makers.store) {
        return missing("store window");
    }
    Window window = _makers.store(std::move(completion));
    _storeView = window.view;
    show(window, superview);
    // Reported only once a window has been opened: a call refused above, or one without a maker,
    // counts no visit.
    OutsideClients::record(OutsideClient::Attribution, "trackEvent", "enterPayment", Value(Value::Dict()));
}

void BQRealManager::memberCenterWithSuperView(plat::ui::View* superview, ClosedBlock completion)
{
    if (_memberCenterView) {
        return;
    }
    if (!_makers.memberCenter) {
        return missing("member centre");
    }
    Window window = _makers.memberCenter(std::move(completion));
    _memberCenterView = window.view;
    show(window, superview);
}

void BQRealManager::checkServer(const Text& serverId, ResultBlock completion)
{
    BQDebugHandle::apiRuningWithName("BQ_CheckServer", "ServerCode: " + describe(serverId));
    if (_services.checkServer) {
        _services.checkServer(serverId, std::move(completion));
        return;
    }
    // The field keeps the handle owned after this call returns. The callback goes in before the
    // request, so no answer can come without a listener.
    _loginHandle = BQLoginHandle::create();
    _loginHandle->setHandleCallback(std::move(completion));
    _loginHandle->checkServer(serverId);
}

void BQRealManager::storeWithProItemid(const std::string& itemId, ResultBlock completion)
{
    if (!_services.buyItem) {
        return missing("store");
    }
    _services.buyItem(itemId, [completion](const Value* result, const plat::Error* error) {
        // The manager is looked up when the answer comes, not captured, so an answer after
        // destroyInstance does not reach a dead object. Listening stops before the completion
        // runs, so a purchase the game starts from its completion is not stopped by the end of
        // this one.
        const Services& services = BQRealManager::shareInstance().services();
        if (services.removeListen) {
            services.removeListen();
        }
        // 2001 is the store's own failure or the player's cancel: the game
        // hears it without an alert.
        if (error != nullptr && error->code != 2001) {
            auto alert = BQAlertView::initWithTitle(error->domain);
            alert->setAlertblock([](bool) {});
            alert->showInView(nullptr);
        }
        if (completion) {
            completion(result, error);
        }
    });
}

// Null and empty differ here. With name "Ada", ID "7" and an empty level, name and ID are stored,
// the old level stays and the events are sent. With a null level the same two are stored, but the
// call ends there and nothing is reported.
void BQRealManager::saveRole(const Text& name, const Text& roleId, const Text& level)
{
    if (nonEmpty(roleId)) {
        BQUserInfoCenter::setCurrentUserRoleID(roleId);
    }
    if (nonEmpty(name)) {
        BQUserInfoCenter::setCurrentUserRoleName(name);
    }
    if (nonEmpty(level)) {
        BQUserInfoCenter::setCurrentUserRoleLevel(level);
    }
    if (!name || !roleId || !level) {
        return;
    }
    BQDebugHandle::apiRuningWithName("BQ_SaveRoleName", "Name: " + *name + " - Level: " + *level + " - ID: " + *roleId);
    BQLogHandle::recordUserActivityType(BQLogHandle::kActivityRoleSaved);
    const Value values = roleValues(name, roleId, &level);
    OutsideClients::record(OutsideClient::SocialNetwork, "logEvent", "saverole", values);
    if (BQParameters::useFirebase()) {
        OutsideClients::record(OutsideClient::AppAnalytics, "logEvent", "saverole", values);
    }
    if (_services.repayback) {
        _services.repayback();
    }
    // Missed orders are requested only when both a session and a server code are stored; the
    // resend above does not depend on them.
    if (nonEmpty(BQUserInfoCenter::getCurrentUserSessionID()) && nonEmpty(BQUserInfoCenter::getCurrentServerCode()) &&
        _services.reissueRequestAction) {
        _services.reissueRequestAction();
    }
}

// With one argument null the other is still stored, but neither the creation nor the save is
// reported.
void BQRealManager::newRole(const Text& name, const Text& roleId)
{
    if (nonEmpty(roleId)) {
        BQUserInfoCenter::setCurrentUserRoleID(roleId);
    }
    if (nonEmpty(name)) {
        BQUserInfoCenter::setCurrentUserRoleName(name);
    }
    if (!name || !roleId) {
        return;
    }
    BQDebugHandle::apiRuningWithName("BQ_NewRoleName", "Name: " + *name + "  - ID: " + *roleId);
    BQLogHandle::recordUserActivityType(BQLogHandle::kActivityRoleCreated);
    const Value values = roleValues(name, roleId, nullptr);
    OutsideClients::record(OutsideClient::Attribution, "trackEvent", "create_role", values);
    OutsideClients::record(OutsideClient::SocialNetwork, "logEvent", "createRole", values);
    if (BQParameters::useFirebase()) {
        OutsideClients::record(OutsideClient::AppAnalytics, "logEvent", "createRole", values);
    }
    // A new role is also a saved one, so one creation sends createRole and then saverole, stores
    // level "0" and sets off the store's resend. A game that also calls saveRole itself reports a
    // second save.
    saveRole(name, roleId, std::string("0"));
}

void BQRealManager::logEvent(const std::string& eventName, const std::optional<Value>& parameters)
{
    std::string name = eventName;
    // Parameters that are absent or not a dictionary become an empty dictionary, so the clients
    // get a dictionary either way.
    const Value values = parameters && parameters->isDict() ? *parameters : Value(Value::Dict());
    // An af_key value becomes part of the name: event "purchase" with af_key "gold" is sent as
    // "purchase_gold". The key also stays in the values.
    if (const Value* key = values.find("af_key")) {
        name += "_" + describe(textOf(key));
    }
    BQDebugLog::write("corvanelLogEventWithName", name);
    BQDebugHandle::apiRuningWithName("BQ_AttributionEvent", name);
    OutsideClients::record(OutsideClient::SocialNetwork, "logEvent", name, values);
    if (BQParameters::useFirebase()) {
        OutsideClients::record(OutsideClient::AppAnalytics, "logEvent", name, values);
    }
    OutsideClients::record(OutsideClient::Attribution, "trackEvent", name, values);
    BQLogHandle::recordUserActivity(name);
}

void BQRealManager::appScore()
{
    if (!OutsideClients::reviewAvailable() || !BQParameters::isShowAPPScore()) {
        return;
    }
    // Typing is ended before the review is requested; a missing root view skips only this step.
    if (plat::ui::View* root = BQViewLayoutConstraint::rootView()) {
        root->endEditing(true);
    }
    OutsideClients::record(OutsideClient::StoreReview, "requestReview");
}

void BQRealManager::closeWindow(std::shared_ptr<plat::ui::View>& field)
{
    if (!field) {
        return;
    }
    // The field is emptied before anything is removed, so code run by the closing finds it null
    // and a nested close of the same field returns at once. The local pointer keeps the view alive
    // until the end.
    std::shared_ptr<plat::ui::View> window = std::move(field);
    field.reset();
    // Masks are found through the parent, so this comes before the window is closed. The children
    // are copied because a removal changes the parent's own list; only direct children with the
    // mask tag go.
    if (plat::ui::View* parent = window->superview()) {
        const std::vector<std::shared_ptr<plat::ui::View>> children = parent->subviews();
        for (const auto& child : children) {
            if (child->tag() == BQViewLayoutConstraint::kMaskTag) {
                child->removeFromSuperview();
            }
        }
    }
    BQViewLayoutConstraint::close(*window);
}

// Empty fields are passed over, so this may be called with no window open, or several times in a
// row.
void BQRealManager::removeAllFunctionView()
{
    closeWindow(_memberCenterView);
    closeWindow(_serverListView);
    closeWindow(_loginView);
    closeWindow(_storeView);
    closeWindow(_freeLoginView);
    closeWindow(_switchLoginView);
    // closeWindow takes a reference to a pointer of the base view type, which the service field's
    // own type cannot bind to, so the pointer is first moved into a base-type local.
    std::shared_ptr<plat::ui::View> service = std::move(_serviceView);
    _serviceView.reset();
    closeWindow(service);
}

void BQRealManager::removeFreeLoginViewView()
{
    closeWindow(_freeLoginView);
}

// Passes both values on as they come, without saveRole's test for null or empty text, and reports
// nothing.
void BQRealManager::goGameWithRoleNameAndRoleID(const Text& name, const Text& roleId)
{
    BQUserInfoCenter::setCurrentUserRoleName(name);
    BQUserInfoCenter::setCurrentUserRoleID(roleId);
}

bool BQRealManager::addSkipBackupAttributeToItemAtPath(const std::string& path)
{
    std::string error;
    if (!plat::SystemApplication::excludeFromBackup(path, &error)) {
        // Only the last component is logged: "/data/Library" gives "Library", and a path without a
        // slash is logged whole.
        const size_t slash = path.find_last_of('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        plat::log("Error excluding %s from backup %s", name.c_str(), error.c_str());
        return false;
    }
    return true;
}

bool BQRealManager::didFinishLaunchingWithOptions(const Value& options)
{
    if (_services.addListen) {
        _services.addListen();
    }
    BQLogHandle::recordUserActivityType(BQLogHandle::kActivityAppLaunch);

    const Text devKey = BQParameters::getAppsFlyerDevKey();
    const Text appId = BQParameters::getAppStoreID();
    OutsideClients::record(OutsideClient::Attribution, "start", std::string(),
                           Value::dict({{"devKey", describe(devKey)}, {"appId", describe(appId)}}));
    // The developer key is a secret: the history and the log say only
    // whether one was given.
    const std::string attributionInfo =
        std::string("devKey: ") + (nonEmpty(devKey) ? BQRedaction::kMask : "(null)") + " appId: " + describe(appId);
    BQDebugHandle::apiRuningOneWithName("BQ_Attribution1", attributionInfo);
    BQDebugLog::write("didFinishLaunchingWithOptions", attributionInfo);

    plat::SystemApplication::registerUserNotificationTypes(7);
    plat::SystemApplication::requestRemoteNotifications();

    // The mark keeps a repeated launch call on the same manager from configuring the client again.
    if (BQParameters::useFirebase() && !_appAnalyticsConfigured) {
        _appAnalyticsConfigured = true;
        OutsideClients::record(OutsideClient::AppAnalytics, "configure");
    }
    if (const std::optional<Value> conversion = BQParameters::getACTConversionReporter()) {
        // Copied so that the repeatable mark goes only into this report.
        Value values = *conversion;
        values.set("repeatable", false);
        OutsideClients::record(OutsideClient::ConversionTracking, "report", std::string(), values);
    }
    if (const std::optional<Value> advertising = BQParameters::getChartboost()) {
        OutsideClients::record(OutsideClient::Advertising, "start", std::string(), *advertising);
    }
    for (const std::string& folder :
         {plat::DeviceDirectories::getDocumentsDirectory(), plat::DeviceDirectories::getLibraryDirectory(),
          plat::DeviceDirectories::getTemporaryDirectory()}) {
        // The result is ignored: a folder that cannot be marked is logged and the launch goes on
        // with the next one.
        addSkipBackupAttributeToItemAtPath(folder);
    }
    BQLogHandle::registerOstrelLogSystem();
    BQLogHandle::recordUserActivityType(BQLogHandle::kActivitySDKLaunch);
    BQPublicFunction::set_store_ing(false);
    OutsideClients::record(OutsideClient::SocialNetwork, "didFinishLaunching", std::string(), options);
    return true;
}

void BQRealManager::applicationDidBecomeActive()
{
    // The badge is cleared before the flag is tested, so it goes even when the activation is not
    // reported.
    plat::SystemApplication::setApplicationIconBadgeNumber(0);
    // While the store_ing flag is set, coming back to the application counts as no new activation:
    // no client report, log entry or ping is made.
    if (BQPublicFunction::get_store_ing()) {
        return;
    }
    OutsideClients::record(OutsideClient::Attribution, "trackAppLaunch");
    BQDebugLog::write("applicationDidBecomeActive", "attribution launch reported");
    BQDebugHandle::apiRuningOneWithName("BQ_Attribution2", std::nullopt);
    OutsideClients::record(OutsideClient::SocialNetwork, "setAppID", std::string(),
                           Value(describe(BQParameters::getFacebookAppID())));
    OutsideClients::record(OutsideClient::SocialNetwork, "activateApp");
    // The list holds weak pointers, so it does not keep a ping alive. Expired ones are dropped
    // here, which stops the list growing with each activation.
    _pings.erase(std::remove_if(_pings.begin(), _pings.end(), [](const auto& p) { return p.expired(); }), _pings.end());
    _pings.push_back(BQAdsupport::openApps());
    BQLogHandle::recordUserActivityType(BQLogHandle::kActivityBecameActive);
}

} // namespace cv
