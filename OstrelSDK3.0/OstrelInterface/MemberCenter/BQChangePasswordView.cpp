/*
 * Builds a form of three password fields and a confirm button, tests the input on the device and
 * sends the change through a handle made for that one attempt. The confirm button, Return in the
 * last field and the retry prompt all lead to confirmButtonAction, which reads the fields again,
 * so a retry sends what they hold at that moment. The answer arrives in changed, which closes the
 * window after a confirmed success and otherwise leaves the form in place. The window must be
 * owned by a shared_ptr before initSubViews, because the field delegates are taken from
 * shared_from_this.
 */
#include "MemberCenter/BQChangePasswordView.h"

#include <string>

#include "Categories/BQImageSize.h"
#include "Categories/BQKeyboardNotificationHandler.h"
#include "Categories/BQLayoutRules.h"
#include "Categories/BQViewLayoutConstraint.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "Views/BQAlertView.h"
#include "Views/BQContactView.h"
#include "Views/BQTapAction.h"
#include "plat/ScreenSettings.h"

namespace cv {

using namespace layout;
using plat::ui::ControlState::Normal;

namespace {

// Serves the refusals, where nothing follows the alert. The success alert is built by hand in
// changed because its block has to be set before it is shown.
std::shared_ptr<BQAlertView> showAlertOver(const Text& message, plat::ui::View* over)
{
    auto alert = BQAlertView::initWithTitle(message);
    alert->showInView(over);
    return alert;
}

} // namespace

std::shared_ptr<BQChangePasswordView> BQChangePasswordView::create()
{
    return std::make_shared<BQChangePasswordView>();
}

// The keyboard handler is added when a field is about to be edited and the handle on the first
// confirmed attempt, so either may be absent here. Both are released so that neither outlasts the
// window.
BQChangePasswordView::~BQChangePasswordView()
{
    BQKeyboardNotificationHandler::removeKeyboardNotifitation(*this);
    if (_handle) {
        _handle->handleClose();
    }
}

// Pins the new field below the view above it, or to the window's top when above is null. It uses
// _margin and _fieldHeight, so both must be set before the first call.
std::shared_ptr<BQPasswordInputView> BQChangePasswordView::addField(const char* placeholderKey,
                                                                    plat::ui::ReturnKeyType returnKey,
                                                                    plat::ui::View* above, double gap)
{
    auto field = std::make_shared<BQPasswordInputView>();
    field->setViews();
    field->inputField()->setPlaceholder(localized(placeholderKey));
    field->inputField()->setReturnKeyType(returnKey);
    // Weak, because this window owns the field and a strong delegate would close a cycle.
    field->inputField()->setDelegate(
        std::weak_ptr<plat::ui::TextFieldDelegate>(std::static_pointer_cast<BQChangePasswordView>(shared_from_this())));
    layout::addConstrained(*this, field);
    addConstraint(equal(*field, Attribute::Left, this, Attribute::Left, _margin));
    addConstraint(equal(*field, Attribute::Right, this, Attribute::Right, -_margin));
    if (above == nullptr) {
        addConstraint(equal(*field, Attribute::Top, this, Attribute::Top, gap));
    } else {
        addConstraint(equal(*field, Attribute::Top, above, Attribute::Bottom, gap));
    }
    field->addConstraint(equalTo(*field, Attribute::Height, _fieldHeight));
    return field;
}

void BQChangePasswordView::initSubViews()
{
    // Set before any addField call; left at 0, the fields would get no side margin and no height.
    _margin = scaled(10);
    _fieldHeight = scaled(50);
    BQViewLayoutConstraint::addWhiteBackground(*this);
    _titleBarView = BQViewLayoutConstraint::addTitleBarWithTitle(*this, localized("changePassword"));
    _backButton = BQViewLayoutConstraint::addWhiteBackButtonWithTargetAction(
        *this, this, whileAlive(*this, &BQChangePasswordView::close));

    using plat::ui::ReturnKeyType;
    // Each field hangs from the one before, so the order of these calls is the order on screen. In
    // unscaled units the fields run from 60 to 110, 118 to 168 and 176 to 226, and the button
    // starts at 234; the first gap of 60 leaves room for the title bar.
    _oldPasswordView = addField("inputoldPassword", ReturnKeyType::Next, nullptr, scaled(60));
    _newPasswordView = addField("enterNewPassword", ReturnKeyType::Next, _oldPasswordView.get(), scaled(8));
    _confirmPasswordView = addField("enterNewPassword", ReturnKeyType::Send, _newPasswordView.get(), scaled(8));

    auto image = BQImageCenter::imagesNamedFromCustomBundle("btn-orange-b.png");
    // Measured before the image is moved into the button, after which this pointer is empty.
    const double height = BQImageSize::getImageHeight(image);
    _confirmButton = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
    _confirmButton->setBackgroundImage(std::move(image), Normal);
    _confirmButton->setTitle(localized("Confirm"), Normal);
    _confirmButton->setTitleColor(plat::ui::Color::white(), Normal);
    _confirmButton->titleLabel().setFont(BQLanguage::fontOfSize(16));
    layout::addConstrained(*this, _confirmButton);
    addConstraint(equal(*_confirmButton, Attribute::Left, this, Attribute::Left, _margin));
    addConstraint(equal(*_confirmButton, Attribute::Right, this, Attribute::Right, -_margin));
    addConstraint(equal(*_confirmButton, Attribute::Top, _confirmPasswordView.get(), Attribute::Bottom, scaled(8)));
    _confirmButton->addConstraint(equalTo(*_confirmButton, Attribute::Height, height));
    _confirmButton->addTarget(this, whileAlive(*this, &BQChangePasswordView::confirmButtonAction),
                              plat::ui::ControlEvent::TouchUpInside);
}

// The lower the field, the larger the multiple: 0.2, 0.4 and 0.6 on a phone, and 0.05, 0.06 and
// 0.08 on a pad. It is set here, before editing starts, so that it is in place when the keyboard
// comes up. Editing is allowed in every case; an unknown field just leaves the multiple as it was.
bool BQChangePasswordView::textFieldShouldBeginEditing(plat::ui::TextField& field)
{
    const bool pad = plat::ScreenSettings::getIdiom() == plat::DeviceIdiom::Pad;
    double multiple = 0;
    if (_oldPasswordView && &field == _oldPasswordView->inputField().get()) {
        multiple = pad ? 0.05 : 0.2;
    } else if (_newPasswordView && &field == _newPasswordView->inputField().get()) {
        multiple = pad ? 0.06 : 0.4;
    } else if (_confirmPasswordView && &field == _confirmPasswordView->inputField().get()) {
        multiple = pad ? 0.08 : 0.6;
    } else {
        return true;
    }
    BQKeyboardNotificationHandler::addKeyboardNotificationHeightMultiple(*this, multiple);
    return true;
}

// Return walks from the old password to the new one and on to the repeat, where it sends the form
// just as the button does.
bool BQChangePasswordView::textFieldShouldReturn(plat::ui::TextField& field)
{
    if (_oldPasswordView && &field == _oldPasswordView->inputField().get()) {
        _newPasswordView->inputField()->becomeFirstResponder();
    } else if (_newPasswordView && &field == _newPasswordView->inputField().get()) {
        _confirmPasswordView->inputField()->becomeFirstResponder();
    } else if (_confirmPasswordView && &field == _confirmPasswordView->inputField().get()) {
        endEditing(true);
        confirmButtonAction();
    }
    return true;
}

void BQChangePasswordView::confirmButtonAction()
{
    endEditing(true);
    // The repeat field is the last of the three to be built, so when it exists the other two do as
    // well.
    if (!_confirmPasswordView) {
        return; // not built yet
    }
    const std::string oldPassword = _oldPasswordView->inputField()->text();
    const std::string newPassword = _newPasswordView->inputField()->text();
    const std::string confirmation = _confirmPasswordView->inputField()->text();
    // Empty fields are tested before the comparison, so "new1" with an empty repeat gives
    // "passwordIsNull", while "new1" with "new2" gives "newpasswordNotSame".
    if (oldPassword.empty() || newPassword.empty() || confirmation.empty()) {
        showAlertOver(localized("passwordIsNull"), this);
        return;
    }
    if (confirmation != newPassword) {
        showAlertOver(localized("newpasswordNotSame"), this);
        return;
    }
    // A retry replaces a change still under way rather than racing it.
    if (_handle) {
        _handle->handleClose();
    }
    // Each attempt gets a fresh handle, as the one before may just have been closed.
    _handle = BQMemberCenterHandle::create();
    _handle->changeOldPasswordWithNewPasswordComplete(oldPassword, newPassword,
                                                      whileAlive(*this, &BQChangePasswordView::changed));
}

// A reply takes precedence over an error, and with neither nothing is shown. Any code other than
// "1000", or none at all, counts as a refusal and leaves the form open with its input.
void BQChangePasswordView::changed(const Value* reply, const plat::Error* error)
{
    if (reply != nullptr) {
        if (textOf(reply->find("code")) == Text("1000")) {
            auto alert = BQAlertView::initWithTitle(localized("passwordChangeSuccess"));
            std::weak_ptr<plat::ui::View> weakSelf = weak_from_this();
            // The alert sits inside this window and holds the block, so a strong hold on the
            // window would keep both alive.
            alert->setAlertblock([weakSelf](int) {
                if (auto self = std::static_pointer_cast<BQChangePasswordView>(weakSelf.lock())) {
                    self->close();
                }
            });
            alert->showInView(this);
        } else {
            showAlertOver(cv::describe(textOf(reply->find("message"))), this);
        }
        return;
    }
    if (error != nullptr) {
        BQContactView::showForError(*error, false, whileAlive(*this, &BQChangePasswordView::confirmButtonAction));
    }
}

// Stops a change under way before the window goes. The handle is not cleared, so the destructor
// calls handleClose on it a second time.
void BQChangePasswordView::close()
{
    // Taking the window off its parent may release its last owner; this hold keeps the object
    // alive until the function returns.
    auto keep = shared_from_this();
    endEditing(true);
    if (_handle) {
        _handle->handleClose();
    }
    BQViewLayoutConstraint::close(*this);
}

} // namespace cv
