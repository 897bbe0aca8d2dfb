// Stands in for the social network client's sign-in: it forgets the session
// it holds, and signs in with read permissions over a view controller,
// ending in an error, the player's cancel or the signed-in user's id. The
// outcomes are scripted, one per sign-in in order; a sign-in with none
// scripted ends as cancelled, as when the player closes the dialog. Each
// call is recorded with the outside clients (SocialNetwork: "logOut",
// "logIn" with the permissions and the behaviour). The outcome arrives on
// the main loop, never inside logIn. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plat/Error.h"

namespace plat {

namespace ui {
class ViewController;
}

struct SocialSignInResult {
    enum class Kind { Failed, Cancelled, SignedIn };
    Kind kind = Kind::Cancelled;
    Error error;        // when failed
    std::string userId; // when signed in

    static SocialSignInResult failed(Error error);
    static SocialSignInResult cancelled();
    static SocialSignInResult signedIn(std::string userId);
};

class SocialSignIn {
public:
    // The client's native sign-in, its first behaviour.
    static constexpr int kBehaviorNative = 0;

    using Completion = std::function<void(const SocialSignInResult& result)>;

    // Forgets the signed-in user.
    static void logOut();
    // The presenter is the controller the dialog would show over; without
    // one the sign-in fails at once (still on the main loop).
    static void logIn(const std::vector<std::string>& readPermissions, int behavior, ui::ViewController* presenter,
                      Completion completion);
    // The id of the user signed in last; nothing after logOut.
    static std::optional<std::string> currentUserId();

    // Queues the outcome of a later sign-in (tests).
    static void scriptResult(SocialSignInResult result);
    // Nothing scripted, nobody signed in (tests).
    static void reset();
};

} // namespace plat
