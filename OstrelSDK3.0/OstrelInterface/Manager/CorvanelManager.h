// The game's one door into the publisher's SDK: start-up, sign-in and
// sign-out, server choice and check, roles, events, purchases, the member
// centre, customer service, the review prompt and LINE sharing, and the
// application events the game's application delegate forwards. It answers
// through completion blocks and one delegate method, corvanelNeedRelogin,
// sent after it has signed the player out. One process-wide instance; main
// thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Core/CVValue.h"
#include "Manager/BQRealManager.h"
#include "Start/BQStartView.h"
#include "plat/Error.h"
#include "plat/ui/View.h"

namespace cv {

class CorvanelDelegate {
public:
    virtual ~CorvanelDelegate() = default;
    virtual void corvanelNeedRelogin() = 0;
};

class CorvanelManager {
public:
    using StartBlock = std::function<void(const Value& result, const plat::Error* error)>;
    using ResultBlock = BQRealManager::ResultBlock;
    using ServerBlock = BQRealManager::ServerBlock;
    using ClosedBlock = BQRealManager::ClosedBlock;

    static const char* const kVersion; // "1.3.0517"

    static CorvanelManager& shareInstance();
    // The instance goes, with its start screen and observation (tests).
    static void destroyInstance();

    static void setShowDebugMessage(bool show);

    // Shows the start screen over the superview (the root view when null)
    // and runs the start-up; the completion hears {"code": "1000",
    // "message": "finish load message"} and nil once, when it is done. A
    // second call replaces the first screen and stops its work.
    void corvanelStartWithSuperViewAndCompletion(plat::ui::View* superview, StartBlock completion);
    void corvanelLoginWithSuperViewAndCompletion(plat::ui::View* superview, ResultBlock completion);
    // Activity 21, then the signed-in record is forgotten.
    bool corvanelLogout();
    void corvanelServerListWithSuperViewAndCompletion(plat::ui::View* superview, ServerBlock completion);
    // A missing text is an absent argument; an empty one is present.
    bool corvanelSaveRoleNameAndRoleIdAndRoleLevel(const Text& name, const Text& roleId, const Text& level);
    bool corvanelNewRoleNameAndRoleId(const Text& name, const Text& roleId);
    void corvanelCheckServerWithServerIdAndCompletion(const Text& serverId, ResultBlock completion);
    void corvanelCsWithSuperView(plat::ui::View* superview, ClosedBlock completion = nullptr);
    void corvanelStoreWithSuperViewAndCompletion(plat::ui::View* superview, ResultBlock completion);
    // Errors other than 2001 (the store's own failure or cancel) are also
    // shown in an alert titled with their text.
    void corvanelStoreWithProItemidAndCompletion(const std::string& itemId, ResultBlock completion);
    void corvanelStoreWithProItemidAndValidationAndCompletion(const std::string& itemId, const Text& validation,
                                                              ResultBlock completion);
    void corvanelMemberCenterWithSuperView(plat::ui::View* superview, ClosedBlock completion = nullptr);
    // The review prompt, while the remote configuration allows it.
    void corvanelAPPScore();
    // "af_key" in the parameters makes the name name_value.
    void corvanelLogEventWithNameParameters(const std::string& name, const std::optional<Value>& parameters);
    void corvanelPayEventPriceCurrency(const std::string& price, const Text& currency);
    // Opens LINE with the text; without LINE, its App Store page. True when
    // LINE opened.
    bool LineShareWithContentMessage(const std::string& text);
    // Accepted; the game shares through the share classes.
    void corvanelFacebookShare(const Text& title, const Text& from, const Text& description, const Text& link,
                               const Text& pictureURL, ResultBlock complete);

    CorvanelDelegate* delegate() const { return _delegate; }
    // Not owned.
    void setDelegate(CorvanelDelegate* delegate) { _delegate = delegate; }

    // The application's events.
    bool didFinishLaunchingWithOptions(const Value& options);
    void applicationDidBecomeActive();
    void applicationDidEnterBackground();
    void applicationWillResignActive() {}
    void applicationWillEnterForeground() {}
    void applicationWillTerminate() {}
    void didRegisterForRemoteNotificationsWithDeviceToken(const Value::Bytes& token);
    void didFailToRegisterForRemoteNotificationsWithError(const std::string& description);
    bool handleOpenURL(const std::string& url);
    bool openURLSourceApplicationAnnotation(const std::string& url, const Text& sourceApplication,
                                            const Value& annotation);
    bool openURLOptions(const std::string& url, const Value& options);

    // Hands an app invite's promotion code to the invite object's delegate,
    // when it has one. The two open-address calls above with a source or
    // options do this for the codes their addresses carry.
    void facebookInviteCallback(const std::string& promoCode);

    // The forced sign-out ("corvanel_logout_noti").
    void needLogoutNoti();

    const std::shared_ptr<BQStartView>& startView() const { return _startView; }
    bool finishStartCheck() const { return _finishStartCheck; }

    ~CorvanelManager();

private:
    CorvanelManager();

    std::shared_ptr<BQStartView> _startView;
    bool _finishStartCheck = false;
    CorvanelDelegate* _delegate = nullptr;
};

} // namespace cv
