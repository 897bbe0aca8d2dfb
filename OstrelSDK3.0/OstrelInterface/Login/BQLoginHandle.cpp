/*
 * Runs the sign-in and server-check requests and reports their outcome through one callback, as a
 * record, a refused reply or an error. Member, guest and Facebook sign-ins meet in
 * handleSignInReply, which stores the record and goes on to assignLatestServer before success is
 * reported. freeLogin and switchLoginWithUser skip that step and update the stored record
 * themselves. Requests go through send, which can hold the handle alive until the reply is
 * handled, and cancelHandle drops all of these holds together with the requests. Set the callback
 * before starting, since a result that finds none is dropped.
 */
#include "Login/BQLoginHandle.h"

#include "Core/BQDebugLog.h"
#include "Core/BQRedaction.h"
#include "Core/CVFormat.h"
#include "Core/CVJson.h"
#include "Core/CVReply.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQParameters.h"
#include "Foundation/BQUserInfoCenter.h"
#include "Log/BQLogHandle.h"
#include "Views/BQAlertView.h"
#include "Views/BQLoading.h"
#include "plat/SocialSignIn.h"
#include "plat/ui/ViewController.h"
#include "plat/ui/Window.h"

namespace cv {

namespace {

// The code as text, the form in which it is compared with kReplySuccess and with codes such as
// "2011".
std::string codeTextOf(const Value& reply)
{
    return describe(textOf(reply.find("code")));
}

// The record a sign-in reply makes: the reply less its code and message.
Value recordOf(const Value& reply)
{
    // A reply that is not a dict gives an empty record. The code has to go because a receiver such
    // as BQFreeLoginView::handleResult takes a record with a code for a refusal.
    Value record = reply.isDict() ? reply : Value::dict({});
    record.erase("code");
    record.erase("message");
    return record;
}

// Gives an empty dict when no user is stored, so callers can pass on its address without a check.
Value currentRecord()
{
    return BQUserInfoCenter::getCurrentUserInfo().value_or(Value::dict({}));
}

// The reply for a debug line: secrets masked.
std::string debugText(const Value& reply)
{
    return writeJson(BQRedaction::redactValue(reply)).value_or(std::string());
}

} // namespace

std::shared_ptr<BQLoginHandle> BQLoginHandle::create()
{
    return std::make_shared<BQLoginHandle>();
}

// Counts the reasons to stay alive and, while there are some, makes the handle own itself, so a
// caller may start a request and let go of it. With a server to assign, facebookLogin counts 1 for
// the dialog, 2 when the request starts, 1 when the dialog's hold ends, 2 when the server request
// starts, 1 after the sign-in reply and 0 after the server's.
void BQLoginHandle::hold()
{
    ++_holds;
    _keepAlive = shared_from_this();
}

// The check against zero matters when the callback cancels the handle: cancelHandle clears the
// count, and the release that send still makes afterwards must not go below it.
void BQLoginHandle::release()
{
    if (_holds > 0 && --_holds == 0) {
        _keepAlive.reset();
    }
}

// The pointers are good for the length of the call only, as several callers pass the address of a
// local record. A receiver that needs the data later must copy it.
void BQLoginHandle::deliver(const Value* userInfo, const plat::Error* error)
{
    // A copy: the block may replace itself or let the handle go.
    if (ResultBlock block = _handleCallback) {
        block(userInfo, error);
    }
}

// Starts a request and keeps its session in the given member, where cancelHandle can find it. The
// completion runs even if the handle has gone, with a null self, so it must test self before using
// it; this lets freeLogin and switchLoginWithUser update the stored user without a handle.
void BQLoginHandle::send(Slot slot, const BQRequest& request, bool holdHandle,
                         std::function<void(BQLoginHandle*, const Value*, const plat::Error*)> completion)
{
    std::weak_ptr<BQLoginHandle> weakSelf = weak_from_this();
    if (holdHandle) {
        hold();
    }
    this->*slot = BQURLSession::sessionWithRequestComplete(
        request, [weakSelf, holdHandle, completion](const Value* reply, const plat::Error* error) {
            // The locked pointer keeps the handle alive through the completion and the release
            // after it, even if the callback drops its own reference.
            const std::shared_ptr<BQLoginHandle> self = weakSelf.lock();
            completion(self.get(), reply, error);
            // Released after the completion, so that a follow-up request started there has taken
            // its hold first and the count does not touch zero in between.
            if (self && holdHandle) {
                self->release();
            }
        });
}

// The stored record stays untouched until a successful reply, so a wrong password does not cost
// the player the account already there.
void BQLoginHandle::memberLoginWithAccountAndPassword(const Text& account, const Text& password)
{
    send(&BQLoginHandle::_memberLoginSession, BQRequest::requestWithAccountPassword(account, password), true,
         [](BQLoginHandle* self, const Value* reply, const plat::Error* error) {
             if (self) {
                 self->handleSignInReply(reply, error, std::nullopt, true);
             }
         });
}

// The old record goes before the request is even built, so a failed guest sign-in leaves no
// current user.
void BQLoginHandle::guestLogin()
{
    BQUserInfoCenter::cleanCurrentUserInfo();
    send(&BQLoginHandle::_visitorLoginSession, BQRequest::tourLoginRequest(), true,
         [](BQLoginHandle* self, const Value* reply, const plat::Error* error) {
             if (self) {
                 self->handleSignInReply(reply, error, std::nullopt, false);
             }
         });
}

void BQLoginHandle::facebookLogin()
{
    plat::SocialSignIn::logOut();
    plat::ui::ViewController* presenter = nullptr;
    if (plat::ui::Window* window = plat::ui::Window::keyWindow()) {
        presenter = window->rootViewController().get();
    }
    // The dialog has no session that cancelHandle could cancel, so this flag stands in for one. It
    // is set before logIn in case the answer comes at once.
    _awaitingSocialSignIn = true;
    hold();
    std::weak_ptr<BQLoginHandle> weakSelf = weak_from_this();
    plat::SocialSignIn::logIn(
        {"public_profile"}, plat::SocialSignIn::kBehaviorNative, presenter,
        [weakSelf](const plat::SocialSignInResult& result) {
            const std::shared_ptr<BQLoginHandle> self = weakSelf.lock();
            // A handle cancelled meanwhile starts nothing more.
            if (!self || !self->_awaitingSocialSignIn) {
                return;
            }
            self->_awaitingSocialSignIn = false;
            // A dialog that was closed or failed ends here: the loading sign goes and the hold is
            // released, but the callback is not called. A failure is also written to the debug
            // log.
            if (result.kind != plat::SocialSignInResult::Kind::SignedIn) {
                if (result.kind == plat::SocialSignInResult::Kind::Failed) {
                    BQDebugLog::write("facebookLogin", result.error.localizedDescription());
                }
                BQLoading::sharedManager().hideLoading();
                self->release();
                return;
            }
            // Copied because the reply handler needs the id long after this result has gone.
            const Text facebookId = result.userId;
            BQUserInfoCenter::cleanCurrentUserInfo();
            BQUserInfoCenter::setFacebookId(Value(result.userId));
            self->send(&BQLoginHandle::_facebookLoginSession, BQRequest::facebookLoginRequestWithFacebookID(facebookId),
                       true, [facebookId](BQLoginHandle* handle, const Value* reply, const plat::Error* error) {
                           if (handle) {
                               handle->handleSignInReply(reply, error, facebookId, false);
                           }
                       });
            // Ends the dialog's hold; the request started just above has its own by now.
            self->release();
        });
}

// Expects a reply whenever error is null, since it then reads the reply unchecked. A refused reply
// is delivered whole, with its code, and leaves the stored record alone.
void BQLoginHandle::handleSignInReply(const Value* reply, const plat::Error* error, const Text& facebookId,
                                      bool replaceRecord)
{
    if (error != nullptr) {
        deliver(nullptr, error);
        return;
    }
    if (codeTextOf(*reply) != kReplySuccess) {
        deliver(reply, nullptr);
        return;
    }
    // Kept in a member because the server step completes this same record later, in another
    // callback.
    _loginInfo = recordOf(*reply);
    if (facebookId) {
        _loginInfo->set("fbUserID", *facebookId);
    }
    // A member sign-in leaves the earlier record until its reply; the guest
    // and social ones removed it at their start.
    if (replaceRecord) {
        BQUserInfoCenter::cleanCurrentUserInfo();
    }
    // Stored before the server is asked for, so the user is already current while that request is
    // built and sent. If it fails, assignLatestServer removes the record again.
    BQUserInfoCenter::setCurrentUserInfo(*_loginInfo);
    assignLatestServer();
}

void BQLoginHandle::assignLatestServer()
{
    // Called without a sign-in on this handle, it works on the stored record.
    if (!_loginInfo) {
        _loginInfo = currentRecord();
    }
    if (BQParameters::withoutServer()) {
        BQUserInfoCenter::addToUserListInfo(*_loginInfo);
        BQUserInfoCenter::setCurrentUserInfo(*_loginInfo);
        recordLoginAction();
        // Reads the record back instead of passing _loginInfo, so the callback gets what the user
        // store really holds.
        const Value record = currentRecord();
        deliver(&record, nullptr);
        return;
    }
    send(&BQLoginHandle::_asignSession, BQRequest::assignServerRequest(), true,
         [](BQLoginHandle* self, const Value* reply, const plat::Error* error) {
             if (!self) {
                 return;
             }
             if (error != nullptr) {
                 self->deliver(nullptr, error);
                 // Without a server the sign-in counts as failed, so the record stored earlier is
                 // undone. This comes after the delivery, so the callback runs while the record is
                 // still stored.
                 BQUserInfoCenter::cleanCurrentUserInfo();
                 return;
             }
             const Value* data = reply->find("data");
             // Set from any reply, refused ones included, and emptied when the reply has no data.
             self->_serverInfo = data != nullptr ? std::optional<Value>(*data) : std::nullopt;
             const bool success = codeTextOf(*reply) == kReplySuccess;
             if (success && data != nullptr && data->isDict()) {
                 self->_loginInfo->set("BrisqaServerInfo", *data);
                 BQUserInfoCenter::addToUserListInfo(*self->_loginInfo);
                 BQUserInfoCenter::setCurrentUserInfo(*self->_loginInfo);
                 self->recordLoginAction();
                 const Value record = currentRecord();
                 self->deliver(&record, nullptr);
                 return;
             }
             // A success that named no server is no success: the game has
             // nowhere to go.
             Value refusal = *reply;
             if (success) {
                 refusal.set("message", HandleAssignLatestServerNullAndUrlID(*reply, "402"));
             }
             self->deliver(&refusal, nullptr);
             BQUserInfoCenter::cleanCurrentUserInfo();
         });
}

// Puts the request's id and the reply's code together into the message: "402" and a code of 1000
// give "4021000".
std::string BQLoginHandle::HandleAssignLatestServerNullAndUrlID(const Value& reply, const std::string& urlID)
{
    return formatWithObject(BQLanguage::languageStringWithKey("serverWrong"), urlID + codeTextOf(reply));
}

void BQLoginHandle::recordLoginAction()
{
    // Reads the type of the stored user, so call it after the record has been stored. Any type but
    // "1" and "2", or none, counts as a member.
    const Text type = BQUserInfoCenter::getUserCurrentType();
    unsigned code = kActivityMember;
    if (type == std::string("1")) {
        code = kActivityFacebook;
    } else if (type == std::string("2")) {
        code = kActivityGuest;
    }
    BQLogHandle::recordUserActivityType(code);
    BQLogHandle::thirdPartyLogEven(code);
}

void BQLoginHandle::freeLogin()
{
    const Text session = BQUserInfoCenter::getCurrentUserSessionID();
    // Returns without calling back, so the caller has to check for a session itself, as
    // BQFreeLoginView::freeLoginHandle does, or it would wait in vain.
    if (!session || session->empty()) {
        return;
    }
    // Sent without a hold, so the owner has to keep the handle to hear the result. The stored user
    // is updated either way.
    send(&BQLoginHandle::_freeLoginSession, BQRequest::freeLoginCheckRequest(), false,
         [](BQLoginHandle* self, const Value* reply, const plat::Error* error) {
             if (error != nullptr) {
                 if (self) {
                     self->deliver(nullptr, error);
                 }
                 BQUserInfoCenter::cleanCurrentUserInfo();
                 return;
             }
             if (codeTextOf(*reply) != kReplySuccess) {
                 // The refused session is removed before the delivery, so a callback that looks up
                 // the current user finds none. On an error the order is the reverse.
                 BQUserInfoCenter::cleanCurrentUserInfo();
                 if (self) {
                     self->deliver(reply, nullptr);
                 }
                 return;
             }
             BQUserInfoCenter::setCurrentUserInfo(*reply);
             // The user list and the callback both get the record as stored, not the raw reply.
             const Value record = currentRecord();
             BQUserInfoCenter::addToUserListInfo(record);
             BQLogHandle::recordUserActivityType(kActivityFreeLogin);
             if (self) {
                 self->deliver(&record, nullptr);
             }
         });
}

void BQLoginHandle::switchLoginWithUser(const Value& record)
{
    BQLoading::sharedManager().showLoading();
    BQUserInfoCenter::cleanCurrentUserInfo();
    BQUserInfoCenter::setCurrentUserInfo(record);
    // Taken out now because the record is the caller's and may be gone by the time the reply
    // comes.
    const Text showname = textOf(record.find("showname"));
    send(&BQLoginHandle::_switchLoginSession, BQRequest::switchLoginWithUser(record), false,
         [showname](BQLoginHandle* self, const Value* reply, const plat::Error* error) {
             if (reply != nullptr) {
                 const std::string code = codeTextOf(*reply);
                 if (code == kReplySuccess) {
                     BQUserInfoCenter::setCurrentUserInfo(*reply);
                     BQUserInfoCenter::addToUserListInfo(currentRecord());
                     BQLogHandle::recordUserActivityType(kActivityFreeLogin);
                 } else if (code == "2011" || code == "2006") {
                     // The account can no longer sign in this way.
                     BQUserInfoCenter::deleteUser(showname);
                 }
             }
             if (self) {
                 // Passes on the reply as it came, with its code even on success, so this callback
                 // must compare the code and cannot treat its presence as a refusal.
                 self->deliver(reply, error);
             }
             // Runs for a reply, an error and a handle that has gone alike, since the loading sign
             // shown at the start would otherwise stay.
             BQLoading::sharedManager().hideLoading();
         });
}

// Passes only when the code is 1000 and data.status is 1; the server info is then stored and the
// record delivered. Code 1000 with status 0 and a notice "Back at noon" shows that notice, an
// empty or missing notice shows the maintenance text, and any other code shows the reply's
// message.
void BQLoginHandle::checkServer(const Text& serverCode)
{
    BQLoading::sharedManager().showLoading();
    Text code = serverCode;
    if (BQParameters::withoutServer()) {
        // With no assigned server, the code the game named becomes the stored server info and is
        // the one checked.
        BQUserInfoCenter::setCurrentUserServerInfo(Value::dict({{"servercode", describe(serverCode)}}));
    } else {
        // The game names a server it chose; the check is of the one the
        // publisher assigned.
        code = BQUserInfoCenter::getCurrentServerCode();
    }
    BQLogHandle::recordUserActivityType(kActivityServerCheck);
    send(&BQLoginHandle::_checkSession, BQRequest::serverCheckRequest(code), true,
         [](BQLoginHandle* self, const Value* reply, const plat::Error* error) {
             if (!self) {
                 return;
             }
             if (error != nullptr) {
                 self->deliver(nullptr, error);
                 BQLoading::sharedManager().hideLoading();
                 return;
             }
             BQDebugLog::write("checkServer", debugText(*reply));
             const Value* code = reply->find("code");
             if (code != nullptr && code->integerValue() == 1000) {
                 const Value* data = reply->find("data");
                 const Value* status = data != nullptr ? data->find("status") : nullptr;
                 if (status != nullptr && status->integerValue() == 1) {
                     BQUserInfoCenter::setCurrentUserServerInfo(*data);
                     const Value record = currentRecord();
                     self->deliver(&record, nullptr);
                     BQLogHandle::recordUserActivityType(kActivityServerCheckPassed);
                 } else {
                     const std::string* notice = data != nullptr ? data->findString("repairNoticeContext") : nullptr;
                     self->refuseCheck(notice != nullptr && !notice->empty()
                                           ? *notice
                                           : BQLanguage::languageStringWithKey("servermaintenance"));
                 }
             } else {
                 self->refuseCheck(describe(textOf(reply->find("message"))));
             }
             BQLoading::sharedManager().hideLoading();
         });
}

// The callback gets its error when the player answers the alert, not when the reply comes, and
// whichever button was pressed. The text shown is also the error's domain, so the game can repeat
// it.
void BQLoginHandle::refuseCheck(const std::string& text)
{
    auto alert = BQAlertView::initWithTitle(text);
    // The alert keeps the handle until the player has read it.
    std::shared_ptr<BQLoginHandle> self = shared_from_this();
    alert->setAlertblock([self, text](int) {
        plat::Error error;
        error.domain = text;
        error.code = kServerCheckFailedCode;
        self->deliver(nullptr, &error);
    });
    alert->showInView(nullptr);
}

// Stops every request kind the handle can start. Cancelled requests report nothing and so make no
// release of their own, which is why the holds are cleared here by hand.
void BQLoginHandle::cancelHandle()
{
    for (Slot slot :
         {&BQLoginHandle::_freeLoginSession, &BQLoginHandle::_checkSession, &BQLoginHandle::_memberLoginSession,
          &BQLoginHandle::_visitorLoginSession, &BQLoginHandle::_facebookLoginSession,
          &BQLoginHandle::_switchLoginSession, &BQLoginHandle::_asignSession}) {
        if (const std::shared_ptr<BQURLSession>& session = this->*slot) {
            session->cancelSession();
        }
    }
    _awaitingSocialSignIn = false;
    _holds = 0;
    // Last: it may be what keeps this handle alive.
    std::shared_ptr<BQLoginHandle> keep = std::move(_keepAlive);
}

} // namespace cv
