/*
 * Drives the start screen as a sequence of phases: fetch the configuration, ask about an app
 * update, bring in the resource package, show an announcement, finish. The start handle's
 * callbacks and the user's clicks move it forward, and each step reads the stored configuration
 * for itself. Failures put up a prompt whose buttons lead back into the step that failed. The
 * phase decides whether a new fetch is allowed and makes sure that the start callback runs only
 * once.
 */
#include "Start/BQStartView.h"

#include <string>

#include "Categories/BQLayoutRules.h"
#include "Debug/BQDebugHandle.h"
#include "Foundation/BQHostSets.h"
#include "Foundation/BQImageCenter.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQPublicFunction.h"
#include "plat/Log.h"
#include "plat/SystemApplication.h"

namespace cv {

using namespace layout;

namespace {

} // namespace

// The fetch starts here and not in the constructor, because it passes shared_from_this to the
// handle, which needs a shared_ptr that already owns the view.
std::shared_ptr<BQStartView> BQStartView::create()
{
    auto view = std::make_shared<BQStartView>();
    view->build();
    view->getConfigInfo();
    return view;
}

void BQStartView::build()
{
    setTranslatesAutoresizingMaskIntoConstraints(false);
    setBackgroundColor(Color::white());

    _logoView = std::make_shared<plat::ui::ImageView>(BQImageCenter::imagesNamedFromCustomBundle("loading-logo.png"));
    // Over the whole screen, scaled to fit: a round mark stays round.
    _logoView->setContentMode(plat::ui::ContentMode::ScaleAspectFit);
    layout::addConstrained(*this, _logoView);
    layout::pinEdges(*_logoView, *this, *this);

    _bottomView = BQStartBottomView::create();
    layout::addConstrained(*this, _bottomView);
    // Left, right and bottom are pinned and the height is fixed, so the top edge follows. A
    // proportion of 2 gives a height of 50.
    for (Attribute edge : {Attribute::Left, Attribute::Right, Attribute::Bottom}) {
        addConstraint(equal(*_bottomView, edge, this, edge));
    }
    _bottomView->addConstraint(equalTo(*_bottomView, Attribute::Height, 25 * BQPublicFunction::proportion()));
}

// Needs the view to be in its parent already; without one it does nothing.
void BQStartView::setLayout()
{
    if (superview() != nullptr) {
        layout::pinEdges(*this, *superview(), *superview());
    }
}

void BQStartView::getConfigInfo()
{
    // Refused from the package phase on: a new answer would replace the stored configuration
    // against which the running download is going to be checked. After a stop it is refused in
    // every phase.
    if (_stopped || (_phase != Phase::Fetching && _phase != Phase::FailurePrompt && _phase != Phase::UpdatePrompt)) {
        return;
    }
    if (!_startHandle) {
        _startHandle = BQStartHandle::create();
        _startHandle->setDelegate(std::static_pointer_cast<BQStartView>(shared_from_this()));
    }
    if (_startHandle->loading()) {
        return;
    }
    // A prompt of the earlier answer gives way to the new one.
    dismissPrompts();
    // The phase is set and the status line, which a failure hides, is shown again before the fetch
    // starts.
    _phase = Phase::Fetching;
    _bottomView->setStatusHidden(false);
    _startHandle->getConfigInfo();
}

// Final for this view: nothing here clears the flag. The handle is closed before the prompts, so
// none of its reports can put up a new one.
void BQStartView::stop()
{
    _stopped = true;
    if (_startHandle) {
        _startHandle->closehandle();
    }
    dismissPrompts();
}

void BQStartView::dismissPrompts()
{
    if (_failurePrompt) {
        // Each prompt is moved out of its member before it is closed, so a call that comes back
        // into the view during the closing finds no prompt left to close again.
        auto prompt = std::move(_failurePrompt);
        _failurePrompt.reset();
        prompt->close();
    }
    if (_prompt) {
        auto prompt = std::move(_prompt);
        _prompt.reset();
        if (prompt->isVisible()) {
            prompt->dismissWithClickedButtonIndex(0, false);
        }
    }
}

// The title comes as a key to translate, the message and the buttons as finished texts. The tag is
// the only thing that tells the click handler which question was asked, so it is set before the
// prompt shows.
void BQStartView::prompt(int tag, const std::string& titleKey, const std::string& message,
                         std::vector<std::string> buttons)
{
    _prompt = std::make_shared<plat::ui::AlertView>(titleKey.empty() ? std::string() : localized(titleKey), message,
                                                    std::static_pointer_cast<BQStartView>(shared_from_this()),
                                                    std::nullopt, std::move(buttons));
    _prompt->setTag(tag);
    _prompt->show();
}

void BQStartView::getconfigSuccess()
{
    BQDebugHandle::apiRuningWithName("BQ_Start", std::nullopt);
    const Value config = BQStartHandle::configInfo();
    Text content = textOf(config.find("updateContent"));
    const std::string message = content && !content->empty() ? *content : localized("updateWarningbody");
    // A forced update wins when both flags are set. Its prompt has a single button and no way on
    // to the package step, so the start goes no further until a new fetch brings another answer.
    if (isTrueAt(config, "packageUpdate")) {
        _phase = Phase::UpdatePrompt;
        prompt(kForcedUpdateTag, "updateWarningtitle", message, {localized("updateButton")});
    } else if (isTrueAt(config, "showPackageUpdateView")) {
        _phase = Phase::UpdatePrompt;
        // The order of the buttons matters: cancel is index 0 and update is index 1, which the
        // click handler tests.
        prompt(kOptionalUpdateTag, "updateWarningtitle", message,
               {localized("cancelButton"), localized("updateButton")});
    } else {
        checkSDKUpdate();
    }
}

void BQStartView::getconfigFault()
{
    _phase = Phase::FailurePrompt;
    if (_failurePrompt) {
        _failurePrompt->close();
    }
    // The status would say the check still runs, under a prompt that says
    // it failed.
    _bottomView->setStatusHidden(true);
    _failurePrompt = BQContactView::initWithTitle(localized("getconfigFail"));
    _failurePrompt->setWithoutLogin(true);
    _failurePrompt->setCloseSelfAfterShowServiceView(false);
    // The view holds the prompt and the prompt holds this callback, so a strong pointer here would
    // keep both alive.
    std::weak_ptr<BQStartView> weak = std::static_pointer_cast<BQStartView>(shared_from_this());
    _failurePrompt->showWithRetry([weak](int) {
        // Try again and cancel both fetch again: the game cannot start
        // without the configuration.
        if (auto self = weak.lock()) {
            // Emptied before the fetch, since getConfigInfo would otherwise close this prompt from
            // within its own callback.
            self->_failurePrompt.reset();
            self->getConfigInfo();
        }
    });
}

// The entry to the package step, and the place each retry returns to. Without "sdkUpdate" it goes
// straight on as if an update had succeeded. With too little space it asks again after each
// confirmation until there is enough.
void BQStartView::checkSDKUpdate()
{
    _phase = Phase::Package;
    const Value config = BQStartHandle::configInfo();
    if (!isTrueAt(config, "sdkUpdate")) {
        updateSuccess();
    } else if (BQStartHandle::checkDeviceFreeSpace()) {
        _startHandle->update();
    } else {
        prompt(kNoMemoryTag, std::string(), localized("noMemory"), {localized("Confirm")});
    }
}

void BQStartView::totalBytesWrittenExpected(int64_t written, int64_t expected)
{
    _bottomView->setBottomText(
        localized("downLoading") + "(" + std::to_string(written) + "/" + std::to_string(expected) + ")", false);
    // With 512 of 2048 bytes the bar gets 0.25. An expected size of zero or less means no share
    // can be computed, so the bar stays at 0 and no division takes place.
    _bottomView->updateProgressView(expected > 0 ? static_cast<double>(written) / static_cast<double>(expected) : 0.0);
}

// The phase stays at the package step, so the configuration is not fetched again; the button
// repeats the space check and the download.
void BQStartView::updatefault()
{
    prompt(kUpdateFailTag, std::string(), localized("updateFail"), {localized("tryAgain")});
}

void BQStartView::updateSuccess()
{
    _bottomView->setBottomText(localized("updateSuccess"), false);
    const Value config = BQStartHandle::configInfo();
    // The start finishes at once without a notice; otherwise it waits for the announcement's own
    // callback, which ends in the same place.
    if (!isTrueAt(config, "showNotice")) {
        callback();
        return;
    }
    _phase = Phase::Announcement;
    std::weak_ptr<BQStartView> weak = std::static_pointer_cast<BQStartView>(shared_from_this());
    _announcement = BQAnnouncement::showMessageViewAndMessageUrl(this, cv::describe(textOf(config.find("noticeUrl"))),
                                                                 [weak](bool) {
                                                                     if (auto self = weak.lock()) {
                                                                         self->callback();
                                                                     }
                                                                 });
}

void BQStartView::callback()
{
    // The phase is the guard against a second finish, and it is set before the block runs, so a
    // block that leads back here does nothing.
    if (_phase == Phase::Done) {
        return;
    }
    _phase = Phase::Done;
    // The block is moved out before it is called, which releases what it captured when this
    // function ends. The member is then set to null explicitly, as a moved-from function has no
    // defined content.
    StartCallback block = std::move(_startCallback);
    _startCallback = nullptr;
    if (block) {
        block(Value::dict({{"code", "1000"}, {"message", "finish load message"}}), nullptr);
    }
    std::weak_ptr<View> weak = shared_from_this();
    // The view leaves the screen only after the delay, and the weak pointer makes this a no-op if
    // it is gone by then.
    _removal = plat::MainLoop::postDelayed(kRemoveDelay, [weak]() {
        if (auto self = weak.lock()) {
            self->removeFromSuperview();
        }
    });
}

// Opens "packageUrl", the address of the app update, outside the app; the resource package has its
// own key, "sdkUpdateUrl". A refused address is only logged, and the phase does not change.
void BQStartView::openPackageUrl()
{
    const Text url = textOf(BQStartHandle::configInfo().find("packageUrl"));
    if (!url || !BQHostSets::isSecureAddress(*url)) {
        plat::log("BQStartView: the update address is not https; not opened");
        return;
    }
    plat::SystemApplication::openExternalURL(*url);
}

void BQStartView::alertViewClickedButtonAtIndex(plat::ui::AlertView& alert, int buttonIndex)
{
    // Cleared before the switch, because checkSDKUpdate may put a new prompt into the same member
    // and clearing afterwards would drop that one. The comparison leaves a newer prompt alone when
    // the click belongs to an older one.
    if (_prompt.get() == &alert) {
        _prompt.reset();
    }
    switch (alert.tag()) {
    case kForcedUpdateTag:
        openPackageUrl();
        break;
    case kOptionalUpdateTag:
        if (buttonIndex == 1) {
            openPackageUrl();
        } else {
            // Declining the optional update goes on to the package step, whereas accepting it
            // opens the address and leaves the start waiting.
            checkSDKUpdate();
        }
        break;
    case kNoMemoryTag:
    case kUpdateFailTag:
        checkSDKUpdate();
        break;
    default:
        break;
    }
}

} // namespace cv
