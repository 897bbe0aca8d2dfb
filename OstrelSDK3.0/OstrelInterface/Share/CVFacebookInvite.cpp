/*
 * Runs the social features of the game: app invites, friend lists, game requests and the list of
 * received invites. Calls that need an account look for a current user first, go through signIn
 * when there is none, and continue from its answer. App invites, friend lists and game requests
 * keep their callback in a member until a dialog or graph reply reports back, while the invite
 * list carries its callback along with the request. Dialog results return through the
 * socialDialogDid... methods, which tell the two dialogs apart by kind. Sign-in, friend replies
 * and dialogs hold the object weakly, so it must be owned by a shared_ptr.
 */
#include "Share/CVFacebookInvite.h"

#include "Core/CVJson.h"
#include "Core/CVSharedSlot.h"
#include "plat/Log.h"
#include "plat/ui/Window.h"

namespace cv {

namespace {

// What signIn asks for in every flow; the friend lists depend on "user_friends", so dropping it
// would affect them and not just the sign-in screen.
const std::vector<std::string> kReadPermissions = {"public_profile", "user_friends"};

// Gives a non-owning pointer, or null when there is no key window or it has no root controller.
// Use it at once rather than storing it.
plat::ui::ViewController* keyRootController()
{
    plat::ui::Window* window = plat::ui::Window::keyWindow();
    return window != nullptr ? window->rootViewController().get() : nullptr;
}

// The value as a text, the way a reply's values are shown: "(null)" when
// it is missing.
std::string shownText(const Value* value)
{
    return plat::describe(value);
}

// Follows nested keys and gives null as soon as one is missing: {"picture", "data", "url"} looks
// up "picture", then "data" inside it, then "url". An empty path returns the value itself.
const Value* at(const Value* value, std::initializer_list<const char*> path)
{
    for (const char* key : path) {
        if (value == nullptr) {
            return nullptr;
        }
        value = value->find(key);
    }
    return value;
}

void printResult(const Value& result)
{
    // The reply goes in as an argument and not as the format, so a percent sign in it is printed
    // as it stands. A value that cannot be written as JSON logs an empty text.
    plat::log("%s", writeJson(result).value_or(std::string()).c_str());
}

// The reply's "data" array when it holds something.
const Value::Array* entries(const Value& result)
{
    // Missing, not an array and empty all give null, so callers need a single test for "nothing
    // there". The pointer leads into the reply and must not outlive it.
    const Value* data = result.find("data");
    if (data == nullptr || !data->isArray() || data->arrayItems().empty()) {
        return nullptr;
    }
    return &data->arrayItems();
}

} // namespace

CVFacebookInvite& CVFacebookInvite::shareInstance()
{
    return sharedObject<CVFacebookInvite>();
}

void CVFacebookInvite::destroyInstance()
{
    takeSharedObject<CVFacebookInvite>();
}

// Any outcome other than SignedIn, a cancel included, arrives as false. The answer is dropped when
// this object is gone by then, which is what lets callers capture a plain this in their
// continuation.
void CVFacebookInvite::signIn(plat::ui::ViewController* from, std::function<void(bool signedIn)> then)
{
    std::weak_ptr<CVFacebookInvite> weakSelf = weak_from_this();
    plat::SocialSignIn::logIn(kReadPermissions, plat::SocialSignIn::kBehaviorNative, from,
                              [weakSelf, then = std::move(then)](const plat::SocialSignInResult& result) {
                                  if (weakSelf.lock()) {
                                      then(result.kind == plat::SocialSignInResult::Kind::SignedIn);
                                  }
                              });
}

// --- App invite --------------------------------------------------------------

void CVFacebookInvite::facebookInviteWithfromeSuperViewLinkUrlImageUrlStringPromoCodePromoMessageCompletion(
    plat::ui::ViewController* from, const std::string& linkUrl, const std::string& imageUrl,
    const std::string& promoCode, const std::string& promoMessage, InviteViewCallback completion)
{
    const Value content = Value::dict({{"appLinkURL", linkUrl},
                                       {"previewImageURL", imageUrl},
                                       {"promotionCode", promoCode},
                                       {"promotionText", promoMessage}});
    // An empty completion leaves an earlier one in place instead of erasing it.
    if (completion) {
        _inviteViewCallback = std::move(completion);
    }
    plat::SocialDialog dialog(plat::SocialDialogKind::AppInvite);
    dialog.setFromViewController(from != nullptr ? from : keyRootController());
    dialog.setContent(content);
    // The answer comes after this method returned, through the delegate methods; a weak pointer
    // keeps the dialog from extending this object's life.
    dialog.setDelegate(weak_from_this());
    dialog.show();
}

// --- Friend list -------------------------------------------------------------

void CVFacebookInvite::facebookFriendListWithFromTypeCompletion(plat::ui::ViewController* from, int type,
                                                                FriendListCallback completion)
{
    // Type 1 asks for friends under "me/friends"; every other number falls to the invitable ones.
    facebookFriendListWithFromGraphPathCompletion(from, type == 1 ? "me/friends" : "me/invitable_friends",
                                                  std::move(completion));
}

void CVFacebookInvite::facebookFriendListWithFromGraphPathCompletion(plat::ui::ViewController* from,
                                                                     const std::string& graphPath,
                                                                     FriendListCallback completion)
{
    makeLoginManager();
    if (completion) {
        // One callback is held at a time, so a newer one replaces one still waiting. It is stored
        // before the sign-in check because both the request and a failed sign-in report through
        // it.
        _friendListCallback = std::move(completion);
    }
    if (plat::SocialSignIn::currentUserId()) {
        requestFriends(graphPath);
        return;
    }
    // The path is captured by value: the caller's string may be gone when the sign-in answers.
    signIn(from, [this, graphPath](bool signedIn) {
        if (signedIn) {
            requestFriends(graphPath);
        } else {
            reportFriends(kFailed, std::nullopt);
        }
    });
}

// Turns the graph reply into a list of id, name and picture texts and hands it to reportFriends. A
// null result is kFailed; a reply without usable entries is kNothing. The request asks for up to
// 1000 entries, and no further page is fetched.
void CVFacebookInvite::requestFriends(const std::string& graphPath)
{
    std::weak_ptr<CVFacebookInvite> weakSelf = weak_from_this();
    plat::SocialGraph::request(graphPath, Value::dict({{"fields", "name,id,picture"}, {"limit", "1000"}}), "GET",
                               [weakSelf](const Value* result, const plat::Error*) {
                                   const std::shared_ptr<CVFacebookInvite> self = weakSelf.lock();
                                   if (!self) {
                                       return;
                                   }
                                   if (result == nullptr) {
                                       self->reportFriends(kFailed, std::nullopt);
                                       return;
                                   }
                                   printResult(*result);
                                   const Value::Array* list = entries(*result);
                                   if (list == nullptr) {
                                       self->reportFriends(kNothing, std::nullopt);
                                       return;
                                   }
                                   Value friends = Value(Value::Array());
                                   for (const Value& element : *list) {
                                       // Something other than a dictionary is not a friend at all.
                                       if (!element.isDict()) {
                                           continue;
                                       }
                                       // Values are taken as shown text, so a number serves as an
                                       // id as well as a string does.
                                       const std::string id = shownText(element.find("id"));
                                       const std::string name = shownText(element.find("name"));
                                       // An entry whose id or name is an empty text is dropped; an
                                       // empty picture does not drop it and is replaced by the
                                       // text "null".
                                       if (id.empty() || name.empty()) {
                                           continue;
                                       }
                                       std::string picture = shownText(at(&element, {"picture", "data", "url"}));
                                       if (picture.empty()) {
                                           picture = "null";
                                       }
                                       friends.append(Value::dict({{"id", id}, {"name", name}, {"picture", picture}}));
                                   }
                                   // The reply had entries, yet all may have been skipped: one
                                   // that is no dictionary and one with an empty name leave 0
                                   // friends, reported as kNothing just like an empty reply.
                                   if (friends.arrayItems().empty()) {
                                       self->reportFriends(kNothing, std::nullopt);
                                   } else {
                                       self->reportFriends(kDelivered, friends);
                                   }
                               });
}

void CVFacebookInvite::reportFriends(int status, const std::optional<Value>& friends)
{
    // The member is emptied before the call, so a callback may ask for another list at once and
    // its new callback is not wiped afterwards. The explicit nullptr is needed because a
    // moved-from std::function has no specified content.
    FriendListCallback callback = std::move(_friendListCallback);
    _friendListCallback = nullptr;
    if (callback) {
        callback(status, friends);
    }
}

// --- Game request ------------------------------------------------------------

void CVFacebookInvite::facebookInviteWithIDsContentCompletion(const std::optional<std::vector<std::string>>& ids,
                                                              const std::string& message, InviteCallback completion)
{
    makeLoginManager();
    if (completion) {
        // Copied and not moved, since the sign-in continuation below needs the completion again.
        _inviteCallback = completion;
    }
    if (!plat::SocialSignIn::currentUserId()) {
        // The client shows its sign-in over the top controller when given
        // none.
        signIn(keyRootController(), [this, ids, message, completion](bool signedIn) {
            if (signedIn) {
                // Starts over from the top with the same arguments, now with a signed-in user, so
                // the message check and the dialog code exist once. The arguments were captured by
                // value for this.
                facebookInviteWithIDsContentCompletion(ids, message, completion);
            } else {
                // Ends the whole attempt, so the callback is cleared here, unlike the reports
                // further down, which keep it.
                reportInvite(kDialogFailed, std::nullopt, std::nullopt, true);
            }
        });
        return;
    }
    // Checked after the sign-in, so a signed-out player signs in first even when the message is
    // empty.
    if (message.empty()) {
        reportInvite(kFailed, std::nullopt, std::nullopt, false);
        return;
    }
    Value content = Value::dict({{"message", message}, {"title", "Invite"}});
    _isWithID = ids.has_value();
    // No ids and an empty list differ: without ids the content has no "recipients" key at all,
    // while an empty vector sets it to an empty array.
    if (ids) {
        Value recipients = Value(Value::Array());
        for (const std::string& id : *ids) {
            recipients.append(id);
        }
        content.set("recipients", recipients);
    }
    plat::SocialDialog dialog(plat::SocialDialogKind::GameRequest);
    dialog.setContent(content);
    dialog.setDelegate(weak_from_this());
    // A false return means the dialog did not open, and this is reported right here.
    if (!dialog.show()) {
        reportInvite(kDialogFailed, std::nullopt, std::nullopt, false);
    }
}

// Works on a copy, because with clear false the callback stays registered for a later report or
// for a call that brings none. With clear true the member is emptied before the callback runs, so
// one that it registers itself survives.
void CVFacebookInvite::reportInvite(int status, const Text& userId, const std::optional<Value>& ids, bool clear)
{
    InviteCallback callback = _inviteCallback;
    if (clear) {
        _inviteCallback = nullptr;
    }
    if (callback) {
        callback(status, userId, ids);
    }
}

// --- Invite list -------------------------------------------------------------

void CVFacebookInvite::facebookGetIniteListFromViewControllerCompletion(plat::ui::ViewController* from,
                                                                        InviteCallback completion)
{
    // The completion never enters _inviteCallback: it travels with the sign-in and the request, so
    // a game request running meanwhile neither replaces it nor receives its answer.
    makeLoginManager();
    if (plat::SocialSignIn::currentUserId()) {
        requestInviteList(std::move(completion));
        return;
    }
    signIn(from, [this, completion](bool signedIn) {
        if (signedIn) {
            requestInviteList(completion);
        } else if (completion) {
            completion(kFailed, std::nullopt, std::nullopt);
        }
    });
}

// The handler captures the completion but not this object, so once the request is sent the answer
// arrives even if the instance was destroyed.
void CVFacebookInvite::requestInviteList(InviteCallback completion)
{
    plat::SocialGraph::request("/me/apprequests", Value(Value::Dict()), "GET",
                               [completion = std::move(completion)](const Value* result, const plat::Error*) {
                                   // With nobody to tell, the reply is neither read nor logged.
                                   if (!completion) {
                                       return;
                                   }
                                   if (result == nullptr) {
                                       completion(kFailed, std::nullopt, std::nullopt);
                                       return;
                                   }
                                   printResult(*result);
                                   const Value::Array* list = entries(*result);
                                   if (list == nullptr) {
                                       completion(kNothing, std::nullopt, std::nullopt);
                                       return;
                                   }
                                   // Only this game's requests count, each sender once.
                                   const std::string applicationId = plat::SocialSignIn::applicationId();
                                   Value senders = Value(Value::Array());
                                   for (const Value& request : *list) {
                                       const Value* app = request.find("application");
                                       const std::string* appId = app != nullptr ? app->findString("id") : nullptr;
                                       const Value* from = request.find("from");
                                       // A request without an application id, from another
                                       // application, or without a sender is passed over.
                                       if (appId == nullptr || *appId != applicationId || from == nullptr) {
                                           continue;
                                       }
                                       bool seen = false;
                                       for (const Value& sender : senders.arrayItems()) {
                                           // Senders are compared as whole values, not by id
                                           // alone. Requests from A, B and A again give the list
                                           // A, B, in the order of first appearance.
                                           seen = seen || sender == *from;
                                       }
                                       if (!seen) {
                                           senders.append(*from);
                                       }
                                   }
                                   // Delivered even when the filter left no sender: the list is
                                   // then empty, and kNothing stays reserved for a reply without
                                   // entries.
                                   completion(kDelivered, plat::SocialSignIn::currentUserId(), senders);
                               });
}

// The id is put behind a slash to form the path, "123" becoming "/123". No handler is passed, so
// the caller does not learn how the deletion went.
void CVFacebookInvite::facebookReomveInvtieMessage(const std::string& requestId)
{
    plat::SocialGraph::request("/" + requestId, Value(Value::Dict()), "DELETE", nullptr);
}

// --- Dialog reports ----------------------------------------------------------

void CVFacebookInvite::socialDialogDidComplete(plat::SocialDialogKind kind, const Value& results)
{
    if (kind == plat::SocialDialogKind::AppInvite) {
        // A null result calls nobody and leaves the callback registered.
        if (results.isNull()) {
            return;
        }
        // Taken out of the member before the call, as in reportFriends, so the callback may open
        // the next invite and register a new one.
        InviteViewCallback callback = std::move(_inviteViewCallback);
        _inviteViewCallback = nullptr;
        if (callback) {
            callback(&results, nullptr);
        }
        return;
    }
    // The dialog lists the chosen recipients under "to". Three ids there give kDelivered with the
    // current user's id and those three; a missing or empty list gives kNothing. Either way the
    // callback is cleared.
    const Value* to = results.find("to");
    Value ids = Value(Value::Array());
    if (to != nullptr && to->isArray()) {
        for (const Value& id : to->arrayItems()) {
            ids.append(id);
        }
    }
    if (ids.arrayItems().empty()) {
        reportInvite(kNothing, std::nullopt, std::nullopt, true);
    } else {
        reportInvite(kDelivered, plat::SocialSignIn::currentUserId(), ids, true);
    }
}

void CVFacebookInvite::socialDialogDidFail(plat::SocialDialogKind kind, const plat::Error& error)
{
    if (kind == plat::SocialDialogKind::AppInvite) {
        InviteViewCallback callback = std::move(_inviteViewCallback);
        _inviteViewCallback = nullptr;
        if (callback) {
            // Points to the dialog's own error, so a callback that wants to keep it beyond this
            // call has to copy it.
            callback(nullptr, &error);
        }
        return;
    }
    // The callback stays registered after a failure; a next attempt without a completion reports
    // to the same one.
    reportInvite(kDialogFailed, std::nullopt, std::nullopt, false);
}

// A cancelled game request is reported with the same status as a failed dialog, so the callback
// cannot tell them apart. A cancelled app invite reports nothing and keeps its callback.
void CVFacebookInvite::socialDialogDidCancel(plat::SocialDialogKind kind)
{
    if (kind == plat::SocialDialogKind::GameRequest) {
        reportInvite(kDialogFailed, std::nullopt, std::nullopt, false);
    }
}

} // namespace cv
