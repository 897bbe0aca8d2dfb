#include "Login/BQSignInWindows.h"

#include "Login/BQFreeLoginView.h"
#include "Login/BQLoginView.h"
#include "Login/BQSwitchLoginView.h"
#include "Manager/BQRealManager.h"

namespace cv {

void installSignInWindows(BQRealManager& manager)
{
    BQRealManager::WindowMakers makers = manager.windowMakers();
    makers.freeLogin = [](BQRealManager::ResultBlock completion) {
        auto view = BQFreeLoginView::init();
        view->setCallback(std::move(completion));
        return BQRealManager::Window{view, nullptr};
    };
    makers.login = [](bool enableFacebook, BQRealManager::ResultBlock completion) {
        auto view = BQLoginView::initWithEnableFacebook(enableFacebook);
        view->setCallback(std::move(completion));
        return BQRealManager::Window{view, nullptr};
    };
    makers.switchLogin = [](bool enableFacebook, BQRealManager::ResultBlock completion) {
        auto view = BQSwitchLoginView::initWithEnableFacebook(enableFacebook);
        view->setSwitchCallback(std::move(completion));
        return BQRealManager::Window{view, nullptr};
    };
    manager.setWindowMakers(std::move(makers));
}

} // namespace cv
