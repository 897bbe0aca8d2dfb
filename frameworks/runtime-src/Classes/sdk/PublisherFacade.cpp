#include "PublisherFacade.h"

#include "base/fwLog.h"

namespace {
// A plain pointer that owns nothing: whoever installs a facade must call setInstance(nullptr)
// before destroying it.
PublisherFacade* s_installed = nullptr;

// A call this build cannot make fails the way the SDK's own errors do.
void failUnavailable(const PublisherFacade::Completion& completion, int code, const char* description)
{
    // An empty completion is skipped, since calling an empty std::function throws.
    if (completion) {
        completion(plat::Value(), plat::Value::dict({{"domain", "StandInPublisherFacade"},
                                                     {"code", code},
                                                     {"NSLocalizedDescription", description}}));
    }
}
} // namespace

PublisherFacade* PublisherFacade::shareInstance()
{
    // Built on the first call and kept until the process exits. Its delegate is its own: one set
    // here is not carried over to a facade installed later, so install first and set the delegate
    // afterwards.
    static StandInPublisherFacade standIn;
    return s_installed ? s_installed : &standIn;
}

void PublisherFacade::setInstance(PublisherFacade* facade)
{
    s_installed = facade;
}

void StandInPublisherFacade::corvanelStartWithSuperView(PublisherView*, Completion completion)
{
    if (completion) {
        // Runs inside the call, so the caller must be ready for the completion before it asks for
        // the start. The code is the text "1000", not a number.
        completion(plat::Value::dict({{"code", "1000"}, {"message", "finish load message"}}), plat::Value());
    }
}

void StandInPublisherFacade::corvanelLoginWithSuperView(PublisherView*, Completion)
{
    fw::log("The publisher's sign-in is not part of this build: no sign-in screen opens.");
}

// Without the publisher nobody can say the server is open: the check fails
// rather than let a player into a server the publisher may have closed.
void PublisherFacade::corvanelCheckServerWithServerId(const std::string& serverId, Completion completion)
{
    fw::log("The publisher's server check is not part of this build: server %s cannot be checked.", serverId.c_str());
    failUnavailable(completion, 1001, "The server cannot be checked");
}

void PublisherFacade::corvanelStoreWithProItemid(const std::string& itemId, Completion completion)
{
    fw::log("The publisher's store is not part of this build: %s cannot be bought.", itemId.c_str());
    // The purchase ends at once with a null result and an error whose code is 2001, so a waiting
    // caller is released.
    failUnavailable(completion, 2001, "No store in this build");
}

void PublisherFacade::corvanelLogEventWithName(const std::string& name, const plat::Value&)
{
    fw::log("The publisher's event log is not part of this build: %s", name.c_str());
}

bool PublisherFacade::corvanelSaveRoleName(const std::string&, const std::string&, const std::string&)
{
    // Nothing is stored or logged; false is the only sign, and RQPlatform's EnterGame ignores it
    // and still reports to YKSDK.
    return false;
}

bool PublisherFacade::corvanelNewRoleName(const std::string&, const std::string&)
{
    return false;
}

void PublisherFacade::corvanelCsWithSuperView(PublisherView*)
{
    fw::log("The publisher's customer service is not part of this build.");
}

void PublisherFacade::corvanelMemberCenterWithSuperView(PublisherView*)
{
    fw::log("The publisher's member centre is not part of this build.");
}

void PublisherFacade::corvanelAPPScore()
{
    fw::log("The publisher's review prompt is not part of this build.");
}

void PublisherFacade::corvanelFacebookShareLink(const std::string&, std::function<void(bool)> completion)
{
    fw::log("Sharing is not part of this build.");
    if (completion) {
        // Reporting false keeps the ShareToFB command answered: the scripts receive "1" instead of
        // waiting.
        completion(false);
    }
}

void PublisherFacade::LineShareWithContentMessage(const std::string&)
{
    fw::log("Sharing is not part of this build.");
}

void PublisherFacade::showSignInFailure(const std::string& message, std::function<void()>)
{
    fw::log("The sign-in failed (%s); this build has no publisher's prompt to show it.", message.c_str());
}
