// Every exchange of the sign-in with the publisher's user server: member,
// guest and social-network sign-in (each completed by the assignment of the
// latest game server), automatic sign-in with the stored session, signing
// in as another saved account, and the check of a game server before the
// game enters it. It keeps the login record (the sign-in reply less "code"
// and "message") as the current record and in the saved-account list,
// records the sign-in's activities, and tells its owner the outcome through
// the result block, at most once per operation and always on the main loop.
//
// Outcomes: a dictionary without "code" is the login record (success), one
// with "code" a refusal whose "message" is shown; a transport failure is an
// error. The switch result holds "code" either way. The server check reports
// a closed server or a refusal as an error of code 1001, once the player has
// confirmed the alert that shows it.
//
// Make with create. A running member, guest, social, assignment or check
// request keeps the handle alive until its result is delivered; a running
// automatic or switch sign-in does not (its reply is still stored, but
// nobody hears it once the owner has let go). cancelHandle stops them all:
// a cancelled request delivers nothing. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "Core/CVValue.h"
#include "Network/BQURLSession.h"
#include "plat/Error.h"

namespace cv {

class BQLoginHandle : public std::enable_shared_from_this<BQLoginHandle> {
public:
    // Exactly one of the two is given.
    using ResultBlock = std::function<void(const Value* userInfo, const plat::Error* error)>;

    // Activity codes of the sign-in.
    static constexpr unsigned kActivityGuest = 2;
    static constexpr unsigned kActivityFacebook = 3;
    static constexpr unsigned kActivityMember = 4;
    static constexpr unsigned kActivityFreeLogin = 5;
    static constexpr unsigned kActivityServerCheckPassed = 22;
    static constexpr unsigned kActivityServerCheck = 30;
    // The error code of a closed server or a refused check.
    static constexpr int64_t kServerCheckFailedCode = 1001;

    static std::shared_ptr<BQLoginHandle> create();

    const ResultBlock& handleCallback() const { return _handleCallback; }
    void setHandleCallback(ResultBlock block) { _handleCallback = std::move(block); }

    // URL id 103; the texts as typed (the request encodes them).
    void memberLoginWithAccountAndPassword(const Text& account, const Text& password);
    void guestLogin();    // 101
    void facebookLogin(); // social client, then 102
    // 104 with the current record's session; without one nothing happens.
    void freeLogin();
    // 104 as the saved account; it becomes the current record first.
    void switchLoginWithUser(const Value& record);
    // The common end of member, guest and social sign-in (402, unless the
    // game picks its servers itself).
    void assignLatestServer();
    void checkServer(const Text& serverCode); // 404
    // The activity and outside-client login event of a fresh sign-in.
    void recordLoginAction();
    // The "serverWrong" text formatted with the URL id and the reply's code.
    static std::string HandleAssignLatestServerNullAndUrlID(const Value& reply, const std::string& urlID);
    void cancelHandle();

    const std::optional<Value>& loginInfo() const { return _loginInfo; }
    const std::optional<Value>& serverInfo() const { return _serverInfo; }
    // The member sign-in's request, kept to cancel it.
    const std::shared_ptr<BQURLSession>& memberLoginSession() const { return _memberLoginSession; }

    BQLoginHandle() = default;

private:
    using Slot = std::shared_ptr<BQURLSession> BQLoginHandle::*;
    // Sends the request into the slot; the completion hears the reply with
    // the handle (null when a weakly held handle has gone).
    void send(Slot slot, const BQRequest& request, bool holdHandle,
              std::function<void(BQLoginHandle* self, const Value* reply, const plat::Error* error)> completion);
    // A fresh sign-in's reply: success goes on to the server assignment.
    void handleSignInReply(const Value* reply, const plat::Error* error, const Text& facebookId, bool replaceRecord);
    void deliver(const Value* userInfo, const plat::Error* error);
    void hold();
    void release();
    // The alert of a failed check; its confirmation delivers the error.
    void refuseCheck(const std::string& text);

    std::optional<Value> _loginInfo;
    std::optional<Value> _serverInfo;
    std::shared_ptr<BQURLSession> _freeLoginSession;
    std::shared_ptr<BQURLSession> _checkSession;
    std::shared_ptr<BQURLSession> _memberLoginSession;
    std::shared_ptr<BQURLSession> _visitorLoginSession;
    std::shared_ptr<BQURLSession> _facebookLoginSession;
    std::shared_ptr<BQURLSession> _switchLoginSession;
    std::shared_ptr<BQURLSession> _asignSession;
    ResultBlock _handleCallback;
    // Keeps the handle alive while a request that must be answered runs.
    std::shared_ptr<BQLoginHandle> _keepAlive;
    int _holds = 0;
    bool _awaitingSocialSignIn = false;
};

} // namespace cv
