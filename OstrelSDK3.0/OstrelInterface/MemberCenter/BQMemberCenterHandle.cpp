#include "MemberCenter/BQMemberCenterHandle.h"

#include "Foundation/BQUserInfoCenter.h"
#include "Views/BQLoading.h"
#include "plat/SocialSignIn.h"
#include "plat/ui/ViewController.h"
#include "plat/ui/Window.h"

namespace cv {

std::shared_ptr<BQMemberCenterHandle> BQMemberCenterHandle::create()
{
    return std::make_shared<BQMemberCenterHandle>();
}

void BQMemberCenterHandle::bindFacebookComplete(Completion complete)
{
    _showingLoading = true;
    BQLoading::sharedManager().showLoading();
    plat::SocialSignIn::logOut();
    plat::ui::ViewController* presenter = nullptr;
    if (plat::ui::Window* window = plat::ui::Window::keyWindow()) {
        presenter = window->rootViewController().get();
    }
    std::weak_ptr<BQMemberCenterHandle> weakSelf = weak_from_this();
    const unsigned generation = _generation;
    plat::SocialSignIn::logIn(
        {"public_profile"}, plat::SocialSignIn::kBehaviorNative, presenter,
        [weakSelf, generation, complete = std::move(complete)](const plat::SocialSignInResult& result) {
            const std::shared_ptr<BQMemberCenterHandle> self = weakSelf.lock();
            if (!self || self->_generation != generation) {
                return; // closed meanwhile: the overlay went with it
            }
            if (result.kind == plat::SocialSignInResult::Kind::Cancelled) {
                self->hideLoading();
                return;
            }
            if (result.kind == plat::SocialSignInResult::Kind::Failed) {
                self->hideLoading();
                if (complete) {
                    complete(nullptr, &result.error);
                }
                return;
            }
            const BQRequest request = BQRequest::FacebookBindRequestWittFacebookIDWithLoginType(
                result.userId, BQUserInfoCenter::getUserCurrentType());
            self->_facebookBindSession = BQURLSession::sessionWithRequestComplete(
                request, [weakSelf, complete](const Value* reply, const plat::Error* error) {
                    if (auto handle = weakSelf.lock()) {
                        handle->hideLoading();
                    }
                    if (complete) {
                        complete(reply, error);
                    }
                });
        });
}

void BQMemberCenterHandle::hideLoading()
{
    if (_showingLoading) {
        _showingLoading = false;
        BQLoading::sharedManager().hideLoading();
    }
}

void BQMemberCenterHandle::handleClose()
{
    ++_generation;
    if (_facebookBindSession) {
        _facebookBindSession->cancelSession();
        _facebookBindSession.reset();
    }
    hideLoading();
}

} // namespace cv
