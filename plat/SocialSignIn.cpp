/*
 * Plays out a sign-in without a network: logIn settles its outcome at the call, taking it from the
 * queue that scriptResult fills, and a task posted to the main loop delivers it. The queue, the
 * user id and the application id sit in one process-wide state that has no lock. A successful
 * sign-in changes the user id only when its task runs, so until then currentUserId still gives the
 * earlier answer.
 */
#include "plat/SocialSignIn.h"

#include <deque>
#include <utility>

#include "plat/MainLoop.h"
#include "plat/OutsideClients.h"

namespace plat {

namespace {

struct SignInState {
    std::deque<SocialSignInResult> scripted;
    std::optional<std::string> userId;
    std::string applicationId;
};

SignInState& signInState()
{
    static auto* const s = new SignInState(); // never destroyed: callable from exit handlers
    return *s;
}

} // namespace

SocialSignInResult SocialSignInResult::failed(Error error)
{
    SocialSignInResult result;
    result.kind = Kind::Failed;
    result.error = std::move(error);
    return result;
}

SocialSignInResult SocialSignInResult::cancelled()
{
    return SocialSignInResult();
}

SocialSignInResult SocialSignInResult::signedIn(std::string userId)
{
    SocialSignInResult result;
    result.kind = Kind::SignedIn;
    result.userId = std::move(userId);
    return result;
}

void SocialSignIn::logOut()
{
    signInState().userId.reset();
    OutsideClients::record(OutsideClient::SocialNetwork, "logOut");
}

void SocialSignIn::logIn(const std::vector<std::string>& readPermissions, int behavior, ui::ViewController* presenter,
                         Completion completion)
{
    Value permissions = Value(Value::Array());
    for (const std::string& permission : readPermissions) {
        permissions.append(permission);
    }
    OutsideClients::record(OutsideClient::SocialNetwork, "logIn", std::string(),
                           Value::dict({{"permissions", permissions}, {"behavior", behavior}}));
    // Starts out as cancelled, which stands when there is a presenter but the queue is empty.
    SocialSignInResult result;
    // The presenter is tested before the queue, so this failure uses up no scripted result: one
    // already queued stays for the next sign-in that has a presenter.
    if (presenter == nullptr) {
        Error error;
        error.domain = "com.social.sdk.login";
        error.code = 1;
        error.userInfo = Value::dict({{"NSLocalizedDescription", "No view controller to show the sign-in over"}});
        result = SocialSignInResult::failed(std::move(error));
    } else if (!signInState().scripted.empty()) {
        result = std::move(signInState().scripted.front());
        signInState().scripted.pop_front();
    }
    MainLoop::post([result = std::move(result), completion = std::move(completion)]() {
        if (result.kind == SocialSignInResult::Kind::SignedIn) {
            // Stored before the completion runs, so that currentUserId already gives the new id
            // inside it. A failed or cancelled result leaves an earlier user in place.
            signInState().userId = result.userId;
        }
        if (completion) {
            completion(result);
        }
    });
}

std::optional<std::string> SocialSignIn::currentUserId()
{
    return signInState().userId;
}

std::string SocialSignIn::applicationId()
{
    return signInState().applicationId;
}

void SocialSignIn::setApplicationId(std::string applicationId)
{
    signInState().applicationId = std::move(applicationId);
}

void SocialSignIn::setCurrentUserId(std::optional<std::string> userId)
{
    signInState().userId = std::move(userId);
}

void SocialSignIn::scriptResult(SocialSignInResult result)
{
    signInState().scripted.push_back(std::move(result));
}

void SocialSignIn::reset()
{
    signInState().scripted.clear();
    signInState().userId.reset();
    signInState().applicationId.clear();
}

} // namespace plat
