// The SDK's working half behind the game's door (CorvanelManager): it owns
// the SDK's open windows (at most one of each kind), fans the application's
// launch and activation out to the outside clients and the logs, and reports
// roles and events. The server picker is its own unless a maker replaces
// it. The windows of sign-in, store and member centre, the store's payment
// work and the server check come from the parts of the SDK that own them,
// installed here as makers and services; until one is installed its call is
// logged and does nothing. The launch starts the log system itself.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/CVValue.h"
#include "Network/BQURLSession.h"
#include "Service/BQServiceView.h"
#include "plat/Error.h"
#include "plat/ui/View.h"

namespace cv {

class BQLoginHandle;

class BQRealManager {
public:
    // Exactly one of the two is given.
    using ResultBlock = std::function<void(const Value* result, const plat::Error* error)>;
    using ServerBlock = std::function<void(const Value& record)>;
    using ClosedBlock = std::function<void()>;

    // A window as its maker hands it over: placed by the manager first, then
    // built with initSubViews.
    struct Window {
        std::shared_ptr<plat::ui::View> view;
        std::function<void()> initSubViews;
    };
    struct WindowMakers {
        std::function<Window(ResultBlock)> freeLogin;
        std::function<Window(bool enableFacebook, ResultBlock)> login;
        std::function<Window(bool enableFacebook, ResultBlock)> switchLogin;
        std::function<Window(ResultBlock)> store;
        // The SDK's own member centre until another maker is set.
        std::function<Window(ClosedBlock)> memberCenter;
        std::function<Window(ServerBlock)> serverList;
    };
    // The store handle serves addListen, repayback and reissueRequestAction,
    // the item handle removeListen and buyItem, until services are set.
    struct Services {
        // The store: observe the payment queue and stop, resend pending
        // confirmations and missed orders, buy one game item.
        std::function<void()> addListen;
        std::function<void()> removeListen;
        std::function<void()> repayback;
        std::function<void()> reissueRequestAction;
        std::function<void(const std::string& itemId, ResultBlock)> buyItem;
        // The server check of the signed-in account in place of the login
        // handle's (replaces the last one).
        std::function<void(const Text& serverId, ResultBlock)> checkServer;
    };

    static BQRealManager& shareInstance();
    // Closes nothing; forgets the windows, makers and services (tests).
    static void destroyInstance();

    // The sign-in windows' makers are installed when the manager is made.
    void setWindowMakers(WindowMakers makers) { _makers = std::move(makers); }
    const WindowMakers& windowMakers() const { return _makers; }
    void setServices(Services services) { _services = std::move(services); }
    const Services& services() const { return _services; }

    static void setShowDebugMessage(bool show);
    static bool isShowDebugMessage();

    // Opens one sign-in window: none while one is open (the completion is
    // dropped); the automatic sign-in for a signed-in player, the first
    // sign-in without saved accounts, else account switching.
    void loginWithSuperView(plat::ui::View* superview, ResultBlock completion);
    void serverListWithSuperView(plat::ui::View* superview, ServerBlock completion);
    void csWithSuperView(plat::ui::View* superview, ClosedBlock completion);
    void storeWithSuperView(plat::ui::View* superview, ResultBlock completion);
    void memberCenterWithSuperView(plat::ui::View* superview, ClosedBlock completion);
    // Through a new login handle, which replaces the held one (the earlier
    // check still answers).
    void checkServer(const Text& serverId, ResultBlock completion);
    void storeWithProItemid(const std::string& itemId, ResultBlock completion);

    void saveRole(const Text& name, const Text& roleId, const Text& level);
    void newRole(const Text& name, const Text& roleId);
    void logEvent(const std::string& name, const std::optional<Value>& parameters);
    void appScore();

    // Every window held is closed, masks first, in the order member centre,
    // server list, first sign-in, store, automatic sign-in, switching,
    // customer service.
    void removeAllFunctionView();
    void removeFreeLoginViewView();
    void goGameWithRoleNameAndRoleID(const Text& name, const Text& roleId);
    // Leaves an existing path out of device backups; a failure is logged.
    static bool addSkipBackupAttributeToItemAtPath(const std::string& path);

    bool didFinishLaunchingWithOptions(const Value& options);
    void applicationDidBecomeActive();

    // The open-apps pings still running.
    std::vector<std::weak_ptr<BQURLSession>> runningPings() const { return _pings; }

    // The windows held (null when none).
    plat::ui::View* memberCenterView() const { return _memberCenterView.get(); }
    plat::ui::View* serverListView() const { return _serverListView.get(); }
    plat::ui::View* loginView() const { return _loginView.get(); }
    plat::ui::View* storeView() const { return _storeView.get(); }
    plat::ui::View* freeLoginView() const { return _freeLoginView.get(); }
    plat::ui::View* switchLoginView() const { return _switchLoginView.get(); }
    BQServiceView* serviceView() const { return _serviceView.get(); }

private:
    // The store's services start as the store handle's own.
    BQRealManager();
    void show(const Window& window, plat::ui::View* superview);
    static void closeWindow(std::shared_ptr<plat::ui::View>& field);

    WindowMakers _makers;
    Services _services;
    bool _appAnalyticsConfigured = false;
    std::vector<std::weak_ptr<BQURLSession>> _pings;
    std::shared_ptr<plat::ui::View> _memberCenterView;
    std::shared_ptr<plat::ui::View> _serverListView;
    std::shared_ptr<plat::ui::View> _loginView;
    std::shared_ptr<plat::ui::View> _storeView;
    std::shared_ptr<plat::ui::View> _freeLoginView;
    std::shared_ptr<plat::ui::View> _switchLoginView;
    std::shared_ptr<BQServiceView> _serviceView;
    std::shared_ptr<BQLoginHandle> _loginHandle;
};

} // namespace cv
