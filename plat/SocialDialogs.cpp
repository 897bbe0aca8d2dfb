/*
 * Answers social dialogs and graph requests from replies queued beforehand by the script
 * functions. Each dialog shown or request made is recorded with OutsideClients, takes its answer
 * from the front of a queue, and delivers it through MainLoop::post rather than inside the call.
 * Dialogs use two queues, one for whether they show and one for how they end; graph requests use
 * one queue per path. The same file finds the promotion code in an app invite's URL.
 */
#include "plat/SocialDialogs.h"

#include <deque>
#include <map>
#include <utility>

#include "plat/MainLoop.h"
#include "plat/OutsideClients.h"
#include "plat/TextCodec.h"

namespace plat {

namespace {

struct GraphReply {
    bool failed = false;
    Value result;
    Error error;
};

// Each queued entry serves one call, in the order of scripting.
struct State {
    std::deque<bool> showable;
    std::deque<SocialDialogOutcome> outcomes;
    std::map<std::string, std::deque<GraphReply>> replies;
};

State& state()
{
    static auto* const s = new State(); // never destroyed: callable from exit handlers
    return *s;
}

Error clientError(int64_t code, const std::string& text)
{
    Error error;
    error.domain = "com.social.sdk.core";
    error.code = code;
    error.userInfo = Value::dict({{"NSLocalizedDescription", text}});
    return error;
}

} // namespace

// Gives the first non-empty promo_code of the query, decoded: "x?a=1&promo_code=AB%20C#top" is cut
// to "a=1&promo_code=AB%20C" and gives "AB C". An empty code is passed over and the search goes
// on.
std::optional<std::string> appInvitePromotionCode(const std::string& url)
{
    const size_t query = url.find('?');
    if (query == std::string::npos) {
        return std::nullopt;
    }
    const size_t fragment = url.find('#', query);
    const std::string items =
        url.substr(query + 1, fragment == std::string::npos ? std::string::npos : fragment - query - 1);
    size_t start = 0;
    while (start <= items.size()) {
        size_t end = items.find('&', start);
        if (end == std::string::npos) {
            end = items.size();
        }
        const std::string item = items.substr(start, end - start);
        const size_t equals = item.find('=');
        // The item is split before it is decoded, so an encoded "&" or "=" stays inside the code
        // instead of ending it.
        if (equals != std::string::npos && percentDecode(item.substr(0, equals), PlusSign::Blank) == "promo_code") {
            std::string code = percentDecode(item.substr(equals + 1), PlusSign::Blank);
            if (!code.empty()) {
                return code;
            }
        }
        // After the last item this is one past the size, which ends the loop: for "a=1" end is 3
        // and start becomes 4.
        start = end + 1;
    }
    return std::nullopt;
}

const char* socialDialogKindName(SocialDialogKind kind)
{
    switch (kind) {
    case SocialDialogKind::Share:
        return "share";
    case SocialDialogKind::AppInvite:
        return "appInvite";
    case SocialDialogKind::GameRequest:
        return "gameRequest";
    }
    return "?";
}

SocialDialogOutcome SocialDialogOutcome::completed(Value results)
{
    SocialDialogOutcome outcome;
    outcome.kind = Kind::Completed;
    outcome.results = std::move(results);
    return outcome;
}

SocialDialogOutcome SocialDialogOutcome::failed(Error error)
{
    SocialDialogOutcome outcome;
    outcome.kind = Kind::Failed;
    outcome.error = std::move(error);
    return outcome;
}

SocialDialogOutcome SocialDialogOutcome::cancelled()
{
    return SocialDialogOutcome();
}

bool SocialDialog::show()
{
    // A dialog without content is not shown whatever was scripted, yet it still uses up a scripted
    // entry.
    bool shown = !_content.isNull();
    if (!state().showable.empty()) {
        shown = shown && state().showable.front();
        state().showable.pop_front();
    }
    // Recorded before the early return, so a dialog that did not show leaves a record too.
    OutsideClients::record(OutsideClient::SocialNetwork, "showDialog", socialDialogKindName(_kind),
                           Value::dict({{"content", _content}, {"mode", static_cast<int>(_mode)}, {"shown", shown}}));
    if (!shown) {
        return false;
    }
    // With nothing scripted the default outcome is sent, the same one cancelled() returns.
    SocialDialogOutcome outcome;
    if (!state().outcomes.empty()) {
        outcome = std::move(state().outcomes.front());
        state().outcomes.pop_front();
    }
    // The closure owns copies of what it needs, so the dialog may be gone when it runs. The
    // delegate is held weakly, and if it no longer exists the outcome is dropped.
    MainLoop::post([kind = _kind, weakDelegate = _delegate, outcome = std::move(outcome)]() {
        const std::shared_ptr<SocialDialogDelegate> delegate = weakDelegate.lock();
        if (!delegate) {
            return;
        }
        switch (outcome.kind) {
        case SocialDialogOutcome::Kind::Completed:
            delegate->socialDialogDidComplete(kind, outcome.results);
            break;
        case SocialDialogOutcome::Kind::Failed:
            delegate->socialDialogDidFail(kind, outcome.error);
            break;
        case SocialDialogOutcome::Kind::Cancelled:
            delegate->socialDialogDidCancel(kind);
            break;
        }
    });
    return true;
}

void SocialDialog::scriptShowable(bool showable)
{
    state().showable.push_back(showable);
}

void SocialDialog::scriptOutcome(SocialDialogOutcome outcome)
{
    state().outcomes.push_back(std::move(outcome));
}

void SocialDialog::reset()
{
    // Leaves the graph replies alone, which SocialGraph::reset() clears. Outcomes already posted
    // still arrive.
    state().showable.clear();
    state().outcomes.clear();
}

void SocialGraph::request(const std::string& path, const Value& parameters, const std::string& method,
                          Completion completion)
{
    OutsideClients::record(OutsideClient::SocialNetwork, "graphRequest", path,
                           Value::dict({{"parameters", parameters}, {"method", method}}));
    GraphReply reply;
    auto found = state().replies.find(path);
    // A used-up queue stays in the map, so finding the path is not enough: front() on an empty
    // queue is undefined.
    if (found != state().replies.end() && !found->second.empty()) {
        reply = std::move(found->second.front());
        found->second.pop_front();
    } else {
        reply.failed = true;
        reply.error = clientError(2, "No reply for " + path);
    }
    MainLoop::post([reply = std::move(reply), completion = std::move(completion)]() {
        if (!completion) {
            return;
        }
        // The completion gets either a result or an error, the other being null. The pointer leads
        // into the posted closure, so it must not be kept after the call.
        if (reply.failed) {
            completion(nullptr, &reply.error);
        } else {
            completion(&reply.result, nullptr);
        }
    });
}

void SocialGraph::scriptReply(const std::string& path, Value result)
{
    GraphReply reply;
    reply.result = std::move(result);
    // Results and errors for a path share one queue, so they can be mixed and come out in the
    // order scripted.
    state().replies[path].push_back(std::move(reply));
}

void SocialGraph::scriptError(const std::string& path, Error error)
{
    GraphReply reply;
    reply.failed = true;
    reply.error = std::move(error);
    state().replies[path].push_back(std::move(reply));
}

void SocialGraph::reset()
{
    state().replies.clear();
}

} // namespace plat
