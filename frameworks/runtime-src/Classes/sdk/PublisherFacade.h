// The game's door to the publisher's SDK: its facade, as the application
// shell and the studio's SDK layer call it. The facade hears every
// application event the shell forwards (same arguments as the system gives
// them), starts the SDK (its start screen, configuration and resources)
// and calls back once when the game may start, signs players in and out, and
// asks the game to sign in again through its delegate.
//
// Until the SDK's own facade is joined to the game, shareInstance() answers
// the stand-in below, which starts at once; a facade installed with
// setInstance() replaces it.
#pragma once

#include <functional>
#include <string>

#include "plat/SystemApplication.h"
#include "plat/Value.h"

// A view the SDK shows its screens in; null means the key window's root
// view.
class PublisherView;

class PublisherFacadeDelegate {
public:
    virtual ~PublisherFacadeDelegate() = default;
    // The SDK signed the player out and wants the game to sign in again.
    virtual void corvanelNeedRelogin() = 0;
};

class PublisherFacade : public plat::ApplicationDelegate {
public:
    // (result, error): exactly one is not null.
    using Completion = std::function<void(const plat::Value& result, const plat::Value& error)>;

    // The installed facade, else the stand-in.
    static PublisherFacade* shareInstance();
    // Not owned; null returns to the stand-in.
    static void setInstance(PublisherFacade* facade);

    // Shows the start screen over `superview` and calls the completion once,
    // on the main thread, when the SDK is ready: {"code": "1000",
    // "message": "finish load message"} and a null error.
    virtual void corvanelStartWithSuperView(PublisherView* superview, Completion completion) = 0;
    // Opens a sign-in screen; the completion gets the login record or an error.
    virtual void corvanelLoginWithSuperView(PublisherView* superview, Completion completion) = 0;
    // Clears the current sign-in.
    virtual bool corvanelLogout() = 0;

    // What the studio's SDK layer and the edition's commands ask. The
    // defaults are the stand-in's answers: a log line each; the server check
    // and the store, having no publisher to ask, fail with an error.
    // An error value is {"domain", "code", "NSLocalizedDescription"}.

    // Checks that the game server may be entered; no error means it may.
    virtual void corvanelCheckServerWithServerId(const std::string& serverId, Completion completion);
    // Buys the store item; without error, the result's "code" is 1000 when
    // it was bought.
    virtual void corvanelStoreWithProItemid(const std::string& itemId, Completion completion);
    // An event for the publisher's analytics; null parameters for none.
    virtual void corvanelLogEventWithName(const std::string& name, const plat::Value& parameters);
    virtual bool corvanelSaveRoleName(const std::string& name, const std::string& roleId, const std::string& level);
    virtual bool corvanelNewRoleName(const std::string& name, const std::string& roleId);
    virtual void corvanelCsWithSuperView(PublisherView* superview);
    virtual void corvanelMemberCenterWithSuperView(PublisherView* superview);
    // The store's review prompt.
    virtual void corvanelAPPScore();
    // Shares the link through the social network's dialog over the key
    // window's root controller; the completion hears whether it was shared
    // (false when it failed or was cancelled).
    virtual void corvanelFacebookShareLink(const std::string& link, std::function<void(bool shared)> completion);
    // Opens LINE with the message, else its store page.
    virtual void LineShareWithContentMessage(const std::string& message);
    // The studio could not vouch for a sign-in the SDK made: the SDK's
    // one-button prompt tells the player, and its button calls `dismissed`
    // with no sign-in screen left open. Without the SDK's screens it is
    // logged and `dismissed` is not called.
    virtual void showSignInFailure(const std::string& message, std::function<void()> dismissed);

    // Not owned.
    virtual void setDelegate(PublisherFacadeDelegate* delegate) = 0;
    virtual PublisherFacadeDelegate* delegate() const = 0;
};

// The stand-in: start completes at once; there is no sign-in screen, so a
// sign-in is logged and never completes; the application events are taken
// and answered as the SDK answers them.
class StandInPublisherFacade : public PublisherFacade {
public:
    void corvanelStartWithSuperView(PublisherView* superview, Completion completion) override;
    void corvanelLoginWithSuperView(PublisherView* superview, Completion completion) override;
    bool corvanelLogout() override { return true; }
    void setDelegate(PublisherFacadeDelegate* delegate) override { _delegate = delegate; }
    PublisherFacadeDelegate* delegate() const override { return _delegate; }

    bool didFinishLaunchingWithOptions(const plat::Value& options) override { return true; }
    bool openURLWithOptions(const std::string& url, const plat::Value& options) override { return true; }
    bool openURLFromSourceApplication(const std::string& url, const std::string& sourceApplication,
                                      const plat::Value& annotation) override
    {
        return true;
    }
    bool handleOpenURL(const std::string& url) override { return true; }

private:
    PublisherFacadeDelegate* _delegate = nullptr;
};
