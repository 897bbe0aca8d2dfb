/*
 * Turns each recovery call into a request: a BQRequest function builds it, BQURLSession starts it,
 * and for all but the two code checks the returned session goes into the slot for that kind, where
 * cancelHandle finds it. Most completions are handed over as they come. The new password and the
 * two guest recoveries wrap theirs, so that a success is recorded first and the caller then hears
 * the same reply and error.
 */
#include "Login/BQFindAccountHandle.h"

#include "Foundation/BQUserInfoCenter.h"
#include "Log/BQLogHandle.h"

namespace cv {

namespace {

// Success means a reply whose "code", read as text, is 1000. A null reply counts as failure, so
// code behind this test may use the reply without checking it again.
bool succeeded(const Value* reply)
{
    return reply != nullptr && textOf(reply->find("code")) == Text("1000");
}

// An empty completion is skipped, so a caller of the wrapped calls may pass none and the success
// is still recorded.
void pass(const BQFindAccountHandle::Completion& complete, const Value* reply, const plat::Error* error)
{
    if (complete) {
        complete(reply, error);
    }
}

// The end of a guest recovery: the new binds are kept for the sign-in.
BQFindAccountHandle::Completion afterRecovery(BQFindAccountHandle::Completion complete)
{
    return [complete = std::move(complete)](const Value* reply, const plat::Error* error) {
        if (succeeded(reply)) {
            const Value* data = reply->find("data");
            // Stored before the caller's completion runs, so that completion can already read the
            // new binds. The value is copied, so nothing kept here points into the reply.
            BQUserInfoCenter::setRecoverBindData(data ? std::optional<Value>(*data) : std::nullopt);
            BQLogHandle::recordUserActivityType(BQFindAccountHandle::kActivityGuestRecovered);
        }
        pass(complete, reply, error);
    };
}

} // namespace

std::shared_ptr<BQFindAccountHandle> BQFindAccountHandle::create()
{
    return std::make_shared<BQFindAccountHandle>();
}

void BQFindAccountHandle::getPhoneVerifyCoedeWithPhoneNumberAreacode(const Text& phone, const Text& areaCode,
                                                                     Completion complete)
{
    _phoneVerifySession =
        BQURLSession::sessionWithRequestComplete(BQRequest::mobileSMSRequestAreacode(phone, areaCode), complete);
}

void BQFindAccountHandle::verifyCodeWithForgetEmail(const Text& email, Completion complete)
{
    _emailVerifySession = BQURLSession::sessionWithRequestComplete(BQRequest::verifyCodeForgetEmail(email), complete);
}

void BQFindAccountHandle::checkPhoneVerifyCodeWithPhoneAndAreaCode(const Text& code, const Text& phone,
                                                                   const Text& areaCode, Completion complete)
{
    // The returned session is dropped, so a window that closes must expect this completion even
    // after cancelHandle.
    BQURLSession::sessionWithRequestComplete(BQRequest::checkSMSCodeWithPhoneAndArea(code, phone, areaCode), complete);
}

void BQFindAccountHandle::checkEmailVerifyCodeWithEmail(const Text& code, const Text& email, Completion complete)
{
    BQURLSession::sessionWithRequestComplete(BQRequest::checkEmailCodeWithEmail(code, email), complete);
}

void BQFindAccountHandle::forgetAccountNamePasswordAndVerifyCode(const Text& account, const Text& password,
                                                                 const Text& code, Completion complete)
{
    // The wrapper captures the completion and not the handle, so it can still run once the handle
    // is gone.
    _findAccountSession = BQURLSession::sessionWithRequestComplete(
        BQRequest::forgotPwdRequestPassWordValidCode(account, password, code),
        [complete = std::move(complete)](const Value* reply, const plat::Error* error) {
            if (succeeded(reply)) {
                BQLogHandle::recordUserActivityType(kActivityPasswordReset);
            }
            pass(complete, reply, error);
        });
}

void BQFindAccountHandle::checkVisitorUIDAndRecoverCode(const Text& uid, const Text& recoverCode, Completion complete)
{
    _checkRecoverSession =
        BQURLSession::sessionWithRequestComplete(BQRequest::checkUIDRequestAndRecoverCode(uid, recoverCode), complete);
}

void BQFindAccountHandle::visitorRecoverWithUIDPhone(const Text& uid, const Text& recoverCode, const Text& smsCode,
                                                     const Text& phone, const Text& password, Completion complete)
{
    // The request takes the SMS code first, while this method takes the UID first. The arguments
    // share one type, so the compiler would not notice a swap.
    _recoverPhoneSession = BQURLSession::sessionWithRequestComplete(
        BQRequest::forgotNMobileBindRequestUidRandomPwdPhoneNumberPassWord(smsCode, uid, recoverCode, phone, password),
        afterRecovery(std::move(complete)));
}

void BQFindAccountHandle::visitorRecoverWithUIDEmail(const Text& uid, const Text& recoverCode, const Text& code,
                                                     const Text& email, const Text& password, Completion complete)
{
    _recoverEmailSession = BQURLSession::sessionWithRequestComplete(
        BQRequest::forgotNEmailBindRequestUidRandomPwdEmailPassWord(code, uid, recoverCode, email, password),
        afterRecovery(std::move(complete)));
}

void BQFindAccountHandle::cancelHandle()
{
    // The loop goes over the addresses of the members, so the reset empties the slot itself and
    // not a copy. A new session member has to be added to this list, or cancelHandle will miss it.
    for (std::shared_ptr<BQURLSession>* slot : {&_phoneVerifySession, &_emailVerifySession, &_findAccountSession,
                                                &_checkRecoverSession, &_recoverEmailSession, &_recoverPhoneSession}) {
        // A slot is empty until its first request and after a cancel. Completion does not empty
        // it, so a session that has already finished may be cancelled here too.
        if (*slot) {
            (*slot)->cancelSession();
            slot->reset();
        }
    }
}

} // namespace cv
