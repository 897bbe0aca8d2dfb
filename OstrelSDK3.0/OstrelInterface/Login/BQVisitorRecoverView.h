// The guest-recovery window: the member sign-in form with the guest's UID
// and recovery code in place of account and password. "Next" checks that
// both are there and are decimal digits, then has the publisher check the
// pair (209); when it is accepted the recovery type choice opens inside this
// window. Whatever that choice finally reports goes to memberLoginCallback
// and closes this window with everything opened in it. It does not move with
// the keyboard and shows none of the sign-in form's other buttons, links or
// tip line.
//
// Make with initWithTitle, set memberLoginCallback, show it. Going away
// cancels its check. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "Login/BQFindAccountHandle.h"
#include "Login/BQMemberLoginView.h"

namespace cv {

class BQVisitorRecoverView : public BQMemberLoginView {
public:
    static std::shared_ptr<BQVisitorRecoverView> initWithTitle(const std::string& title);
    ~BQVisitorRecoverView() override;

    // "Next", and the return key of the code field.
    void bottomButtonAction() override;
    void nextToNewPassword();

    const std::shared_ptr<BQFindAccountHandle>& recoverHandle() const { return _recoverHandle; }

    // Whether the text is only the digits 0 to 9 (the publisher's UIDs and
    // codes are plain ASCII numbers).
    static bool isDigits(const std::string& text);

    BQVisitorRecoverView() = default;

private:
    void checked(const Value* reply, const plat::Error* error);

    std::shared_ptr<BQFindAccountHandle> _recoverHandle;
};

} // namespace cv
