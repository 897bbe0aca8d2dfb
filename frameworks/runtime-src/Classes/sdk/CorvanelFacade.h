// Joins the publisher's SDK to the game: the game's facade answered by the
// SDK's own door (cv::CorvanelManager). Start, sign-in and sign-out go to
// the SDK, its completions come back as values, its request to sign in again
// reaches the game's delegate, and the application events the shell
// forwards reach the SDK. Install it with PublisherFacade::setInstance.
// Main thread only.
#pragma once

#include "Manager/CorvanelManager.h"
#include "PublisherFacade.h"

class CorvanelFacade : public PublisherFacade, public cv::CorvanelDelegate {
public:
    CorvanelFacade();
    ~CorvanelFacade() override;

    void corvanelStartWithSuperView(PublisherView* superview, Completion completion) override;
    void corvanelLoginWithSuperView(PublisherView* superview, Completion completion) override;
    bool corvanelLogout() override;
    void corvanelCheckServerWithServerId(const std::string& serverId, Completion completion) override;
    void corvanelStoreWithProItemid(const std::string& itemId, Completion completion) override;
    void corvanelLogEventWithName(const std::string& name, const plat::Value& parameters) override;
    bool corvanelSaveRoleName(const std::string& name, const std::string& roleId, const std::string& level) override;
    bool corvanelNewRoleName(const std::string& name, const std::string& roleId) override;
    void corvanelCsWithSuperView(PublisherView* superview) override;
    void corvanelMemberCenterWithSuperView(PublisherView* superview) override;
    void corvanelAPPScore() override;
    void corvanelFacebookShareLink(const std::string& link, std::function<void(bool shared)> completion) override;
    void LineShareWithContentMessage(const std::string& message) override;
    void showSignInFailure(const std::string& message, std::function<void()> dismissed) override;
    // The SDK has a delegate only while the game has one: without it, a
    // forced sign-out leaves everything as it is.
    void setDelegate(PublisherFacadeDelegate* delegate) override;
    PublisherFacadeDelegate* delegate() const override { return _delegate; }

    // The SDK signed the player out.
    void corvanelNeedRelogin() override;

    bool didFinishLaunchingWithOptions(const plat::Value& options) override;
    bool openURLWithOptions(const std::string& url, const plat::Value& options) override;
    bool openURLFromSourceApplication(const std::string& url, const std::string& sourceApplication,
                                      const plat::Value& annotation) override;
    bool handleOpenURL(const std::string& url) override;
    void willResignActive() override;
    void didBecomeActive() override;
    void didEnterBackground() override;
    void willEnterForeground() override;
    void willTerminate() override;
    void didRegisterForRemoteNotificationsWithDeviceToken(const plat::Value::Bytes& token) override;
    void didFailToRegisterForRemoteNotificationsWithError(const std::string& error) override;

    // An SDK error as the game's value: {"domain", "code",
    // "NSLocalizedDescription"}.
    static plat::Value errorValue(const plat::Error& error);

private:
    PublisherFacadeDelegate* _delegate = nullptr;
};
