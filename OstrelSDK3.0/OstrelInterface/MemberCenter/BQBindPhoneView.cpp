#include "MemberCenter/BQBindPhoneView.h"

#include "Categories/BQLayoutRules.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Login/BQNewPasswordView.h"
#include "MemberCenter/BQMemberCenterView.h"
#include "Views/BQContactView.h"
#include "Views/BQLoading.h"

namespace cv {

using layout::equal;
using layout::equalTo;
using plat::ui::Attribute;
using plat::ui::View;
using plat::ui::ControlState::Normal;

namespace {

std::string text(const char* key)
{
    return BQLanguage::languageStringWithKey(key);
}

} // namespace

std::shared_ptr<BQBindPhoneView> BQBindPhoneView::create()
{
    return std::make_shared<BQBindPhoneView>();
}

BQBindPhoneView::~BQBindPhoneView()
{
    if (_memberHandle) {
        _memberHandle->handleClose();
    }
}

void BQBindPhoneView::initSubViews()
{
    buildAccountBase(text("bindPhone"));
    _memberHandle = BQMemberCenterHandle::create();
    _bottomButton->setTitle(text("Next"), Normal);

    _phoneView = BQFindAccountView::initWithAccountType(BQFindAccountView::kTypePhone);
    layout::addConstrained(*this, _phoneView);
    addConstraint(equal(*_phoneView, Attribute::Left, this, Attribute::Left, scaled(10)));
    addConstraint(equal(*_phoneView, Attribute::Right, this, Attribute::Right, -scaled(10)));
    addConstraint(equal(*_phoneView, Attribute::Top, _titleBarView.get(), Attribute::Bottom, scaled(10)));
    addConstraint(equal(*_phoneView, Attribute::Bottom, this, Attribute::Bottom));
    const std::weak_ptr<plat::ui::TextFieldDelegate> delegate =
        std::static_pointer_cast<BQBindPhoneView>(shared_from_this());
    _phoneView->phoneAccount()->phoneField()->setDelegate(delegate);
    _phoneView->codeField()->inputField()->setDelegate(delegate);
    std::weak_ptr<View> weakSelf = weak_from_this();
    _phoneView->codeButton()->addTarget(
        this,
        [weakSelf]() {
            if (auto self = std::dynamic_pointer_cast<BQBindPhoneView>(weakSelf.lock())) {
                self->codeButtonAction();
            }
        },
        plat::ui::ControlEvent::TouchUpInside);
    _countdown = std::make_unique<BQCodeCountdown>(_phoneView->codeButton());

    _bottomButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    addConstraint(equal(*_bottomButton, Attribute::Left, this, Attribute::Left, scaled(10)));
    addConstraint(equal(*_bottomButton, Attribute::Right, this, Attribute::Right, -scaled(10)));
    layout::hold(equal(*_bottomButton, Attribute::Top, _phoneView->codeField().get(), Attribute::Bottom, scaled(20)));
    _bottomButton->addConstraint(equalTo(*_bottomButton, Attribute::Height, scaled(60)));
    bringSubviewToFront(_bottomButton.get());
    _phoneView->keepAreaListOver(_bottomButton);
}

void BQBindPhoneView::closeView()
{
    if (_countdown) {
        _countdown->stop();
    }
    BQAccountBaseView::closeView();
}

void BQBindPhoneView::codeButtonAction()
{
    endEditing(true);
    const auto& phone = *_phoneView->phoneAccount();
    const std::string number = phone.phoneField()->text();
    if (!BQPublicFunction::isPhoneNumber(number)) {
        BQPasswordFindView::showAlert(text("enterRightPhoneNumber"));
        return;
    }
    _phoneView->phoneAccount()->hideAreaList();
    BQLoading::sharedManager().showLoading();
    std::weak_ptr<View> weakSelf = weak_from_this();
    _memberHandle->getPhoneVerifyCodeWithPhoneAndAreaCodeComplete(
        number, phone.areaCode().value_or(""), [weakSelf](const Value* reply, const plat::Error* error) {
            BQLoading::sharedManager().hideLoading();
            if (auto self = std::dynamic_pointer_cast<BQBindPhoneView>(weakSelf.lock())) {
                self->codeAnswered(reply, error);
            }
        });
}

void BQBindPhoneView::codeAnswered(const Value* reply, const plat::Error* error)
{
    if (reply == nullptr) {
        if (error != nullptr) {
            std::weak_ptr<View> weakSelf = weak_from_this();
            BQContactView::showForError(*error, !_UID.empty(), [weakSelf]() {
                if (auto self = std::dynamic_pointer_cast<BQBindPhoneView>(weakSelf.lock())) {
                    self->codeButtonAction();
                }
            });
        }
        return;
    }
    if (!BQPasswordFindView::isSuccess(*reply)) {
        BQPasswordFindView::showAlert(cv::describe(textOf(reply->find("message"))));
        return;
    }
    BQPasswordFindView::showAlert(text("checkPhoneVerifyCode"));
    _countdown->start();
}

void BQBindPhoneView::bottomButtonAction()
{
    endEditing(true);
    _phoneView->phoneAccount()->hideAreaList();
    const auto& phone = *_phoneView->phoneAccount();
    const std::string number = phone.phoneField()->text();
    const std::string area = phone.areaCode().value_or("");
    const std::string code = _phoneView->codeField()->inputField()->text();
    if (area.empty() || number.empty()) {
        BQPasswordFindView::showAlert(text("enterRightPhoneNumber"));
        return;
    }
    if (code.empty()) {
        BQPasswordFindView::showAlert(text("enterVerifyCode"));
        return;
    }
    BQLoading::sharedManager().showLoading();
    std::weak_ptr<View> weakSelf = weak_from_this();
    _memberHandle->checkPhoneVerifyCodeWithPhoneAndAreaCodeComplete(
        code, number, area, [weakSelf](const Value* reply, const plat::Error* error) {
            BQLoading::sharedManager().hideLoading();
            if (auto self = std::dynamic_pointer_cast<BQBindPhoneView>(weakSelf.lock())) {
                self->codeChecked(reply, error);
            }
        });
}

void BQBindPhoneView::codeChecked(const Value* reply, const plat::Error* error)
{
    if (reply == nullptr) {
        if (error != nullptr) {
            std::weak_ptr<View> weakSelf = weak_from_this();
            BQContactView::showForError(*error, !_UID.empty(), [weakSelf]() {
                if (auto self = std::dynamic_pointer_cast<BQBindPhoneView>(weakSelf.lock())) {
                    self->bottomButtonAction();
                }
            });
        }
        return;
    }
    if (!BQPasswordFindView::isSuccess(*reply)) {
        BQPasswordFindView::showAlert(cv::describe(textOf(reply->find("message"))));
        return;
    }
    nextToNewPassword();
}

void BQBindPhoneView::nextToNewPassword()
{
    auto window = BQNewPasswordView::initWithTitle(text("setPassword"));
    window->setVerifyCode(_phoneView->codeField()->inputField()->text());
    window->setUID(_UID);
    window->setRandomCode(_randomCode);
    window->setPhoneNumber(_phoneView->phoneAccount()->phoneField()->text());
    window->setPasswordType(_passwordActionType);
    window->setAccountTypeHiden(true);
    std::weak_ptr<View> weakSelf = weak_from_this();
    window->setFindPasswordCallback([weakSelf](const Value* reply, const plat::Error* error) {
        auto self = std::dynamic_pointer_cast<BQBindPhoneView>(weakSelf.lock());
        if (!self) {
            return;
        }
        if (Callback callback = self->_phoneCallback) {
            callback(reply, error);
        }
        if (auto* center = dynamic_cast<BQMemberCenterView*>(self->superview())) {
            center->updateBindView();
            center->updateUserInfoView();
            self->closeView();
        }
    });
    window->initSubViews();
    BQViewLayoutConstraint::addToSuperViewWithContentSize(*window, this);
}

bool BQBindPhoneView::textFieldShouldReturn(plat::ui::TextField& field)
{
    if (&field == _phoneView->phoneAccount()->phoneField().get()) {
        _phoneView->codeField()->inputField()->becomeFirstResponder();
    } else if (&field == _phoneView->codeField()->inputField().get()) {
        bottomButtonAction();
    }
    return true;
}

} // namespace cv
