/*
 * Runs the member centre's requests and sorts their answers. The two list calls share a helper
 * that checks the code, unwraps "data" and stores it in the handle; the e-mail and phone bindings
 * write their result to the shared user information before the caller hears of it; the password
 * and SMS calls pass the answer through. The Facebook binding has two stages, a sign-in and then a
 * request, tied together by a generation counter and a pending flag so that it can be dropped at
 * either stage. Blocks that need the handle hold it weakly, so a running call does not keep it
 * alive.
 */
#include "MemberCenter/BQMemberCenterHandle.h"

#include <functional>
#include <string>
#include <utility>

#include "Core/BQDebugLog.h"
#include "Foundation/BQUserInfoCenter.h"
#include "Log/BQLogHandle.h"
#include "Views/BQLoading.h"
#include "plat/SocialSignIn.h"
#include "plat/ui/ViewController.h"
#include "plat/ui/Window.h"

namespace cv {

const char* const BQMemberCenterHandle::kFacebookSignInErrorDomain = "com.social.sdk.login";

namespace {

// Compares the code as text, character for character. The e-mail and phone bindings use this test;
// the list calls use the numeric one below.
bool isSuccessText(const Value& reply)
{
    const std::string* code = reply.findString("code");
    return code != nullptr && *code == "1000";
}

bool isSuccessNumber(const Value& reply)
{
    const Value* code = reply.find("code");
    return code != nullptr && code->integerValue() == 1000;
}

// Empty when the reply has no "data" key. A key that is there but holds null still gives a filled
// optional, with a null value inside.
std::optional<Value> dataOf(const Value& reply)
{
    const Value* data = reply.find("data");
    return data != nullptr ? std::optional<Value>(*data) : std::nullopt;
}

// A call whose reply with the number code 1000 hands its "data" (null
// without one) on; an error goes to the failure, other replies are dropped.
std::shared_ptr<BQURLSession> dataCall(const BQRequest& request, const char* method,
                                       BQMemberCenterHandle::Failure failure, std::function<void(const Value&)> onData)
{
    // The method name is captured as a bare pointer, so it has to outlive the call; the callers
    // pass string literals. onData is called without a check and must not be empty, while failure
    // may be. Reading the reply after the error branch relies on exactly one of the two being
    // given.
    return BQURLSession::sessionWithRequestComplete(
        request, [method, failure = std::move(failure), onData = std::move(onData)](const Value* reply,
                                                                                    const plat::Error* error) {
            BQDebugLog::writeResult(method, reply, error);
            if (error != nullptr) {
                if (failure) {
                    failure(*error);
                }
                return;
            }
            if (!isSuccessNumber(*reply)) {
                return;
            }
            onData(dataOf(*reply).value_or(Value()));
        });
}

// A call whose reply or error goes to the caller as it comes, when the
// caller listens.
std::shared_ptr<BQURLSession> plainCall(const BQRequest& request, BQMemberCenterHandle::Complete complete)
{
    // Captures the caller's block and nothing of the handle, so an answer can still reach the
    // caller after the handle has gone. Whether the call can be cancelled depends on the caller of
    // this helper keeping the returned session.
    return BQURLSession::sessionWithRequestComplete(
        request, [complete = std::move(complete)](const Value* reply, const plat::Error* error) {
            if (complete) {
                complete(reply, error);
            }
        });
}

} // namespace

// Handles have to be owned by a shared_ptr: on one that is not, weak_from_this gives an empty
// pointer, and the blocks below would treat the handle as gone.
std::shared_ptr<BQMemberCenterHandle> BQMemberCenterHandle::create()
{
    return std::make_shared<BQMemberCenterHandle>();
}

// Lets go of the kept sessions without calling cancelSession on them; that step belongs to
// handleClose.
BQMemberCenterHandle::~BQMemberCenterHandle() = default;

void BQMemberCenterHandle::getGamePackageCompleteFailure(PackagesBlock success, Failure failure)
{
    std::weak_ptr<BQMemberCenterHandle> weakSelf = weak_from_this();
    _packageSession =
        dataCall(BQRequest::getGamePackageRequest(), "-[BQMemberCenterHandle getGamePackageComplete:failure:]",
                 std::move(failure), [weakSelf, success = std::move(success)](const Value& packages) {
                     // The list is stored before the caller hears of it, so packageArray is
                     // already current inside the success block. If the handle has gone, the
                     // storing is skipped but the caller still gets the packages.
                     if (auto self = weakSelf.lock()) {
                         self->_packageArray = packages;
                     }
                     if (success) {
                         success(packages);
                     }
                 });
}

void BQMemberCenterHandle::getGameMessageFailure(UnreadBlock success, Failure failure)
{
    std::weak_ptr<BQMemberCenterHandle> weakSelf = weak_from_this();
    _messageSession = dataCall(BQRequest::getGameMessageRequest(), "-[BQMemberCenterHandle getGameMessage:failure:]",
                               std::move(failure), [weakSelf, success = std::move(success)](const Value& news) {
                                   auto self = weakSelf.lock();
                                   // Unlike the package call, this one stays silent once the
                                   // handle has gone, because the unread count is worked out from
                                   // the handle's own list.
                                   if (!self) {
                                       return;
                                   }
                                   // Has to come before unReadNewsNum, which counts over this
                                   // member.
                                   self->_newsArray = news;
                                   if (success) {
                                       success(self->unReadNewsNum());
                                   }
                               });
}

// Starts from the full count and takes one off for each message found among the read ids: messages
// 3, 5, 8 with read ids 5 and 9 give 3 - 1 = 2. An id stored for a message no longer listed
// changes nothing. Without a list the answer is 0; without stored ids all messages count as
// unread.
int64_t BQMemberCenterHandle::unReadNewsNum() const
{
    if (!_newsArray.isArray()) {
        return 0;
    }
    const auto& news = _newsArray.arrayItems();
    int64_t unread = static_cast<int64_t>(news.size());
    const std::optional<Value> readIds = BQUserInfoCenter::getReadedNewsArray();
    if (!readIds || !readIds->isArray()) {
        return unread;
    }
    for (const Value& message : news) {
        const Value* id = message.find("id");
        // A message without an id cannot be matched, so it stays counted as unread.
        if (id == nullptr) {
            continue;
        }
        const int64_t wanted = id->integerValue();
        for (const Value& read : readIds->arrayItems()) {
            if (read.isNumber() && read.integerValue() == wanted) {
                --unread;
                // Stops at the first match, so an id stored twice takes off one and the count
                // cannot fall below zero.
                break;
            }
        }
    }
    return unread;
}

// Reaches the latest session of each kind, since a newer call has replaced the pointer to an older
// one. The pointers are not reset, so the accessors still return the cancelled sessions
// afterwards.
void BQMemberCenterHandle::handleClose()
{
    for (const auto* session :
         {&_messageSession, &_packageSession, &_bindPhoneSession, &_bindEmailSession, &_changePasswordSession}) {
        if (*session) {
            (*session)->cancelSession();
        }
    }
}

// The block does not use the handle: the bind list goes to BQUserInfoCenter, so it is stored even
// if the handle has gone by then. Storing comes before the caller's block, which can therefore
// read the new state.
void BQMemberCenterHandle::bindEmailWithPasswordComplete(const Text& email, const Text& password, Complete complete)
{
    _bindEmailSession = BQURLSession::sessionWithRequestComplete(
        BQRequest::emailBindPassword(email, password),
        [complete = std::move(complete)](const Value* reply, const plat::Error* error) {
            BQDebugLog::writeResult("-[BQMemberCenterHandle bindEmail:withPassword:complete:]", reply, error);
            if (reply != nullptr && isSuccessText(*reply)) {
                BQUserInfoCenter::setCurrentUserBindInfo(dataOf(*reply));
                BQLogHandle::recordUserActivityType(BQLogHandle::kActivityEmailBound);
            }
            if (complete) {
                complete(reply, error);
            }
        });
}

void BQMemberCenterHandle::bindPhoneWithPasswordAndVerifyCodeComplete(const Text& phone, const Text& password,
                                                                      const Text& smsCode, Complete complete)
{
    // The request takes the SMS code first, then phone and password, unlike this method's own
    // order. All three have the same type, so a swap would compile without complaint.
    _bindPhoneSession = BQURLSession::sessionWithRequestComplete(
        BQRequest::mobileBindRequestPhoneNumberPassWord(smsCode, phone, password),
        [complete = std::move(complete)](const Value* reply, const plat::Error* error) {
            BQDebugLog::writeResult("-[BQMemberCenterHandle bindPhone:withPassword:andVerifyCode:complete:]", reply,
                                    error);
            if (reply != nullptr && isSuccessText(*reply)) {
                BQUserInfoCenter::setCurrentUserBindInfo(dataOf(*reply));
                BQLogHandle::recordUserActivityType(BQLogHandle::kActivityPhoneBound);
                // Read after the bind list is stored, so that the record includes it; an empty
                // dictionary stands in when there is no current user. The record is local to this
                // block, so a caller must copy what it wants to keep beyond the call.
                const Value record = BQUserInfoCenter::getCurrentUserInfo().value_or(Value::dict({}));
                if (complete) {
                    complete(&record, nullptr);
                }
                // Without this return the caller would be called a second time, with the raw
                // reply.
                return;
            }
            if (complete) {
                complete(reply, error);
            }
        });
}

// The overlay goes up first, and each way out has to take it down once: a failed or cancelled
// sign-in, a handle that has gone, the request's answer, or cancelFacebookBinding. The presenter
// stays null when there is no key window.
void BQMemberCenterHandle::bindFacebookComplete(Complete complete)
{
    BQLoading::sharedManager().showLoading();
    plat::SocialSignIn::logOut();
    plat::ui::ViewController* presenter = nullptr;
    if (plat::ui::Window* key = plat::ui::Window::keyWindow()) {
        presenter = key->rootViewController().get();
    }
    _facebookSignInPending = true;
    // Remembers the count at the start. If it is 0 here and cancelFacebookBinding raises it to 1,
    // the late answer finds 0 != 1 and leaves at once, without touching an overlay that a newer
    // attempt may be showing.
    const unsigned generation = _facebookGeneration;
    std::weak_ptr<BQMemberCenterHandle> weakSelf = weak_from_this();
    plat::SocialSignIn::logIn(
        {"public_profile"}, plat::SocialSignIn::kBehaviorNative, presenter,
        [weakSelf, generation, complete = std::move(complete)](const plat::SocialSignInResult& result) {
            auto self = weakSelf.lock();
            // A handle that has gone does not end the work here: a failure is still reported and
            // the overlay still has to come down.
            if (self) {
                if (self->_facebookGeneration != generation) {
                    // Cancelled while the client was asking: already hidden.
                    return;
                }
                self->_facebookSignInPending = false;
            }
            switch (result.kind) {
            case plat::SocialSignInResult::Kind::Failed:
                BQDebugLog::writeResult("-[BQMemberCenterHandle bindFacebookComplete:]", nullptr, &result.error);
                if (complete) {
                    complete(nullptr, &result.error);
                }
                BQLoading::sharedManager().hideLoading();
                return;
            case plat::SocialSignInResult::Kind::Cancelled:
                BQLoading::sharedManager().hideLoading();
                return;
            case plat::SocialSignInResult::Kind::SignedIn:
                break;
            }
            if (!self) {
                // Nobody is left to own the binding.
                BQLoading::sharedManager().hideLoading();
                return;
            }
            self->_bindFacebookSession = BQURLSession::sessionWithRequestComplete(
                BQRequest::FacebookBindRequestWittFacebookIDWithLoginType(result.userId, std::string("0")),
                [complete](const Value* reply, const plat::Error* error) {
                    // The overlay is hidden before the caller's block runs, and for replies and
                    // errors alike.
                    BQLoading::sharedManager().hideLoading();
                    if (complete) {
                        complete(reply, error);
                    }
                });
        });
}

// Raising the counter disowns a sign-in still open, and the flag tells whether its overlay is up.
// A request already sent will not run its completion once cancelled, so the overlay it would have
// hidden is hidden here. Clearing the flag and the session makes a second call do nothing more
// than raise the counter.
void BQMemberCenterHandle::cancelFacebookBinding()
{
    ++_facebookGeneration;
    if (_facebookSignInPending) {
        _facebookSignInPending = false;
        BQLoading::sharedManager().hideLoading();
    }
    if (_bindFacebookSession) {
        _bindFacebookSession->cancelSession();
        _bindFacebookSession.reset();
        BQLoading::sharedManager().hideLoading();
    }
}

void BQMemberCenterHandle::changeOldPasswordWithNewPasswordComplete(const Text& oldPassword, const Text& newPassword,
                                                                    Complete complete)
{
    // Kept in a member so that handleClose can cancel it.
    _changePasswordSession =
        plainCall(BQRequest::changePwdRequestNewPwd(oldPassword, newPassword), std::move(complete));
}

void BQMemberCenterHandle::getPhoneVerifyCodeWithPhoneAndAreaCodeComplete(const Text& phone, const Text& areaCode,
                                                                          Complete complete)
{
    _verifySession = plainCall(BQRequest::verifyCodeWithPhoneAndAreaCode(phone, areaCode), std::move(complete));
}

void BQMemberCenterHandle::checkPhoneVerifyCodeWithPhoneAndAreaCodeComplete(const Text& smsCode, const Text& phone,
                                                                            const Text& areaCode, Complete complete)
{
    // The returned session is dropped, so the handle has no means of cancelling this check. The
    // caller's block may run after its screen has closed and must allow for that.
    plainCall(BQRequest::checkSMSCodeWithPhoneAndArea(smsCode, phone, areaCode), std::move(complete));
}

} // namespace cv
