/*
 * Connects the manager and the member sign-in form to concrete windows through maker functions, so
 * neither has to name the window classes itself. Each maker builds its window when it is called
 * and moves the caller's result block into it. The manager's set is read, changed in part and
 * written back, after which the form's own set is installed.
 */
#include "Login/BQSignInWindows.h"

#include "Login/BQFreeLoginView.h"
#include "Login/BQLoginView.h"
#include "Login/BQMemberForgetView.h"
#include "Login/BQMemberLoginView.h"
#include "Login/BQSwitchLoginView.h"
#include "Login/BQVisitorRecoverView.h"
#include "Manager/BQRealManager.h"

namespace cv {

void installSignInWindows(BQRealManager& manager)
{
    // Start from the manager's present set: writing back a fresh one would drop the makers not
    // replaced here.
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
    installRecoveryWindows();
}

void installRecoveryWindows()
{
    // This set starts empty and replaces the form's set as a whole, so a maker left out here would
    // be lost.
    BQMemberLoginView::WindowMakers makers;
    makers.forgetPassword = [](const std::string& title) -> std::shared_ptr<plat::ui::View> {
        return BQMemberForgetView::initWithTitle(title);
    };
    makers.visitorRecover = [](const std::string& title,
                               BQMemberLoginView::ResultBlock block) -> std::shared_ptr<plat::ui::View> {
        auto window = BQVisitorRecoverView::initWithTitle(title);
        window->setMemberLoginCallback(std::move(block));
        return window;
    };
    BQMemberLoginView::setWindowMakers(std::move(makers));
}

} // namespace cv
