// The bind-e-mail window, titled by "bindEmail", in one of two modes fixed
// when it is built:
//
// Usual bind (no UID; from the member centre's binding list): an account
// that already has a password (isBinded) gives only its e-mail address,
// which is sent at once (201 without a password); any other sets a password
// too (typed twice, checked before and after the player confirms the
// "emailNotice" question). On success "bindSuccess"; once it is confirmed,
// the member centre refreshes and this window closes, or, anywhere else,
// emailCallback hears the reply and every SDK window closes.
//
// Recovery (a guest's UID and recovery code; from sign-in): the e-mail
// address and a new password, sent as typed through the recovery handle
// (205), which moves the guest account onto the address. On success the
// account picture is saved to the photo album when the device has at least
// 2 MiB free, a prompt tells whether that worked, and 1.7 s later the block
// hears the whole reply; with less room no picture is tried and the block
// hears the reply at once, so that sign-in never stays over an account
// that has moved.
//
// A refusal shows its message; a lost connection is told to the block and
// then offered for a retry with the current input. Closing the window
// drops a request under way. Make with create, set the properties, then
// initSubViews, then place it. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Core/CVValue.h"
#include "Login/BQAccountViews.h"
#include "Login/BQFindAccountHandle.h"
#include "MemberCenter/BQMemberCenterHandle.h"
#include "Views/BQEmailInputView.h"
#include "Views/BQPasswordInputView.h"
#include "plat/Error.h"
#include "plat/MainLoop.h"
#include "plat/ui/TextField.h"

namespace cv {

class BQBindEmailView : public BQAccountBaseView, public plat::ui::TextFieldDelegate {
public:
    using Callback = std::function<void(const Value* reply, const plat::Error* error)>;

    // How long the reply waits behind the picture's prompt, and how long
    // the prompt stays.
    static constexpr double kCallbackDelay = 1.7;
    static constexpr double kPromptDuration = 1.5;
    static constexpr double kPictureSpaceBytes = 2.0 * 1024 * 1024;

    static std::shared_ptr<BQBindEmailView> create();
    ~BQBindEmailView() override;

    bool isBinded() const { return _isBinded; }
    void setIsBinded(bool binded) { _isBinded = binded; }
    const std::string& UID() const { return _UID; }
    void setUID(std::string uid) { _UID = std::move(uid); }
    const std::string& randomCode() const { return _randomCode; }
    void setRandomCode(std::string code) { _randomCode = std::move(code); }
    const Callback& emailCallback() const { return _emailCallback; }
    void setEmailCallback(Callback callback) { _emailCallback = std::move(callback); }

    void initSubViews();
    // The confirm button: checks the fields in order and sends.
    void confirmButtonAction();
    void bottomButtonAction() override { confirmButtonAction(); }
    void userBindEmailWithNewPasswordAndConfirmPassword(const std::string& email, const Text& password,
                                                        const Text& confirmation);
    void handleBindResultAndError(const Value* reply, const plat::Error* error);
    void visitorRecoverWithEmailAndPassword(const std::string& email, const std::string& password);
    void closeView() override;

    bool textFieldShouldReturn(plat::ui::TextField& field) override;

    bool isUsualBind() const { return _isUsualBind; }
    // Null before initSubViews; the password fields are null where the mode
    // has none.
    const std::shared_ptr<BQEmailInputView>& emailView() const { return _emailView; }
    const std::shared_ptr<BQPasswordInputView>& passwordView() const { return _passwordView; }
    const std::shared_ptr<BQPasswordInputView>& confirmPasswordView() const { return _confirmPasswordView; }
    // The mode's handle: the member-centre one for a usual bind, the
    // recovery one for a recovery.
    const std::shared_ptr<BQMemberCenterHandle>& bindHandle() const { return _bindHandle; }
    const std::shared_ptr<BQFindAccountHandle>& recoverHandle() const { return _recoverHandle; }
    const Value& bindInfo() const { return _bindInfo; }
    const Value& recoverInfo() const { return _recoverInfo; }

    BQBindEmailView() = default;

private:
    std::shared_ptr<BQPasswordInputView> addPasswordField(plat::ui::View& above);
    std::vector<plat::ui::TextField*> fields() const;
    void recovered(const Value* reply, const plat::Error* error);
    void pictureSaved(const plat::Error* error);
    void nextToBindLoginView();
    void offerRetry(const plat::Error& error, bool withoutLogin);
    // Whether the reply succeeded; a failure is told and answered here (an
    // alert with the server's message, or the retry prompt for no reply).
    bool accepted(const Value* reply, const plat::Error* error, bool withoutLogin);
    void tell(const Value* reply, const plat::Error* error);

    bool _isBinded = false;
    bool _isUsualBind = true;
    std::string _UID;
    std::string _randomCode;
    Callback _emailCallback;
    std::shared_ptr<BQEmailInputView> _emailView;
    std::shared_ptr<BQPasswordInputView> _passwordView;
    std::shared_ptr<BQPasswordInputView> _confirmPasswordView;
    std::shared_ptr<BQMemberCenterHandle> _bindHandle;
    std::shared_ptr<BQFindAccountHandle> _recoverHandle;
    Value _bindInfo;
    Value _recoverInfo;
    std::shared_ptr<plat::Timer> _replyTimer;
};

} // namespace cv
