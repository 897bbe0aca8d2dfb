// The forgotten-password window: a phone tab and an e-mail tab, each with
// its account, a verification code and the button that asks the publisher
// for one (202 / 212). A sent code starts that tab's 90 s resend countdown;
// the tab is read when the answer comes, so switching tabs meanwhile starts
// the other tab's countdown. "Next" has the code checked (211 / 213) and
// opens the new-password window (type 3) inside this one; when that sets
// the password, forgetCallback hears the reply and this window closes with
// everything in it. Switching tabs keeps every field and countdown.
//
// Make with initWithTitle, set forgetCallback (may stay unset), show it.
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "Login/BQFindAccountHandle.h"
#include "Login/BQFindAccountView.h"
#include "Login/BQPasswordFindView.h"
#include "Views/BQCodeCountdown.h"
#include "plat/ui/Constraint.h"
#include "plat/ui/TextField.h"

namespace cv {

class BQMemberForgetView : public BQPasswordFindView, public plat::ui::TextFieldDelegate {
public:
    static constexpr int kPhoneTabTag = 101;
    static constexpr int kEmailTabTag = 102;
    static constexpr double kSwitchDuration = 0.25;

    static std::shared_ptr<BQMemberForgetView> initWithTitle(const std::string& title);

    const Callback& forgetCallback() const { return _forgetCallback; }
    void setForgetCallback(Callback callback) { _forgetCallback = std::move(callback); }

    // Asks for a code for the active tab.
    void codeButtonAction();
    // "Next": checks the active tab's inputs and has the code checked.
    void bottomButtonAction() override;
    void handleVerifyCodeResult(const Value* reply, const plat::Error* error);
    void handleCheckVerifyCodeResult(const Value* reply, const plat::Error* error);
    void changeAccountType(const plat::ui::Button& tab);
    void selectedPhoneBind();
    void selectedEmailBind();
    // Stops both countdowns and closes.
    void close();
    void closeView() override { close(); }

    bool textFieldShouldReturn(plat::ui::TextField& field) override;
    void textFieldDidBeginEditing(plat::ui::TextField& field) override;

    bool selectedPhone() const { return _selectedPhone; }
    const std::shared_ptr<BQFindAccountView>& phoneAccountView() const { return _phoneAccountView; }
    const std::shared_ptr<BQFindAccountView>& emailAccountView() const { return _emailAccountView; }
    const std::shared_ptr<plat::ui::Constraint>& centerX() const { return _centerX; }
    double backGroundWidth() const { return _backGroundWidth; }
    const BQCodeCountdown& phoneTimer() const { return *_phoneTimer; }
    const BQCodeCountdown& emailTimer() const { return *_emailTimer; }
    const std::shared_ptr<BQFindAccountHandle>& accountHandle() const { return _accountHandle; }

    BQMemberForgetView() = default;

private:
    void build(const std::string& title);
    std::shared_ptr<BQFindAccountView> panel(int type);
    void hideAreaList();
    void showTab(bool phone);

    bool _selectedPhone = true;
    std::shared_ptr<BQFindAccountView> _phoneAccountView;
    std::shared_ptr<BQFindAccountView> _emailAccountView;
    std::shared_ptr<plat::ui::Constraint> _centerX;
    double _backGroundWidth = 0;
    std::unique_ptr<BQCodeCountdown> _phoneTimer;
    std::unique_ptr<BQCodeCountdown> _emailTimer;
    std::shared_ptr<BQFindAccountHandle> _accountHandle;
    Callback _forgetCallback;
};

} // namespace cv
