// The publisher's start screen: the logo over the whole game view and a
// status bar, shown while the start-up fetches the remote configuration,
// offers an application update, downloads and unpacks the resource package
// and shows the announcement. Its start callback hears
// {"code": "1000", "message": "finish load message"} and nothing else, once;
// the screen removes itself a second later. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "Core/CVValue.h"
#include "Start/BQAnnouncement.h"
#include "Start/BQStartBottomView.h"
#include "Start/BQStartHandle.h"
#include "Views/BQContactView.h"
#include "plat/Error.h"
#include "plat/MainLoop.h"
#include "plat/ui/AlertView.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/View.h"

namespace cv {

class BQStartView : public plat::ui::View, public plat::ui::AlertViewDelegate, public BQStartHandleDelegate {
public:
    using StartCallback = std::function<void(const Value& result, const plat::Error* error)>;

    // The prompts' tags.
    static constexpr int kForcedUpdateTag = 11;
    static constexpr int kOptionalUpdateTag = 12;
    static constexpr int kNoMemoryTag = 13;
    static constexpr int kUpdateFailTag = 14;
    static constexpr double kRemoveDelay = 1.0;

    // Builds the screen and starts the configuration fetch.
    static std::shared_ptr<BQStartView> create();

    // Pins the screen to its superview's edges.
    void setLayout();
    // Fetches the configuration again while the start-up is still at the
    // fetch or an update prompt; a fetch already running, or a start-up
    // past those (package, announcement, finished), is left alone.
    void getConfigInfo();

    void setStartCallback(StartCallback callback) { _startCallback = std::move(callback); }
    // Stops the network work; nothing more is reported (a replaced screen).
    void stop();

    // The handle's reports.
    void getconfigSuccess() override;
    void getconfigFault() override;
    void totalBytesWrittenExpected(int64_t written, int64_t expected) override;
    void updateSuccess() override;
    void updatefault() override;

    void checkSDKUpdate();
    // Finishes the start-up (once).
    void callback();
    void alertViewClickedButtonAtIndex(plat::ui::AlertView& alert, int buttonIndex) override;

    const std::shared_ptr<BQStartBottomView>& bottomView() const { return _bottomView; }
    const std::shared_ptr<plat::ui::ImageView>& logoView() const { return _logoView; }
    const std::shared_ptr<BQStartHandle>& startHandle() const { return _startHandle; }
    const std::shared_ptr<BQAnnouncement>& announcement() const { return _announcement; }
    bool finished() const { return _phase == Phase::Done; }

private:
    enum class Phase { Fetching, FailurePrompt, UpdatePrompt, Package, Announcement, Done };

    void build();
    void prompt(int tag, const std::string& titleKey, const std::string& message, std::vector<std::string> buttons);
    void openPackageUrl();
    void dismissPrompts();

    Phase _phase = Phase::Fetching;
    bool _stopped = false;
    std::shared_ptr<BQStartBottomView> _bottomView;
    std::shared_ptr<plat::ui::ImageView> _logoView;
    std::shared_ptr<BQStartHandle> _startHandle;
    std::shared_ptr<BQContactView> _failurePrompt;
    std::shared_ptr<plat::ui::AlertView> _prompt;
    std::shared_ptr<BQAnnouncement> _announcement;
    std::shared_ptr<plat::Timer> _removal;
    StartCallback _startCallback;
};

} // namespace cv
