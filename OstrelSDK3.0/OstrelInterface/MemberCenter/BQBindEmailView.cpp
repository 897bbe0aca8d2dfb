#include "MemberCenter/BQBindEmailView.h"

#include "Categories/BQLayoutRules.h"
#include "Core/BQDebugLog.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Login/BQAccountInfoImage.h"
#include "Views/BQAlertView.h"
#include "Views/BQContactView.h"
#include "Views/BQLoading.h"
#include "Views/BQPromptLabel.h"
#include "plat/DeviceInfo.h"

namespace cv {

using layout::equal;
using layout::equalTo;
using plat::ui::Attribute;

namespace {

std::string text(const std::string& key)
{
    return BQLanguage::languageStringWithKey(key);
}

void showAlert(const std::string& message)
{
    BQAlertView::initWithTitle(message)->showInView(nullptr);
}

// The account the recovery made: the "username" of the last bind entry.
Text accountNameOf(const Value& reply)
{
    const Value* data = reply.find("data");
    if (data == nullptr || !data->isArray() || data->arrayItems().empty()) {
        return std::nullopt;
    }
    return textOf(data->arrayItems().back().find("username"));
}

} // namespace

std::shared_ptr<BQBindEmailView> BQBindEmailView::create()
{
    return std::make_shared<BQBindEmailView>();
}

BQBindEmailView::~BQBindEmailView()
{
    // The answer would have nowhere to go.
    if (_recoverHandle) {
        _recoverHandle->cancelHandle();
    }
    if (_replyTimer) {
        _replyTimer->invalidate();
    }
}

void BQBindEmailView::initSubViews()
{
    buildAccountBase(text("bindEmail"));
    _emailView = std::make_shared<BQEmailInputView>();
    _emailView->setViews();
    _emailView->inputField()->setPlaceholder(text("PleaseEnterBoundEmail"));
    _emailView->inputField()->setReturnKeyType(plat::ui::ReturnKeyType::Next);
    addLayoutTopViewDownViewHeight(*_titleBarView, *_emailView, scaled(50));

    _passwordView = std::make_shared<BQPasswordInputView>();
    _passwordView->setViews();
    _passwordView->inputField()->setPlaceholder(text("setPassword"));
    _passwordView->inputField()->setReturnKeyType(plat::ui::ReturnKeyType::Done);
    addLayoutTopViewDownViewHeight(*_emailView, *_passwordView, scaled(50));

    _bottomButton->setTitle(text("Confirm"), plat::ui::ControlState::Normal);
    _bottomButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    addConstraint(equal(*_bottomButton, Attribute::Left, this, Attribute::Left, scaled(10)));
    addConstraint(equal(*_bottomButton, Attribute::Right, this, Attribute::Right, -scaled(10)));
    addConstraint(equal(*_bottomButton, Attribute::Top, _passwordView.get(), Attribute::Bottom, scaled(20)));
    _bottomButton->addConstraint(equalTo(*_bottomButton, Attribute::Height, scaled(50)));
}

void BQBindEmailView::bottomButtonAction()
{
    if (_UID.empty()) {
        BQDebugLog::write("bindEmail", "binding the signed-in account is not offered here");
        return;
    }
    const std::string email = _emailView->inputField()->text();
    const std::string password = _passwordView->inputField()->text();
    if (!BQPublicFunction::validateEmail(email)) {
        return showAlert(text("enterRightEmail"));
    }
    if (password.size() < 6 || password.size() > 20) {
        return showAlert(text("passwordLengthWrong"));
    }
    endEditing(true);
    if (!_recoverHandle) {
        _recoverHandle = BQFindAccountHandle::create();
    }
    BQLoading::sharedManager().showLoading();
    std::weak_ptr<View> weakSelf = weak_from_this();
    _recoverHandle->visitorRecoverWithUIDEmail(
        _UID, _randomCode, std::nullopt, email, password, [weakSelf](const Value* reply, const plat::Error* error) {
            BQLoading::sharedManager().hideLoading();
            if (auto self = std::dynamic_pointer_cast<BQBindEmailView>(weakSelf.lock())) {
                self->recovered(reply, error);
            }
        });
}

void BQBindEmailView::tell(const Value* reply, const plat::Error* error)
{
    if (Callback callback = _emailCallback) {
        callback(reply, error);
    }
}

void BQBindEmailView::recovered(const Value* reply, const plat::Error* error)
{
    auto keep = std::static_pointer_cast<BQBindEmailView>(shared_from_this());
    if (error != nullptr) {
        tell(nullptr, error);
        auto prompt =
            BQContactView::initWithTitle("(error:" + std::to_string(error->code) + ")" + text("isNeedService"));
        prompt->setWithoutLogin(true);
        std::weak_ptr<View> weakSelf = weak_from_this();
        prompt->showWithRetry([weakSelf](int choice) {
            if (choice != BQContactView::kRetry) {
                return;
            }
            if (auto self = std::dynamic_pointer_cast<BQBindEmailView>(weakSelf.lock())) {
                self->bottomButtonAction();
            }
        });
        return;
    }
    if (textOf(reply->find("code")) != Text("1000")) {
        showAlert(cv::describe(textOf(reply->find("message"))));
        return;
    }
    if (plat::DeviceInfo::freeDiskSpace() < kPictureSpaceBytes) {
        // No room for the picture; the account is recovered all the same.
        tell(reply, nullptr);
        return;
    }
    const Value kept = *reply;
    const Text account = accountNameOf(kept).value_or(_emailView->inputField()->text());
    std::weak_ptr<View> weakSelf = weak_from_this();
    BQAccountInfoImage::saveMemberAccountNameWithTargetSelector(
        account, [weakSelf, kept](const plat::ui::Image&, const plat::Error* saveError) {
            if (auto self = std::dynamic_pointer_cast<BQBindEmailView>(weakSelf.lock())) {
                self->pictureSaved(kept, saveError);
            }
        });
}

void BQBindEmailView::pictureSaved(const Value& reply, const plat::Error* error)
{
    auto prompt = BQPromptLabel::initWithTitle(text(error ? "bindAccountSavingFail" : "bindAccountSaving"));
    prompt->showInView(superview());
    std::weak_ptr<BQPromptLabel> weakPrompt = prompt;
    plat::Timer::schedule(kPromptDuration, false, [weakPrompt](plat::Timer&) {
        if (auto shown = weakPrompt.lock()) {
            shown->confirmButtonAction();
        }
    });
    std::weak_ptr<View> weakSelf = weak_from_this();
    _replyTimer = plat::Timer::schedule(kCallbackDelay, false, [weakSelf, reply](plat::Timer&) {
        if (auto self = std::dynamic_pointer_cast<BQBindEmailView>(weakSelf.lock())) {
            self->_replyTimer.reset();
            self->tell(&reply, nullptr);
        }
    });
}

} // namespace cv
