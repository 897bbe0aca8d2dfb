// The new-password window: the new password twice, then "Confirm" sends
// what the flow that opened it needs (its password type):
//   1  guest recovery by phone: 204 with the UID, recovery code, SMS code
//      and phone number; on success the account picture is saved and 1.6 s
//      after its prompt the reply goes back (at once when the device has
//      under 2 MiB free and no picture is tried);
//   2  phone binding from the member centre's bind list: 203; on success
//      the member centre refreshes and the bind-phone window closes;
//   3  forgotten password: 207 with the phone number (else the e-mail
//      address) and the code; on success "passwordFindSuccess", then back;
//   4  phone binding of the signed-in guest: 203; on success the current
//      login record goes back.
// "Back" is findPasswordCallback with the stored reply. The tab row is
// shown for type 3 only: either tab returns to the forgotten-password
// window on that tab.
//
// Make with initWithTitle, set the texts, the type, accountTypeHiden and
// the callback, show it, then initSubViews. Going away cancels its calls.
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "Login/BQFindAccountHandle.h"
#include "Login/BQPasswordFindView.h"
#include "MemberCenter/BQMemberCenterHandle.h"
#include "Views/BQPasswordInputView.h"
#include "plat/MainLoop.h"
#include "plat/ui/TextField.h"

namespace cv {

class BQNewPasswordView : public BQPasswordFindView, public plat::ui::TextFieldDelegate {
public:
    static constexpr int kTypeGuestRecovery = 1;
    static constexpr int kTypeMemberCenterBind = 2;
    static constexpr int kTypeForgetPassword = 3;
    static constexpr int kTypeGuestBind = 4;

    // The picture's prompt stays this long; the reply goes back a little
    // later. The picture needs this much free space.
    static constexpr double kPromptDuration = 1.5;
    static constexpr double kBackDelay = 1.6;
    static constexpr double kPictureSpaceBytes = 2.0 * 1024 * 1024;

    static std::shared_ptr<BQNewPasswordView> initWithTitle(const std::string& title);
    ~BQNewPasswordView() override;

    void initSubViews();

    int passwordType() const { return _passwordType; }
    void setPasswordType(int type) { _passwordType = type; }
    bool accountTypeHiden() const { return _accountTypeHiden; }
    void setAccountTypeHiden(bool hidden) { _accountTypeHiden = hidden; }
    const std::string& phoneNumber() const { return _phoneNumber; }
    void setPhoneNumber(std::string phone) { _phoneNumber = std::move(phone); }
    const std::string& email() const { return _email; }
    void setEmail(std::string email) { _email = std::move(email); }
    const std::string& verifyCode() const { return _verifyCode; }
    void setVerifyCode(std::string code) { _verifyCode = std::move(code); }
    const std::string& UID() const { return _UID; }
    void setUID(std::string uid) { _UID = std::move(uid); }
    const std::string& randomCode() const { return _randomCode; }
    void setRandomCode(std::string code) { _randomCode = std::move(code); }
    const Callback& findPasswordCallback() const { return _findPasswordCallback; }
    void setFindPasswordCallback(Callback callback) { _findPasswordCallback = std::move(callback); }

    // "Confirm": checks the two fields and sends the type's request.
    void bottomButtonAction() override;
    void visitorRecoverFindWithPassword(const std::string& password);
    void memberAccountFindWithPassword(const std::string& password);
    void userBindPhoneWithPasswordAndVerifyCode(const std::string& phone, const std::string& password,
                                                const std::string& code);
    void handleVisitorRecoverandBindResult(const Value* reply, const plat::Error* error);
    void handleFindAccountPasswordResult(const Value* reply, const plat::Error* error);
    void backToMemberLoginView();
    void backToMemberCenter();
    void closeToEmail();
    void closeToPhone();

    bool textFieldShouldReturn(plat::ui::TextField& field) override;
    void textFieldDidBeginEditing(plat::ui::TextField& field) override;

    const std::shared_ptr<BQPasswordInputView>& updatePasswordView() const { return _updatePasswordView; }
    const std::shared_ptr<BQPasswordInputView>& againPasswordView() const { return _againPasswordView; }
    const std::shared_ptr<BQFindAccountHandle>& accountHandle() const { return _accountHandle; }
    const std::shared_ptr<BQMemberCenterHandle>& bindHandle() const { return _bindHandle; }
    const std::string& accountName() const { return _accountName; }
    const Value& accountResult() const { return _accountResult; }

    BQNewPasswordView() = default;

private:
    void imageSaved(const plat::Error* error);
    void closeToTab(bool phone);

    int _passwordType = 0;
    bool _accountTypeHiden = false;
    std::string _phoneNumber;
    std::string _email;
    std::string _verifyCode;
    std::string _UID;
    std::string _randomCode;
    Callback _findPasswordCallback;
    std::shared_ptr<BQPasswordInputView> _updatePasswordView;
    std::shared_ptr<BQPasswordInputView> _againPasswordView;
    std::shared_ptr<BQFindAccountHandle> _accountHandle;
    std::shared_ptr<BQMemberCenterHandle> _bindHandle;
    std::string _accountName;
    Value _accountResult;
    std::shared_ptr<plat::Timer> _backTimer;
};

} // namespace cv
