/*
 * Carries the application from launch to its end, handing system events to whichever publisher
 * facade is shared at that moment. The launch settles the GL formats, then the window and views,
 * then the director, and last the facade, whose start completion runs the application. Later
 * events look the facade up afresh through facade(), so the choice made at launch holds for them
 * without a stored pointer. The controller owns the facade it may install, while the shared slot
 * gets a bare pointer, which the destructor clears before the object goes.
 */
#include "AppController.h"

#include <cstdio>
#include <cstdlib>

#include "2d/core/Director.h"
#include "Manager/BQRealManager.h"
#include "Manager/CorvanelManager.h"
#include "app/Application.h"
#include "app/FWEAGLView-ios.h"
#include "app/GLViewImpl-ios.h"
#include "base/fwLog.h"
#include "plat/DeviceDirectories.h"
#include "plat/DeviceInfo.h"
#include "plat/MainLoop.h"
#include "plat/ScreenSettings.h"
#include "sdk/CorvanelFacade.h"
#include "sdk/PublisherSettings.h"
#include "sdk/YKSDK.h"

namespace {

PublisherFacade* facade()
{
    return PublisherFacade::shareInstance();
}

bool systemBeforeVersion6()
{
    // Reads the leading number, so "5.1.1" gives 5.1 and counts as earlier, while "10.2" gives
    // 10.2 and does not; text that starts with no number gives 0 and counts as earlier.
    return std::strtof(plat::DeviceInfo::systemVersion().c_str(), nullptr) < 6.0f;
}

} // namespace

AppController::AppController() = default;

AppController::~AppController()
{
    // Asked before the shared facade is changed below, since facade() could then answer another
    // object; a delegate set by someone else stays.
    if (facade()->delegate() == this) {
        facade()->setDelegate(nullptr);
    }
    if (_corvanel && facade() == _corvanel.get()) {
        PublisherFacade::setInstance(nullptr);
    }
    if (_corvanel) {
        // The SDK's singletons go with the shell that started them, while
        // the notification centre they observe is still there.
        _corvanel.reset();
        cv::CorvanelManager::destroyInstance();
        cv::BQRealManager::destroyInstance();
    }
}

void AppController::choosePublisherFacade()
{
    // The absent and the invalid case both return before the install, so the facade shared until
    // now stays in use; the invalid one also leaves a log line.
    const PublisherSettings::Check settings = PublisherSettings::check(plat::DeviceDirectories::getResourceRoot());
    switch (settings.state) {
    case PublisherSettings::State::Absent:
        return;
    case PublisherSettings::State::Invalid:
        fw::log("%s", PublisherSettings::describe(settings).c_str());
        return;
    case PublisherSettings::State::Valid:
        break;
    }
    // Made once and reused, so a repeated call does not destroy an object whose bare pointer is
    // already shared.
    if (!_corvanel) {
        _corvanel = std::make_unique<CorvanelFacade>();
    }
    PublisherFacade::setInstance(_corvanel.get());
    fw::log("farrowind: the game carries the publisher's settings: the publisher's SDK starts");
}

fw::FWEAGLView* AppController::glView() const
{
    return _viewController ? _viewController->glView() : nullptr;
}

bool AppController::didFinishLaunchingWithOptions(const plat::Value& options)
{
    fw::Application* application = fw::Application::getInstance();
    // The application sets its context attributes before convertAttrs uses them, and the formats
    // passed to viewWithFrame are asked for after both.
    application->initGLContextAttrs();
    fw::GLViewImpl::convertAttrs();

    _window = std::make_shared<plat::ui::Window>();
    const plat::Rect bounds = _window->bounds();
    fw::FWEAGLView* eaglView = fw::FWEAGLView::viewWithFrame(
        fw::Rect(static_cast<float>(bounds.origin.x), static_cast<float>(bounds.origin.y),
                 static_cast<float>(bounds.size.width), static_cast<float>(bounds.size.height)),
        fw::GLViewImpl::getPixelFormat(), fw::GLViewImpl::getDepthFormat(), false, false, 0);
    // On this path window() already answers a window, while viewController() and navController()
    // stay null, so users of those accessors must check them.
    if (!eaglView) {
        std::fprintf(stderr, "farrowind: no OpenGL ES 2.0 context could be made\n");
        return true;
    }
    eaglView->setMultipleTouchEnabled(true);

    _viewController = std::make_shared<RootViewController>();
    _viewController->setWantsFullScreenLayout(true);
    // Set before the navigation controller or the window can ask for the controller's view,
    // because loadView() sizes that view from the GL view's frame.
    _viewController->setGLView(eaglView);

    _navController = std::make_shared<plat::ui::NavigationController>(_viewController);
    _navController->setNavigationBarHidden(true);

    if (systemBeforeVersion6()) {
        _window->addSubview(_navController->view());
    } else {
        _window->setRootViewController(_navController);
    }
    eaglView->addToWindow();
    _window->makeKeyAndVisible();

    plat::ScreenSettings::setStatusBarHidden(true);
    plat::ScreenSettings::setIdleTimerDisabled(true);

    fw::Director::getInstance()->setOpenGLView(fw::GLViewImpl::createWithEAGLView(eaglView));

    // The SDK's start screen goes over the window's root view, so all of the
    // above comes first; the engine runs only once the SDK is ready.
    choosePublisherFacade();
    facade()->didFinishLaunchingWithOptions(options);
    // The completion ignores both of its values, so the application runs whatever they hold, and
    // it captures nothing, so it does not depend on this controller.
    facade()->corvanelStartWithSuperView(nullptr, [](const plat::Value&, const plat::Value&) {
        if (fw::Application* app = fw::Application::getInstance()) {
            app->run();
        }
    });
    facade()->setDelegate(this);
    return true;
}

bool AppController::openURLWithOptions(const std::string& url, const plat::Value& options)
{
    // A missing key gives a null pointer, which becomes an empty source text or an empty value
    // below, so the facade gets both arguments either way.
    const std::string* source = options.findString(plat::kOpenURLOptionsSourceApplicationKey);
    const plat::Value* annotation = options.find(plat::kOpenURLOptionsAnnotationKey);
    return facade()->openURLFromSourceApplication(url, source ? *source : std::string(),
                                                  annotation ? *annotation : plat::Value());
}

bool AppController::openURLFromSourceApplication(const std::string& url, const std::string& sourceApplication,
                                                 const plat::Value& annotation)
{
    return facade()->openURLFromSourceApplication(url, sourceApplication, annotation);
}

bool AppController::handleOpenURL(const std::string& url)
{
    return facade()->handleOpenURL(url);
}

void AppController::willResignActive()
{
    facade()->willResignActive();
    fw::Director::getInstance()->pause();
}

void AppController::didBecomeActive()
{
    facade()->didBecomeActive();
    fw::Director::getInstance()->resume();
}

void AppController::didEnterBackground()
{
    facade()->didEnterBackground();
    if (fw::Application* app = fw::Application::getInstance()) {
        app->applicationDidEnterBackground();
    }
}

void AppController::willEnterForeground()
{
    facade()->willEnterForeground();
    if (fw::Application* app = fw::Application::getInstance()) {
        app->applicationWillEnterForeground();
    }
}

void AppController::willTerminate()
{
    facade()->willTerminate();
}

void AppController::didReceiveMemoryWarning()
{
    fw::Director::getInstance()->purgeCachedData();
}

void AppController::didRegisterForRemoteNotificationsWithDeviceToken(const plat::Value::Bytes& token)
{
    facade()->didRegisterForRemoteNotificationsWithDeviceToken(token);
}

void AppController::didFailToRegisterForRemoteNotificationsWithError(const std::string& error)
{
    facade()->didFailToRegisterForRemoteNotificationsWithError(error);
}

void AppController::corvanelNeedRelogin()
{
    facade()->corvanelLogout();
    YKSDK::logout();
    // The lambda captures nothing, so it can still run after this controller is gone; posting it
    // lets both logout calls and this callback return before the sign-in opens.
    plat::MainLoop::postDelayed(kReloginDelay, [] { YKSDK::login(); });
}
