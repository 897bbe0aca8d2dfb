// The social network's friends, invites and game requests for the game: the
// app-invite dialog, the friend list, game requests to friends, the senders
// of the player's requests for this game, and removing a request. Each asks
// the player to sign in first (public profile and friends) when nobody is.
// Completions hear a status (see the operations); the ones kept are cleared
// where noted. One process-wide instance; main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/CVValue.h"
#include "plat/Error.h"
#include "plat/SocialDialogs.h"
#include "plat/SocialSignIn.h"
#include "plat/ui/ViewController.h"

namespace cv {

// Hears the promotion code of an app invite the game was opened with.
class CorvanelFBInviteDelegate {
public:
    virtual ~CorvanelFBInviteDelegate() = default;
    virtual void facebookInvite(const std::string& promoCode) = 0;
};

class CVFacebookInvite : public plat::SocialDialogDelegate, public std::enable_shared_from_this<CVFacebookInvite> {
public:
    // Statuses.
    static constexpr int kDelivered = 0;
    static constexpr int kFailed = 1;       // a failed request or sign-in; a game request's empty message
    static constexpr int kNothing = 2;      // no friend, recipient or request
    static constexpr int kDialogFailed = 3; // game request: dialog or sign-in failed or cancelled

    // Exactly one of them is set.
    using InviteViewCallback = std::function<void(const Value* results, const plat::Error* error)>;
    // The ids (an array) come with status 0 only, as does the user's id.
    using InviteCallback = std::function<void(int status, const Text& userId, const std::optional<Value>& ids)>;
    // Friends: an array of {"id", "name", "picture"}, with status 0 only.
    using FriendListCallback = std::function<void(int status, const std::optional<Value>& friends)>;

    static CVFacebookInvite& shareInstance();
    // The instance goes, with its completions (tests).
    static void destroyInstance();

    // Not owned.
    CorvanelFBInviteDelegate* delegate() const { return _delegate; }
    void setDelegate(CorvanelFBInviteDelegate* delegate) { _delegate = delegate; }

    // The app-invite dialog over the controller (the key window's root one
    // when null). Completed with results: (results, null); failed: (null,
    // error); both clear the completion. Completed without results or
    // cancelled: nothing.
    void facebookInviteWithfromeSuperViewLinkUrlImageUrlStringPromoCodePromoMessageCompletion(
        plat::ui::ViewController* from, const std::string& linkUrl, const std::string& imageUrl,
        const std::string& promoCode, const std::string& promoMessage, InviteViewCallback completion);

    // Type 1: "me/friends"; any other: "me/invitable_friends".
    void facebookFriendListWithFromTypeCompletion(plat::ui::ViewController* from, int type,
                                                  FriendListCallback completion);
    // Friends with an id and a name; 1 on a failed request or sign-in, 2
    // when the reply names nobody.
    void facebookFriendListWithFromGraphPathCompletion(plat::ui::ViewController* from, const std::string& graphPath,
                                                       FriendListCallback completion);
    // A game request titled "Invite" with the message, to the given ids or
    // to friends the player picks.
    void facebookInviteWithIDsContentCompletion(const std::optional<std::vector<std::string>>& ids,
                                                const std::string& message, InviteCallback completion);
    // The senders of the player's requests for this game, each once.
    void facebookGetIniteListFromViewControllerCompletion(plat::ui::ViewController* from, InviteCallback completion);
    // Deletes the request; the answer is not awaited.
    void facebookReomveInvtieMessage(const std::string& requestId);

    bool isWithID() const { return _isWithID; }
    bool hasLoginManager() const { return _loginManagerMade; }
    bool hasInviteViewCallback() const { return static_cast<bool>(_inviteViewCallback); }
    bool hasInviteCallback() const { return static_cast<bool>(_inviteCallback); }
    bool hasFriendListCallback() const { return static_cast<bool>(_friendListCallback); }

    void socialDialogDidComplete(plat::SocialDialogKind kind, const Value& results) override;
    void socialDialogDidFail(plat::SocialDialogKind kind, const plat::Error& error) override;
    void socialDialogDidCancel(plat::SocialDialogKind kind) override;

    CVFacebookInvite() = default;

private:
    void makeLoginManager() { _loginManagerMade = true; }
    void signIn(plat::ui::ViewController* from, std::function<void(bool signedIn)> then);
    void requestFriends(const std::string& graphPath);
    void reportFriends(int status, const std::optional<Value>& friends);
    void reportInvite(int status, const Text& userId, const std::optional<Value>& ids, bool clear);
    void requestInviteList(InviteCallback completion);

    CorvanelFBInviteDelegate* _delegate = nullptr;
    InviteViewCallback _inviteViewCallback;
    InviteCallback _inviteCallback;
    FriendListCallback _friendListCallback;
    bool _isWithID = false;
    bool _loginManagerMade = false;
};

} // namespace cv
