// The member centre's server calls: the message and gift-package lists, the
// e-mail, phone and Facebook bindings, the password change and the SMS codes.
// Each call builds its signed request, starts it, keeps the running session
// (a new call of a kind replaces the kept one without cancelling it), keeps
// what the screens read again (the last message and package lists) and hands
// a result to the caller's block. It holds no view; every screen that needs
// it makes its own with create and calls handleClose before dropping it.
// A cancelled call calls nothing. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "Core/CVValue.h"
#include "Network/BQURLSession.h"
#include "plat/Error.h"

namespace cv {

class BQMemberCenterHandle : public std::enable_shared_from_this<BQMemberCenterHandle> {
public:
    // Exactly one of the two is given.
    using Complete = std::function<void(const Value* reply, const plat::Error* error)>;
    using Failure = std::function<void(const plat::Error& error)>;
    using PackagesBlock = std::function<void(const Value& packages)>;
    using UnreadBlock = std::function<void(int64_t unread)>;

    // The domain of the errors the social network's sign-in itself gives.
    static const char* const kFacebookSignInErrorDomain;

    static std::shared_ptr<BQMemberCenterHandle> create();
    ~BQMemberCenterHandle();

    // 601: a "1000" reply keeps its "data" as packageArray and hands it to
    // the success block; another code calls nothing; an error goes to the
    // failure block.
    void getGamePackageCompleteFailure(PackagesBlock success, Failure failure);
    // 408: the same with newsArray; the success block hears unReadNewsNum.
    void getGameMessageFailure(UnreadBlock success, Failure failure);
    // The messages of newsArray whose "id" (an integer or a text holding
    // one) is not among the stored read ids.
    int64_t unReadNewsNum() const;
    // Cancels the message, package, phone, e-mail and password calls; the
    // SMS-code calls and a Facebook binding go on.
    void handleClose();

    // 201; a "1000" reply stores its "data" as the bind list and records
    // activity 10. The block hears every reply, or the error.
    void bindEmailWithPasswordComplete(const Text& email, const Text& password, Complete complete);
    // 203; a "1000" reply stores its "data" as the bind list, records
    // activity 9 and hands over the current login record after that update
    // instead of the reply.
    void bindPhoneWithPasswordAndVerifyCodeComplete(const Text& phone, const Text& password, const Text& smsCode,
                                                    Complete complete);
    // The social network's sign-in ("public_profile"), then 214 with the
    // signed-in user's id, under the loading overlay. A cancelled sign-in
    // calls nothing; a failed one hands over its error. Storing the new bind
    // list is the caller's.
    void bindFacebookComplete(Complete complete);
    // Drops the Facebook binding for a window that closes: a social sign-in
    // still waiting starts no request and its overlay goes; a binding
    // request already sent is cancelled. Nothing is called afterwards.
    void cancelFacebookBinding();
    // 208, 210: the session's answer as it is.
    void changeOldPasswordWithNewPasswordComplete(const Text& oldPassword, const Text& newPassword, Complete complete);
    void getPhoneVerifyCodeWithPhoneAndAreaCodeComplete(const Text& phone, const Text& areaCode, Complete complete);
    // 211; the block is the session's own completion, the session not kept.
    void checkPhoneVerifyCodeWithPhoneAndAreaCodeComplete(const Text& smsCode, const Text& phone, const Text& areaCode,
                                                          Complete complete);

    // The "data" of the last successful list replies (null before one).
    const Value& newsArray() const { return _newsArray; }
    const Value& packageArray() const { return _packageArray; }

    // The kept sessions (null when none was started).
    const std::shared_ptr<BQURLSession>& packageSession() const { return _packageSession; }
    const std::shared_ptr<BQURLSession>& messageSession() const { return _messageSession; }
    const std::shared_ptr<BQURLSession>& bindPhoneSession() const { return _bindPhoneSession; }
    const std::shared_ptr<BQURLSession>& bindEmailSession() const { return _bindEmailSession; }
    const std::shared_ptr<BQURLSession>& changePasswordSession() const { return _changePasswordSession; }
    const std::shared_ptr<BQURLSession>& bindFacebookSession() const { return _bindFacebookSession; }
    const std::shared_ptr<BQURLSession>& verifySession() const { return _verifySession; }

    BQMemberCenterHandle() = default;

private:
    std::shared_ptr<BQURLSession> _packageSession;
    std::shared_ptr<BQURLSession> _messageSession;
    std::shared_ptr<BQURLSession> _bindPhoneSession;
    std::shared_ptr<BQURLSession> _bindEmailSession;
    std::shared_ptr<BQURLSession> _changePasswordSession;
    std::shared_ptr<BQURLSession> _bindFacebookSession;
    std::shared_ptr<BQURLSession> _verifySession;
    // Bumped by cancelFacebookBinding: a social sign-in answered after it
    // is dropped.
    unsigned _facebookGeneration = 0;
    bool _facebookSignInPending = false;
    Value _newsArray;
    Value _packageArray;
};

} // namespace cv
