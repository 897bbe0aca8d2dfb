#include "AppHost.h"

#include <memory>

#include "app/FWEAGLView-ios.h"
#include "audio/AudioSessionStandIn.h"
#include "plat/ScreenSettings.h"
#include "plat/SystemApplication.h"
#include "platform/linux-host/FrameDriver.h"

namespace {

std::unique_ptr<AppController> s_controller;
const int s_observerKey = 0;

// What the system tells others when the application's activity changes: the
// display link stops drawing while inactive, and the audio session hears of
// it.
void onNotification(plat::ApplicationNotification notification)
{
    using fw::experimental::AudioSessionStandIn;
    switch (notification) {
    case plat::ApplicationNotification::WillResignActive:
        fw::host::FrameDriver::notifyActiveChanged(false);
        AudioSessionStandIn::getInstance()->applicationWillResignActive();
        break;
    case plat::ApplicationNotification::DidBecomeActive:
        fw::host::FrameDriver::notifyActiveChanged(true);
        AudioSessionStandIn::getInstance()->applicationDidBecomeActive();
        break;
    default:
        break;
    }
}

} // namespace

AppController* AppHost::start(const Options& options)
{
    stop();
    fw::FWEAGLView::HostOptions host = fw::FWEAGLView::getHostOptions();
    host.windowed = options.windowed;
    host.screenSize = options.screenSize;
    fw::FWEAGLView::setHostOptions(host);
    plat::ScreenSettings::setBounds(plat::Size{options.screenSize.width, options.screenSize.height});

    s_controller = std::make_unique<AppController>();
    plat::SystemApplication::setDelegate(s_controller.get());
    plat::SystemApplication::addObserver(&s_observerKey, onNotification);
    plat::SystemApplication::launch(options.launchOptions);
    plat::SystemApplication::becomeActive();
    return s_controller.get();
}

void AppHost::stop()
{
    if (!s_controller) {
        return;
    }
    plat::SystemApplication::removeObserver(&s_observerKey);
    if (plat::SystemApplication::delegate() == s_controller.get()) {
        plat::SystemApplication::setDelegate(nullptr);
    }
    s_controller.reset();
}

AppController* AppHost::controller()
{
    return s_controller.get();
}
