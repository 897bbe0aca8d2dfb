// The client of the account-recovery calls: a code for a forgotten password
// by phone (202) or e-mail (212), the checks of those codes (211, 213), the
// new password (207), the check of a guest's UID and recovery code (209),
// and the recovery of a guest account by binding a new phone number (204)
// or e-mail address (205) with a new password.
//
// Each completion hears exactly one of the reply and the error, on the main
// loop. A successful new password records activity 6; a successful guest
// recovery stores the reply's "data" as the recovery bind data (removing it
// when the reply has none) and records activity 7; other replies are passed
// on unchanged. The handle checks no input: its windows do.
//
// The latest request of each kind is kept in its slot; a second one of the
// same kind replaces it in the slot and both still complete. cancelHandle
// cancels every request in a slot (they then report nothing); the two code
// checks are kept in no slot and so still complete. Make with create.
// Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "Core/CVValue.h"
#include "Network/BQURLSession.h"

namespace cv {

class BQFindAccountHandle {
public:
    using Completion = BQURLSession::Completion;

    static constexpr unsigned kActivityPasswordReset = 6;
    static constexpr unsigned kActivityGuestRecovered = 7;

    static std::shared_ptr<BQFindAccountHandle> create();

    void getPhoneVerifyCoedeWithPhoneNumberAreacode(const Text& phone, const Text& areaCode,
                                                    Completion complete);   // 202
    void verifyCodeWithForgetEmail(const Text& email, Completion complete); // 212
    void checkPhoneVerifyCodeWithPhoneAndAreaCode(const Text& code, const Text& phone, const Text& areaCode,
                                                  Completion complete);                           // 211
    void checkEmailVerifyCodeWithEmail(const Text& code, const Text& email, Completion complete); // 213
    // The account is the phone number (without area code) or the e-mail
    // address that proved the ownership.
    void forgetAccountNamePasswordAndVerifyCode(const Text& account, const Text& password, const Text& code,
                                                Completion complete);                                  // 207
    void checkVisitorUIDAndRecoverCode(const Text& uid, const Text& recoverCode, Completion complete); // 209
    void visitorRecoverWithUIDPhone(const Text& uid, const Text& recoverCode, const Text& smsCode, const Text& phone,
                                    const Text& password, Completion complete); // 204
    // The code is taken and not sent: the e-mail recovery carries none.
    void visitorRecoverWithUIDEmail(const Text& uid, const Text& recoverCode, const Text& code, const Text& email,
                                    const Text& password, Completion complete); // 205
    void cancelHandle();

    const std::shared_ptr<BQURLSession>& phoneVerifySession() const { return _phoneVerifySession; }
    const std::shared_ptr<BQURLSession>& emailVerifySession() const { return _emailVerifySession; }
    const std::shared_ptr<BQURLSession>& findAccountSession() const { return _findAccountSession; }
    const std::shared_ptr<BQURLSession>& checkRecoverSession() const { return _checkRecoverSession; }
    const std::shared_ptr<BQURLSession>& recoverEmailSession() const { return _recoverEmailSession; }
    const std::shared_ptr<BQURLSession>& recoverPhoneSession() const { return _recoverPhoneSession; }

    BQFindAccountHandle() = default;

private:
    std::shared_ptr<BQURLSession> _phoneVerifySession;
    std::shared_ptr<BQURLSession> _emailVerifySession;
    std::shared_ptr<BQURLSession> _findAccountSession;
    std::shared_ptr<BQURLSession> _checkRecoverSession;
    std::shared_ptr<BQURLSession> _recoverEmailSession;
    std::shared_ptr<BQURLSession> _recoverPhoneSession;
};

} // namespace cv
