// Stands in for the social network client's dialogs and its Graph service:
// share dialogs (link or photo content, shown in a mode), the app-invite and
// game-request dialogs, and Graph requests (a path, parameters and an HTTP
// method, answered with a result dictionary or an error). Nothing leaves the
// machine. What each would have done is scripted: whether a dialog can be
// shown, how a shown dialog ends (completed with or without results, failed,
// cancelled; cancelled when nothing is scripted) and what a path answers (an
// error when nothing is scripted for it). Outcomes arrive on the main loop,
// never inside show or request. Every dialog shown and request made is
// recorded with the outside clients (SocialNetwork: "showDialog" named by the
// kind with the content, mode and whether it was shown; "graphRequest" named
// by the path with the parameters and method). Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "plat/Error.h"
#include "plat/Value.h"

namespace plat {

namespace ui {
class ViewController;
}

enum class SocialDialogKind { Share, AppInvite, GameRequest };

// How a share dialog shows itself.
enum class ShareDialogMode { Automatic = 0, Native = 1, ShareSheet = 2, Browser = 3, Web = 4 };

const char* socialDialogKindName(SocialDialogKind kind); // "share", "appInvite", "gameRequest"

struct SocialDialogOutcome {
    enum class Kind { Completed, Failed, Cancelled };
    Kind kind = Kind::Cancelled;
    Value results; // completed: a dictionary, or null for none
    Error error;   // failed

    static SocialDialogOutcome completed(Value results = Value());
    static SocialDialogOutcome failed(Error error);
    static SocialDialogOutcome cancelled();
};

// Hears how a shown dialog ended.
class SocialDialogDelegate {
public:
    virtual ~SocialDialogDelegate() = default;
    // Results are null when the dialog gave none.
    virtual void socialDialogDidComplete(SocialDialogKind kind, const Value& results) = 0;
    virtual void socialDialogDidFail(SocialDialogKind kind, const Error& error) = 0;
    virtual void socialDialogDidCancel(SocialDialogKind kind) = 0;
};

class SocialDialog {
public:
    explicit SocialDialog(SocialDialogKind kind) : _kind(kind) {}

    SocialDialogKind kind() const { return _kind; }
    // Link share {"contentURL"}, photo share {"photos": [{"width", "height",
    // "userGenerated"}]}, app invite {"appLinkURL", "previewImageURL",
    // "promotionCode", "promotionText"}, game request {"message", "title",
    // "recipients"}. Held as data: nothing in it is opened or run.
    const Value& content() const { return _content; }
    void setContent(Value content) { _content = std::move(content); }
    ShareDialogMode mode() const { return _mode; }
    void setMode(ShareDialogMode mode) { _mode = mode; }
    ui::ViewController* fromViewController() const { return _from; }
    void setFromViewController(ui::ViewController* from) { _from = from; }
    // Held weakly: a delegate gone before the report hears nothing.
    std::shared_ptr<SocialDialogDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(std::weak_ptr<SocialDialogDelegate> delegate) { _delegate = std::move(delegate); }

    // False when the dialog cannot be shown (scripted so, or it has no
    // content): then nothing is reported. Otherwise the next scripted
    // outcome reaches the delegate later.
    bool show();

    // Whether the next shows can be shown, one per show in order (tests).
    static void scriptShowable(bool showable);
    static void scriptOutcome(SocialDialogOutcome outcome);
    // Nothing scripted (tests).
    static void reset();

private:
    SocialDialogKind _kind;
    Value _content;
    ShareDialogMode _mode = ShareDialogMode::Automatic;
    ui::ViewController* _from = nullptr;
    std::weak_ptr<SocialDialogDelegate> _delegate;
};

// The promotion code of an app invite an opened address carries: the
// client's links carry it as the query item "promo_code" (percent-escaped).
// Nothing when there is none or it is empty.
std::optional<std::string> appInvitePromotionCode(const std::string& url);

class SocialGraph {
public:
    // Exactly one of them is set.
    using Completion = std::function<void(const Value* result, const Error* error)>;

    static void request(const std::string& path, const Value& parameters, const std::string& method,
                        Completion completion);

    // What the next request on the path answers, in order (tests).
    static void scriptReply(const std::string& path, Value result);
    static void scriptError(const std::string& path, Error error);
    // Nothing scripted (tests).
    static void reset();
};

} // namespace plat
