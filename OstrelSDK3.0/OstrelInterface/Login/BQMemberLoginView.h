// The form in which a player signs in with an own account: an e-mail
// address or a phone number, and a password. It checks the account text,
// signs in through a fresh BQLoginHandle per press, shows refusals and
// connection failures, and on success closes every window the facade
// opened and hands the login record to its opener. It links to password
// reset and guest account recovery (their windows come from makers that
// their part of the SDK installs) and to the service terms.
//
// In debug builds the account texts "TrellisOpenPanel" and "pilaroh" switch
// the SDK's debug messages on and "quintlex" switches them off; release
// builds take them as ordinary account texts.
//
// Openers give it their result block, then place it with
// addToSuperViewWithContentSize. Going away cancels its last handle, so a
// late reply is neither shown nor delivered. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Core/CVValue.h"
#include "Login/BQAccountViews.h"
#include "Login/BQLoginHandle.h"
#include "plat/ui/Label.h"
#include "plat/ui/TextField.h"

namespace cv {

class BQMemberLoginView : public BQAccountBaseView, public plat::ui::TextFieldDelegate {
public:
    using ResultBlock = BQLoginHandle::ResultBlock;

    // The windows the two links open, made by their part of the SDK. The
    // recovery window's block hears the recovered account's record.
    struct WindowMakers {
        std::function<std::shared_ptr<plat::ui::View>(const std::string& title)> forgetPassword;
        std::function<std::shared_ptr<plat::ui::View>(const std::string& title, ResultBlock)> visitorRecover;
    };
    static void setWindowMakers(WindowMakers makers);

    // Whether this build answers the debug codes.
    static bool debugCodesEnabled();

    // With the tip banner and the account filled in (when given).
    static std::shared_ptr<BQMemberLoginView> initWithTitleAndAccount(const std::string& title, const Text& account);
    // Without the tip banner when the title is the guest-recovery one.
    static std::shared_ptr<BQMemberLoginView> initWithTitle(const std::string& title);
    ~BQMemberLoginView() override;

    const ResultBlock& memberLoginCallback() const { return _memberLoginCallback; }
    void setMemberLoginCallback(ResultBlock block) { _memberLoginCallback = std::move(block); }

    void bottomButtonAction() override;
    void memberLoginAccountAndPassword(const std::string& account, const std::string& password);
    void handLoginResultAndError(const Value* result, const plat::Error* error);
    bool textFieldShouldReturn(plat::ui::TextField& field) override;
    void forgetPasswordAction();
    void visitorFindAction();
    void selectedState();
    void jumpToProvision();

    const std::shared_ptr<BQDoubleInputView>& inputView() const { return _inputView; }
    const std::shared_ptr<plat::ui::Button>& forgetButton() const { return _forgetButton; }
    const std::shared_ptr<plat::ui::Button>& visitorFindButton() const { return _visitorFindButton; }
    const std::shared_ptr<plat::ui::Button>& selectedButton() const { return _selectedButton; }
    const std::shared_ptr<plat::ui::Button>& provisionButton() const { return _provisionButton; }
    // Null in the guest-recovery form.
    const std::shared_ptr<plat::ui::Label>& tiplabel() const { return _tiplabel; }
    const std::shared_ptr<BQLoginHandle>& loginHandle() const { return _loginHandle; }

    BQMemberLoginView() = default;

protected:
    // The form; without the sign-in extras it has no agreement line and no
    // links, and its bottom button sits under the fields.
    void build(const std::string& title, const Text& account, bool withTip, bool withSignInExtras);

private:
    // Answers a debug code; false when the text is none.
    bool debugCode(const std::string& account);
    void showAlert(const std::string& text);
    std::shared_ptr<plat::ui::Button> link(const std::string& key, void (BQMemberLoginView::*action)());

    std::shared_ptr<plat::ui::Button> _selectedButton;
    std::shared_ptr<plat::ui::Button> _provisionButton;
    std::shared_ptr<BQLoginHandle> _loginHandle;
    std::shared_ptr<plat::ui::Label> _tiplabel;
    std::shared_ptr<BQDoubleInputView> _inputView;
    std::shared_ptr<plat::ui::Button> _forgetButton;
    std::shared_ptr<plat::ui::Button> _visitorFindButton;
    ResultBlock _memberLoginCallback;
};

} // namespace cv
