// The application shell's delegate: what the system starts the program with.
// At launch it asks the application for its GL formats, builds the window,
// the GL view, the root view controller inside a navigation controller with
// its bar hidden, hides the status bar, keeps the screen on, hands the GL
// view to the director and starts the publisher's SDK (its own facade when
// the game folder carries the publisher's settings, see PublisherSettings,
// else the stand-in); only the SDK's start
// completion runs the application (and so the game's scripts). Every
// life-cycle event goes to the SDK first and then to the engine; a memory
// warning only purges the engine's caches. When the SDK signs the player out
// it asks for a new sign-in, which the shell gives one second later.
#pragma once

#include <memory>
#include <string>

#include "RootViewController.h"
#include "plat/SystemApplication.h"
#include "plat/ui/ViewController.h"
#include "plat/ui/Window.h"
#include "sdk/PublisherFacade.h"

class CorvanelFacade;

namespace fw {
class FWEAGLView;
}

class AppController : public plat::ApplicationDelegate, public PublisherFacadeDelegate {
public:
    // The re-login's delay, in seconds on the main loop.
    static constexpr double kReloginDelay = 1.0;

    AppController();
    ~AppController() override;

    // The launch sequence; always YES, as on the device. When no GL context
    // can be made it stops after one line on standard error, before the SDK
    // is started: glView() then answers null.
    bool didFinishLaunchingWithOptions(const plat::Value& options) override;
    // Passed on as the SDK's source-application form, with the source
    // application and annotation taken from the options.
    bool openURLWithOptions(const std::string& url, const plat::Value& options) override;
    bool openURLFromSourceApplication(const std::string& url, const std::string& sourceApplication,
                                      const plat::Value& annotation) override;
    bool handleOpenURL(const std::string& url) override;
    // Then pauses the director.
    void willResignActive() override;
    // Then resumes the director.
    void didBecomeActive() override;
    // Then the application's background and foreground handlers.
    void didEnterBackground() override;
    void willEnterForeground() override;
    void willTerminate() override;
    void didReceiveMemoryWarning() override;
    void didRegisterForRemoteNotificationsWithDeviceToken(const plat::Value::Bytes& token) override;
    void didFailToRegisterForRemoteNotificationsWithError(const std::string& error) override;

    // Signs out of the SDK and the studio's layer (the scripts hear LOGOUT
    // at once) and opens the sign-in again after kReloginDelay.
    void corvanelNeedRelogin() override;

    plat::ui::Window* window() const { return _window.get(); }
    RootViewController* viewController() const { return _viewController.get(); }
    plat::ui::NavigationController* navController() const { return _navController.get(); }
    fw::FWEAGLView* glView() const;

    // Kept for whoever sets it; nothing reads it.
    void setDelegate(PublisherFacadeDelegate* delegate) { _delegate = delegate; }
    PublisherFacadeDelegate* delegate() const { return _delegate; }

    // The SDK's own facade while this controller installed it.
    CorvanelFacade* corvanelFacade() const { return _corvanel.get(); }

private:
    // Installs the SDK's facade when the game folder's settings ask for it.
    void choosePublisherFacade();

    std::unique_ptr<CorvanelFacade> _corvanel;
    std::shared_ptr<plat::ui::Window> _window;
    std::shared_ptr<RootViewController> _viewController;
    std::shared_ptr<plat::ui::NavigationController> _navController;
    PublisherFacadeDelegate* _delegate = nullptr;
};
